// The fields are plain Qt line edits on the dialog's client area; every change
// and every loss of focus redraws the preview, as the edit notifications did.
// Values travel as millimetres everywhere; inches exist only in the fields.
#include "print/PrintLayoutDialog.h"

#include <QLineEdit>
#include <QWidget>
#include <string>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "imaging/printer/GvPrinter.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/DCs.h"

namespace {

using namespace print_layout_table;
using Getter = const char* (CCardSettings::*)() const;
using Setter = void (CCardSettings::*)(const char*);

// This table and the four after it share one index: entry f of each belongs to the same Field.
// Adding or moving a field means changing all five in step with the enum, as nothing in the types
// would catch a swapped pair.
constexpr std::array<Getter, FieldCount> kCurrent { &CCardSettings::GetTopMargin, &CCardSettings::GetLeftMargin,
                                                    &CCardSettings::GetCardWidth, &CCardSettings::GetCardHeight,
                                                    &CCardSettings::GetGapTopMargin, &CCardSettings::GetGapLeftMargin };
constexpr std::array<Getter, FieldCount> kDefault { &CCardSettings::GetDefTopMargin, &CCardSettings::GetDefLeftMargin,
                                                    &CCardSettings::GetDefCardWidth, &CCardSettings::GetDefCardHeight,
                                                    &CCardSettings::GetDefGapTopMargin,
                                                    &CCardSettings::GetDefGapLeftMargin };
constexpr std::array<Getter, FieldCount> kMin { &CCardSettings::GetMinTopMargin, &CCardSettings::GetMinLeftMargin,
                                                &CCardSettings::GetMinCardWidth, &CCardSettings::GetMinCardHeight,
                                                &CCardSettings::GetMinGapTopMargin, &CCardSettings::GetMinGapLeftMargin };
constexpr std::array<Getter, FieldCount> kMax { &CCardSettings::GetMaxTopMargin, &CCardSettings::GetMaxLeftMargin,
                                                &CCardSettings::GetMaxCardWidth, &CCardSettings::GetMaxCardHeight,
                                                &CCardSettings::GetMaxGapTopMargin, &CCardSettings::GetMaxGapLeftMargin };
constexpr std::array<Setter, FieldCount> kSet { &CCardSettings::SetTopMargin, &CCardSettings::SetLeftMargin,
                                                &CCardSettings::SetCardWidth, &CCardSettings::SetCardHeight,
                                                &CCardSettings::SetGapTopMargin, &CCardSettings::SetGapLeftMargin };
// The order in which the bounds are checked and the values stored.
constexpr std::array<Field, FieldCount> kCheckOrder { LeftMargin, TopMargin, CardWidth, CardHeight, ColumnGap, RowGap };

constexpr int kTextLimit = 15;  // what a 16-character read of a field holds

CCardSettings& Settings() { return theApp().settings; }

// A stored layout is shown as it is when every value is a number the sheet can
// use: cards with an area, margins and gaps of 0 or more (a gap of 0 is a
// layout the print jobs honour, so it must not be hidden behind the defaults).
bool StoredValuesUsable(const CCardSettings& s)
{
    for (int f = 0; f < FieldCount; ++f) {
        const char* text = (s.*kCurrent[f])();
        const double v = StringToDouble(text);
        // A text without a digit is refused by itself, so an empty margin is not mistaken for a
        // real 0. "0" passes for a margin or gap but fails for a card's width or height, and one
        // bad value rejects all six.
        bool isNumber = false;
        for (const char* p = text; *p; ++p)
            isNumber = isNumber || (*p >= '0' && *p <= '9');
        if (!isNumber || v < 0 || ((f == CardWidth || f == CardHeight) && v <= 0))
            return false;
    }
    return true;
}

}  // namespace

CPrintLayoutDialog::CPrintLayoutDialog(CWnd* owner)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(kPicture), kFace, false)
{
}

CPrintLayoutDialog::~CPrintLayoutDialog()
{
    // The fields go with the dialog's widget; the window layer leaves Qt's own children to Qt.
}

// The screen picture lives only during this call, so both unit labels are copied out of it for
// OnPaint to use later. All fields are created before any gets its text, because a text change
// runs UpdatePreview, which reads all six.
void CPrintLayoutDialog::CreateControls()
{
    CDibImage picture;
    LoadPicture(picture);
    const PackedDib* dib = picture.GetPackedDib();
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const ButtonSpec& b = kButtons[i];
        m_buttons[i].CreateFromStrip(this, b.id, b.flags, b.at, dib, b.strip, 0);
    }
    m_cropMarks = 1;
    ShowCropMarkFace();
    m_inchLabel.Allocate(kInchLabel.right - kInchLabel.left, kInchLabel.bottom - kInchLabel.top, 24);
    m_inchLabel.CopyFromRect(dib, kInchLabel);
    m_millimetreLabel.Allocate(kMillimetreLabel.right - kMillimetreLabel.left,
                               kMillimetreLabel.bottom - kMillimetreLabel.top, 24);
    m_millimetreLabel.CopyFromRect(dib, kMillimetreLabel);
    m_preview.Create(this, kPreview);

    QWidget* client = GetSafeWidget();
    for (int f = 0; f < FieldCount; ++f) {
        const RECT& r = kFields[static_cast<size_t>(f)].rect;
        auto* field = new QLineEdit(client);
        field->setObjectName(QStringLiteral("field%1").arg(kFields[static_cast<size_t>(f)].id));
        field->setFrame(false);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // The field is also the context object of both connections, so they end when Qt deletes it
        // and the lambda's `this` is not called through it afterwards.
        QObject::connect(field, &QLineEdit::textChanged, field, [this] { UpdatePreview(); });
        QObject::connect(field, &QLineEdit::editingFinished, field, [this] { UpdatePreview(); });
        field->show();
        m_fields[static_cast<size_t>(f)] = field;
    }

    const CCardSettings& s = Settings();
    std::array<const char*, FieldCount> texts {};
    // All or nothing: a single unusable stored value puts the defaults in all six fields, so
    // stored and default values are never mixed in one layout.
    const bool stored = StoredValuesUsable(s);
    for (int f = 0; f < FieldCount; ++f) {
        // The values found are what "changed" is measured against: when the
        // defaults stand in for unusable stored values, closing offers to store them.
        m_initial[static_cast<size_t>(f)] = StringToDouble((s.*kCurrent[f])());
        texts[static_cast<size_t>(f)] = stored ? (s.*kCurrent[f])() : (s.*kDefault[f])();
    }
    SetFieldTexts(texts);
    // Cleared only once the texts are in; until then CheckRanges passes everything.
    m_notLoaded = 0;
    UpdatePreview();
}

// The texts are millimetres, so the dialog must be showing millimetres when this is called:
// CreateControls runs with m_inches still 0, and RestoreDefaults clears it first.
void CPrintLayoutDialog::SetFieldTexts(const std::array<const char*, FieldCount>& texts)
{
    for (int f = 0; f < FieldCount; ++f) {
        const char* text = texts[static_cast<size_t>(f)];
        m_lengths[static_cast<size_t>(f)].Show(m_fields[static_cast<size_t>(f)], QString::fromLatin1(text),
                                               StringToDouble(text));
    }
}

// Gives millimetres whichever unit is shown. The factor applies to what is typed: with inches on,
// a typed 2 counts as 50.8.
CPrintLayoutDialog::Values CPrintLayoutDialog::ReadValues() const
{
    Values values {};
    const double perUnit = m_inches ? kMillimetresPerInch : 1.0;
    for (int f = 0; f < FieldCount; ++f) {
        const size_t i = static_cast<size_t>(f);
        values[i] = m_lengths[i].Value(m_fields[i], perUnit, kTextLimit);
    }
    return values;
}

void CPrintLayoutDialog::UpdatePreview()
{
    // The preview window may not exist yet, in which case there is nothing to update.
    if (!m_preview.IsWindow())
        return;
    const Values v = ReadValues();
    m_preview.SetValues(v[LeftMargin], v[TopMargin], v[CardWidth], v[CardHeight], v[ColumnGap], v[RowGap],
                        kTestColours[static_cast<size_t>(m_testColour)]);
}

bool CPrintLayoutDialog::CheckRanges() const
{
    if (m_notLoaded)
        return true;
    const CCardSettings& s = Settings();
    const Values v = ReadValues();
    for (Field f : kCheckOrder) {
        const double low = StringToDouble((s.*kMin[f])());
        const double high = StringToDouble((s.*kMax[f])());
        // Both bounds are allowed values. Writing the test as a negated "inside" also makes a
        // value that is not a number fail, where testing for "outside" would let it through.
        if (!(low <= v[f] && v[f] <= high))
            return false;
    }
    return true;
}

// Compares the values, not the editing: a number changed and then typed back counts as unchanged.
// The comparison is exact, without a tolerance.
bool CPrintLayoutDialog::IsChanged() const
{
    return ReadValues() != m_initial;
}

// Stores millimetres even while inches are shown. It checks no bounds itself; OnClose calls it
// only after CheckRanges has passed.
void CPrintLayoutDialog::SaveValues()
{
    CCardSettings& s = Settings();
    const Values v = ReadValues();
    for (Field f : kCheckOrder)
        (s.*kSet[f])(FormatDecimal(v[f]).c_str());
}

// Prints the fields as they stand, without a range check and without touching the settings. The
// chosen colour picks the picture, which is loaded afresh each time; anything that is not a 24-bit
// picture is passed on as null.
void CPrintLayoutDialog::TestPrint()
{
    m_testPicture.Free();
    m_testPicture.Load(DataPaths().GetScreenPicturePath(kTestPictures[static_cast<size_t>(m_testColour)]));
    const Values v = ReadValues();
    const PackedDib* picture = m_testPicture.IsPicture24() ? m_testPicture.GetPackedDib() : nullptr;
    if (!m_testPrint.Print(theApp().printer.get(), v[LeftMargin], v[TopMargin], v[CardWidth], v[CardHeight],
                           v[ColumnGap], v[RowGap], m_cropMarks, picture))
        ShowError(nullptr, 16);  // nothing reached a printer: say so rather than leave the user waiting
}

void CPrintLayoutDialog::SwitchUnit()
{
    // The millimetres behind each field stay as they are; only the text shows them in the other unit.
    const Values values = ReadValues();
    // The values must be read before this flips, since ReadValues takes its factor from m_inches:
    // a 10 typed as millimetres could otherwise be read as 10 inches, 254 mm.
    m_inches = m_inches ? 0 : 1;
    const double perUnit = m_inches ? kMillimetresPerInch : 1.0;
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_lengths[i].ShowIn(m_fields[i], values[i], perUnit);
    RedrawUnitLabels();
    UpdatePreview();
}

// Fills only the fields. The settings and m_initial stay as they were, so closing afterwards still
// asks about saving if the defaults differ from the values first found.
void CPrintLayoutDialog::RestoreDefaults()
{
    if (ShowMessage(nullptr, 21) == 1)
        return;
    // The default texts are millimetres, so the unit goes back before they are put in.
    m_inches = 0;
    const CCardSettings& s = Settings();
    std::array<const char*, FieldCount> texts {};
    for (int f = 0; f < FieldCount; ++f)
        texts[static_cast<size_t>(f)] = (s.*kDefault[f])();
    SetFieldTexts(texts);
    RedrawUnitLabels();
    UpdatePreview();
}

// The bounds are checked before the question is asked, so a layout outside them cannot reach
// SaveValues. Answer 1 returns to the dialog, 3 saves and closes, and any other closes without
// saving. Each way of closing ends with IDOK, so the result does not tell the caller whether
// anything was stored.
void CPrintLayoutDialog::OnClose()
{
    // Unchanged values are closed on without a check: bounds the user never
    // touched (or a settings file without them) must not lock the dialog.
    if (!IsChanged()) {
        EndDialog(IDOK);
        return;
    }
    if (!CheckRanges()) {
        ShowError(nullptr, 20);
        return;
    }
    const int answer = ShowMessage(nullptr, 18);
    if (answer == 1)
        return;
    if (answer == 3)
        SaveValues();
    EndDialog(IDOK);
}

void CPrintLayoutDialog::OnButtonClicked(int id)
{
    switch (id) {
    case kUnitId: SwitchUnit(); break;
    // The on and off faces are two buttons with one id, so this single case serves both and flips
    // the flag.
    case kCropMarksId:
        m_cropMarks = m_cropMarks ? 0 : 1;
        ShowCropMarkFace();
        break;
    case kPrinterSetupId:
        theApp().printer->ShowPrintDialog(PD_HIDEPRINTTOFILE | PD_NOPAGENUMS | PD_NOSELECTION);
        break;
    case kTestPrintId: TestPrint(); break;
    case kDefaultsId: RestoreDefaults(); break;
    case kCloseId: OnClose(); break;
    default:
        // The colour buttons have consecutive ids, which makes the offset the colour's index:
        // kFirstColourId + 2 selects entry 2. That index drives the swatch, the preview's lines
        // and the test picture alike. Other ids are ignored.
        if (id >= kFirstColourId && id < kFirstColourId + kTestColourCount) {
            m_testColour = id - kFirstColourId;
            RedrawSwatch();
            UpdatePreview();
        }
        break;
    }
}

// Exactly one of the two faces is visible at a time, so call this after every change of
// m_cropMarks.
void CPrintLayoutDialog::ShowCropMarkFace()
{
    m_buttons[kCropMarksOnButton].ShowWindow(m_cropMarks ? SW_SHOW : SW_HIDE);
    m_buttons[kCropMarksOffButton].ShowWindow(m_cropMarks ? SW_HIDE : SW_SHOW);
}

void CPrintLayoutDialog::RedrawUnitLabels()
{
    for (const FieldSpec& f : kFields) {
        const RECT r { kUnitLabelX, f.rect.top, kUnitLabelX + kInchLabel.right - kInchLabel.left,
                       f.rect.top + kInchLabel.bottom - kInchLabel.top };
        // No erasing is needed, because OnPaint draws the background itself before the labels.
        InvalidateRect(&r, FALSE);
    }
}

void CPrintLayoutDialog::RedrawSwatch()
{
    InvalidateRect(&kSwatch, FALSE);
}

// The background comes first since it would cover the labels and the swatch. Both are drawn from
// the current unit and colour, so a change of either needs only an invalidated rectangle to show.
void CPrintLayoutDialog::OnPaint()
{
    CPaintDC dc(this);
    DrawBackground(&dc);
    const CDibImage& label = m_inches ? m_inchLabel : m_millimetreLabel;
    for (const FieldSpec& f : kFields)
        label.Draw(&dc, kUnitLabelX, f.rect.top);
    dc.FillSolidRect(kSwatch, kTestColours[static_cast<size_t>(m_testColour)]);
}

LRESULT CPrintLayoutDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    default: return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
