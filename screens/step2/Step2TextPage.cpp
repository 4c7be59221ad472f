// The seven slots mirror the document only as far as the buttons need: the
// document owns the text objects, so every change is passed on at once, even
// for a row without text (where the call fails harmlessly and the slot keeps
// the choice until a text is entered).
#include "screens/step2/Step2TextPage.h"

#include <QCollator>
#include <algorithm>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "document/CardDocument.h"
#include "platform/codepage/CodePage.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/Text.h"
#include "platform/font/Font.h"
#include "platform/gdi/DC.h"
#include "screens/step2/TextInputDialog.h"
#include "screens/step2/Step2TextLayout.h"

namespace {

using namespace step2_text_layout;

// The message DeleteText shows before it removes a text; only an answer of 0 lets the removal go
// on.
constexpr int kDeleteTextQuestion = 14;

// Face names are kept as code-page bytes, because the document takes and returns them that way.
// They are decoded here only for showing, sorting and searching in the combo box.
QString FaceLabel(const std::string& face)
{
    return DecodeAnsiText(face, kAnsiCodePage);
}

}  // namespace

// ---- the font list ----

CFontComboBox::CFontComboBox(QWidget* parent, std::function<void()> closedUp)
    : QComboBox(parent)
    , m_closedUp(std::move(closedUp))
{
}

// The base class closes the list first, so the callback runs with the list already closed. It also
// runs when the list closes without a new choice; the page then simply takes the current face
// again.
void CFontComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (m_closedUp)
        m_closedUp();
}

// ---- the page ----

CTextEditPage::CTextEditPage() = default;

CTextEditPage::~CTextEditPage() = default;

// Fails without a document. CreateControls runs inside this call, the only time m_strips points at
// the loaded picture, so buttons cannot be cut from it later.
bool CTextEditPage::Create(CWnd* owner, CCardDocument* document)
{
    return CreateFromPicture(owner, document, kPicture);
}

// The ids of the groups do not overlap, so at most one lookup finds a button and their order does
// not matter. Colour box and swatches are tried last; the result is null for an id that no control
// has.
CPictureButton* CTextEditPage::FindButton(int id)
{
    for (CPictureButton* b : { m_plainButtons.Find(id), m_slotButtons.Find(id), m_styleButtons.Find(id),
                               m_edgeButtons.Find(id), m_shapeButtons.Find(id), m_colourButtons.Find(id) })
        if (b)
            return b;
    return m_swatches.Find(id);
}

// The order matters: ShowSlot at the end needs the buttons, the filled font list and the loaded
// slots, so all of them are made before it.
void CTextEditPage::CreateControls()
{
    m_plainButtons.Create(this, kPlainButtons, m_strips, kValuePlain);
    m_slotButtons.Create(this, kSlotButtons, m_strips, kValuePlain);
    m_styleButtons.Create(this, kStyleButtons, m_strips, kValueStyle);
    m_edgeButtons.Create(this, kEdgeButtons, m_strips, kValueEdge);
    m_shapeButtons.Create(this, kShapeButtons, m_strips, kValueShape);
    m_colourButtons.Create(this, kColourChoiceButtons, m_strips, kValueColourChoice);
    m_swatches.Create(this, kColourBoxAt, kColourBoxId, kFirstSwatchId, kValueSwatch);

    CreateFontBox();
    for (int row = kFirstRow; row < kFirstRow + kSlotCount; ++row)
        InitSlot(row);
    // The page opens on the first row that holds a text, or on row 12 when the card has none. With
    // texts in rows 15 and 17 only, the loop stops at i = 3 and radio 1282 + 3 = 1285 is checked.
    m_current = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        if (m_slots[static_cast<size_t>(i)].present) {
            m_current = i;
            break;
        }
    }
    ShowSlot();
    m_slotButtons.CheckOnly(kFirstSlotId + m_current);
    // Choice 0 agrees with the slots just loaded, whose shown colour is their text colour.
    m_colourChoice = 0;
    m_colourButtons.CheckOnly(kTextColourId);
    // The message is handled after this method has returned, so the pointer it carries must stay
    // valid; kTitlePicture is a constant that lives as long as the program.
    PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>(kTitlePicture));
}

void CTextEditPage::CreateFontBox()
{
    // The close-up is posted to the page instead of being handled inside the callback, so
    // OnFontCloseUp reads the current item only once hidePopup has returned.
    m_fontBox = new CFontComboBox(GetSafeWidget(), [this] {
        PostMessage(WM_COMMAND, MAKEWPARAM(kFontBoxId, CBN_CLOSEUP), 0);
    });
    m_fontBox->setObjectName(QStringLiteral("faces"));
    // The frame is taken off and added again, so the closed box is always 24 high while the row
    // height depends on the system. With a frame of 3 a row is 18 high, and the list shows (174 -
    // 24) / 18 = 8 rows; the lower limit of 1 keeps the list usable with tall rows.
    const int itemHeight = 24 - 2 * GetSystemMetrics(SM_CYDLGFRAME);
    const int boxHeight = itemHeight + 2 * GetSystemMetrics(SM_CYDLGFRAME);
    m_fontBox->setGeometry(kFontBox.left, kFontBox.top, kFontBox.right - kFontBox.left, boxHeight);
    m_fontBox->setMaxVisibleItems(std::max(1, (kFontBox.bottom - kFontBox.top - boxHeight) / itemHeight));
    // The faces come first: the preferred face is searched in m_faces and then selected among the
    // combo's items.
    FillFaces();
    SelectPreferredFace();
    m_fontBox->show();
}

void CTextEditPage::FillFaces()
{
    m_faces.clear();
    for (const FontFamilyEntry& family : EnumScalableFontFamilies()) {
        // Only TrueType faces are offered. Names starting with '@' are the variants Windows lists
        // for vertical writing, and they are left out.
        if (!(family.fontType & TRUETYPE_FONTTYPE) || family.faceName.empty() || family.faceName[0] == '@')
            continue;
        m_faces.push_back({ family.faceName, family.charSet, family.family });
        if (static_cast<int>(m_faces.size()) >= kMaxFaces)
            break;
    }
    // The list is sorted as the user reads it; the table keeps the enumeration order.
    std::vector<const FaceEntry*> sorted;
    // The pointers are taken only now that m_faces is complete; adding entries later could move
    // the table and leave them dangling.
    for (const FaceEntry& face : m_faces)
        sorted.push_back(&face);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that compare equal keep their enumeration order, as the sort is stable.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const FaceEntry* a, const FaceEntry* b) {
        return collator.compare(FaceLabel(a->name), FaceLabel(b->name)) < 0;
    });
    // After sorting, an item's position no longer matches its index in m_faces. Each item
    // therefore carries the face's original bytes as data, and those lead back to the table entry.
    for (const FaceEntry* face : sorted)
        m_fontBox->addItem(FaceLabel(face->name), QByteArray::fromStdString(face->name));
}

int CTextEditPage::FindFace(const std::string& name) const
{
    for (size_t i = 0; i < m_faces.size(); ++i)
        if (m_faces[i].name == name)
            return static_cast<int>(i);
    // An unknown name gives entry 0, unlike FindDrawingFace, which reports -1 for it. Here -1
    // means that there are no faces at all, and SetSlotFont ignores it.
    return m_faces.empty() ? -1 : 0;
}

// ---- slots ----

void CTextEditPage::ClearSlot(TextSlot& slot)
{
    // Everything but the slot's identity returns to the defaults: no text, normal style, no edge
    // or shape, white text colour, black second colour and no face. Row and kind must survive, as
    // they decide which document calls the slot uses.
    TextSlot empty;
    empty.plain = slot.plain;
    empty.row = slot.row;
    slot = empty;
}

void CTextEditPage::InitSlot(int row)
{
    // Row 15, for example, goes to slot 15 - 12 = 3 and is plain, since plain rows start at 14.
    // Kind and row are set before ClearSlot, which carries them over, and a row without a text
    // keeps the cleared state.
    TextSlot& slot = m_slots[static_cast<size_t>(row - kFirstRow)];
    slot.row = row;
    slot.plain = row >= kFirstPlainRow ? 1 : 0;
    ClearSlot(slot);
    if (slot.plain)
        LoadPlainSlot(slot);
    else
        LoadEffectSlot(slot);
}

void CTextEditPage::LoadEffectSlot(TextSlot& slot)
{
    if (!(slot.row == kFirstRow ? m_document->HasEffectText1() : m_document->HasEffectText2()))
        return;
    slot.present = 1;
    m_document->GetEffectTextBold(slot.row, &slot.bold);
    m_document->GetEffectTextItalic(slot.row, &slot.italic);
    // Normal is not read from the document; it follows from the other two styles, and SetNormal
    // and SetStyle keep it that way.
    slot.normal = !slot.bold && !slot.italic;
    m_document->GetEffectTextEdge(slot.row, &slot.edge);
    m_document->GetEffectTextShape(slot.row, &slot.shape);
    // The buffer starts zeroed, so the face is an empty string if nothing is written to it;
    // SelectFaceInBox then shows the preferred face.
    char face[CARD_FACE_BYTES] {};
    m_document->GetEffectTextFont(slot.row, &slot.charset, face, sizeof face);
    slot.face = face;
    m_document->GetEffectTextColours(slot.row, &slot.textColour, &slot.secondColour);
    slot.shownColour = slot.textColour;
}

void CTextEditPage::LoadPlainSlot(TextSlot& slot)
{
    bool has = false;
    // Each plain row has its own query in the document; another row number counts as having no
    // text.
    switch (slot.row) {
    case 14: has = m_document->HasPlainText1(); break;
    case 15: has = m_document->HasPlainText2(); break;
    case 16: has = m_document->HasPlainText3(); break;
    case 17: has = m_document->HasPlainText4(); break;
    case 18: has = m_document->HasPlainText5(); break;
    default: break;
    }
    if (!has)
        return;
    slot.present = 1;
    m_document->GetPlainTextBold(slot.row, &slot.bold);
    m_document->GetPlainTextItalic(slot.row, &slot.italic);
    slot.normal = !slot.bold && !slot.italic;
    m_document->GetPlainTextShadow(slot.row, &slot.shadow);
    // The edge mirrors the shadow so that UncheckOtherEdges works for plain texts too: edge 1
    // leads to the outline button, which switches the shadow here.
    slot.edge = slot.shadow ? 1 : 0;
    char face[CARD_FACE_BYTES] {};
    m_document->GetPlainTextFont(slot.row, &slot.charset, face, sizeof face);
    slot.face = face;
    m_document->GetPlainTextColours(slot.row, &slot.textColour, &slot.secondColour);
    slot.shownColour = slot.textColour;
}

// Brings document selection, buttons, font list and colour box in line with m_current, which must
// be set beforehand. The slot radios are left to the callers. Selecting a face here does not
// change the text's font, as the page takes a face only when the list closes or a text is created.
void CTextEditPage::ShowSlot()
{
    m_document->Select(Current().row);
    if (IsPlain())
        ShowPlainControls();
    else
        ShowEffectControls();
    SelectFaceInBox(Current().face, Current().charset);
    RedrawColourBox();
}

namespace {

// A null button is accepted and ignored, so the result of Find can be passed on directly.
void SetChecked(CPictureButton* button, bool on)
{
    if (button)
        on ? button->Check() : button->Uncheck();
}

}  // namespace

void CTextEditPage::ShowEffectControls()
{
    const TextSlot& slot = Current();
    // These two buttons and the shapes may still be disabled from a plain slot shown before.
    m_edgeButtons.Find(kShadowEdgeId)->ShowEnabled();
    m_edgeButtons.Find(kReliefEdgeId)->ShowEnabled();
    m_shapeButtons.ShowEnabled(true);
    SetChecked(m_styleButtons.Find(kNormalId), slot.normal);
    SetChecked(m_styleButtons.Find(kBoldId), slot.bold);
    SetChecked(m_styleButtons.Find(kItalicId), slot.italic);
    // Edges 1 to 3 stand for buttons 1292 to 1294, so edge 2 checks 1292 + 2 - 1 = 1293. Edge 0
    // passes id 0, which no button has, and leaves the group without a checked button.
    m_edgeButtons.CheckOnly(slot.edge > 0 ? kOutlineId + slot.edge - 1 : 0);
    // The same mapping for the shapes: shape 5 checks 1295 + 5 - 1 = 1299.
    m_shapeButtons.CheckOnly(slot.shape > 0 ? kFirstShapeId + slot.shape - 1 : 0);
}

void CTextEditPage::ShowPlainControls()
{
    const TextSlot& slot = Current();
    // A plain text has neither these edges nor a shape. The outline button stays usable, because
    // it switches the shadow.
    m_edgeButtons.Find(kShadowEdgeId)->ShowDisabled();
    m_edgeButtons.Find(kReliefEdgeId)->ShowDisabled();
    m_shapeButtons.ShowEnabled(false);
    SetChecked(m_styleButtons.Find(kNormalId), slot.normal);
    SetChecked(m_styleButtons.Find(kBoldId), slot.bold);
    SetChecked(m_styleButtons.Find(kItalicId), slot.italic);
    SetChecked(m_edgeButtons.Find(kOutlineId), slot.shadow);
}

void CTextEditPage::SelectFaceInBox(const std::string& face, int charset)
{
    // The item of exactly this face, else the first whose name begins with it
    // (ignoring case), else the face it draws with when it names one by
    // another name (a Windows face name); none when no installed face draws it.
    // A row without a text shows the face a new text starts in.
    if (face.empty()) {
        SelectPreferredFace();
        return;
    }
    const QString label = FaceLabel(face);
    int found = m_fontBox->findText(label, Qt::MatchFixedString);
    if (found < 0)
        found = m_fontBox->findText(label, Qt::MatchStartsWith);
    if (found < 0) {
        // The table index has to be turned into a list position through the face bytes, as the two
        // are ordered differently.
        if (const int entry = FindDrawingFace(face, charset); entry >= 0)
            found = m_fontBox->findData(QByteArray::fromStdString(m_faces[static_cast<size_t>(entry)].name));
    }
    // A result of -1 leaves the box without a selection. OnFontCloseUp then keeps the slot's own
    // face, so merely showing a text in an uninstalled face does not replace it.
    m_fontBox->setCurrentIndex(found);
}

void CTextEditPage::ChooseSlot(int id)
{
    // Radio 1286 gives slot 4, which is row 16. The slot must change before ShowSlot, which reads
    // it through Current.
    m_current = id - kFirstSlotId;
    ShowSlot();
    m_slotButtons.UncheckAllBut(id);
    RedrawColourBox();
}

void CTextEditPage::OnPageCommand(int row)
{
    // A row outside 12 to 18 leaves the current slot alone and only puts the radios in order
    // below.
    if (row >= kFirstRow && row < kFirstRow + kSlotCount) {
        m_current = row - kFirstRow;
        // No click latched this radio, so it is checked here; row 13 checks 1282 + 1 = 1283.
        m_slotButtons.Find(kFirstSlotId + m_current)->Check();
        ShowSlot();
        // The text input dialog opens for the row once this message is done.
        PostMessage(WM_BUTTON_CLICKED, kEnterTextId, kValuePlain);
    }
    m_slotButtons.UncheckAllBut(kFirstSlotId + m_current);
}

// ---- styles ----

void CTextEditPage::SetNormal(bool on)
{
    TextSlot& slot = Current();
    // Normal excludes bold and italic, so both are cleared in the slot, in the document and on
    // their buttons.
    if (on && !slot.normal) {
        slot.normal = 1;
        slot.bold = 0;
        slot.italic = 0;
        if (slot.plain) {
            m_document->SetPlainTextBold(slot.row, 0);
            m_document->SetPlainTextItalic(slot.row, 0);
        } else {
            m_document->SetEffectTextBold(slot.row, 0);
            m_document->SetEffectTextItalic(slot.row, 0);
        }
        m_styleButtons.Find(kBoldId)->Uncheck();
        m_styleButtons.Find(kItalicId)->Uncheck();
        return;
    }
    // Normal is left only by choosing bold or italic.
    m_styleButtons.Find(kNormalId)->Check();
}

// Bold or italic: the other one decides whether normal comes back.
void CTextEditPage::SetStyle(BYTE TextSlot::*style, bool on)
{
    TextSlot& slot = Current();
    // The member pointer says which of the two styles is meant, so one method serves both.
    const bool bold = style == &TextSlot::bold;
    if (slot.plain)
        bold ? m_document->SetPlainTextBold(slot.row, on) : m_document->SetPlainTextItalic(slot.row, on);
    else
        bold ? m_document->SetEffectTextBold(slot.row, on) : m_document->SetEffectTextItalic(slot.row, on);
    const BYTE other = bold ? slot.italic : slot.bold;
    // Starting from normal, bold on clears normal and italic on then changes nothing more. Bold
    // off leaves normal clear because italic is still on; only italic off brings normal back.
    if (on && slot.normal) {
        slot.normal = 0;
        m_styleButtons.Find(kNormalId)->Uncheck();
    } else if (!on && !slot.normal && !other) {
        slot.normal = 1;
        m_styleButtons.Find(kNormalId)->Check();
    }
    slot.*style = on;
}

void CTextEditPage::SetEdge(int edge)
{
    // For effect rows only, which the callers check. The slot keeps the value even without a text,
    // and ApplyStyles sends it once one is created.
    TextSlot& slot = Current();
    slot.edge = edge;
    m_document->SetEffectTextEdge(slot.row, edge);
}

void CTextEditPage::SetOutline(bool on)
{
    TextSlot& slot = Current();
    if (!slot.plain) {
        SetEdge(on ? 1 : 0);
        return;
    }
    // On a plain row the outline button means the shadow, and the edge is kept equal to it, 1 or
    // 0.
    m_document->SetPlainTextShadow(slot.row, on);
    slot.shadow = on;
    slot.edge = on ? 1 : 0;
}

void CTextEditPage::SetShadowEdge(bool on)
{
    // Edge values exclude each other, so setting 2 replaces an outline or relief, and turning the
    // button off leaves no edge at all.
    if (!IsPlain())
        SetEdge(on ? 2 : 0);
}

void CTextEditPage::SetReliefEdge(bool on)
{
    if (!IsPlain())
        SetEdge(on ? 3 : 0);
}

void CTextEditPage::UncheckOtherEdges()
{
    // Reads the edge just stored, so it must run after the setter: with edge 3 the button 1292 + 3
    // - 1 = 1294 stays and the others go up.
    const int edge = Current().edge;
    m_edgeButtons.UncheckAllBut(edge > 0 ? kOutlineId + edge - 1 : 0);
}

void CTextEditPage::SetShape(int id, bool on)
{
    TextSlot& slot = Current();
    // Ids 1295 to 1302 become shapes 1 to 8, so 1299 gives 1299 - 1294 = 5. Turning the checked
    // shape off gives 0, no shape.
    slot.shape = on ? id - (kFirstShapeId - 1) : 0;
    m_document->SetEffectTextShape(slot.row, slot.shape);
    if (on)
        m_shapeButtons.UncheckAllBut(id);
}

// ---- colours ----

void CTextEditPage::DrawBackground(CDC* dc)
{
    // The picture goes first, as it would otherwise cover the colour. The box's control is only a
    // hot area, so its colour is painted here.
    CPictureWnd::DrawBackground(dc);
    dc->FillSolidRect(kColourBox, Current().shownColour);
}

void CTextEditPage::RedrawColourBox()
{
    InvalidateRect(&kColourBox, FALSE);
}

void CTextEditPage::ChooseColourTarget(int id)
{
    // Only picks which colour the swatches and the colour dialog edit from now on; neither the
    // slot's two colours nor the document change.
    TextSlot& slot = Current();
    m_colourChoice = id == kSecondColourId ? 1 : 0;
    slot.shownColour = m_colourChoice ? slot.secondColour : slot.textColour;
    m_colourButtons.UncheckAllBut(id);
    RedrawColourBox();
}

void CTextEditPage::SetEditedColour(COLORREF colour)
{
    TextSlot& slot = Current();
    (m_colourChoice ? slot.secondColour : slot.textColour) = colour;
    slot.shownColour = colour;
    // The document takes both colours in one call, so the unedited one is sent along unchanged
    // from the slot.
    ApplyColours();
    RedrawColourBox();
}

void CTextEditPage::ApplyColours()
{
    const TextSlot& slot = Current();
    if (slot.plain)
        m_document->SetPlainTextColours(slot.row, slot.textColour, slot.secondColour);
    else
        m_document->SetEffectTextColours(slot.row, slot.textColour, slot.secondColour);
}

// ---- face ----

void CTextEditPage::SetSlotFont(int entry)
{
    // Also catches the -1 that FindFace gives when there are no faces; the slot then keeps its
    // font.
    if (entry < 0 || entry >= static_cast<int>(m_faces.size()))
        return;
    TextSlot& slot = Current();
    // Character set and name come from the same entry, and both go to the document together.
    slot.charset = m_faces[static_cast<size_t>(entry)].charset;
    slot.face = m_faces[static_cast<size_t>(entry)].name;
    if (slot.plain)
        m_document->SetPlainTextFont(slot.row, slot.charset, slot.face.c_str());
    else
        m_document->SetEffectTextFont(slot.row, slot.charset, slot.face.c_str());
}

void CTextEditPage::OnFontCloseUp()
{
    // Nothing is selected after a deletion or when no installed face draws the text; the slot's
    // face then stays as it is.
    if (m_fontBox->currentIndex() < 0)
        return;
    SetSlotFont(FindFace(m_fontBox->currentData().toByteArray().toStdString()));
}

void CTextEditPage::ApplyComboFont()
{
    // A new text needs a face even when the box shows none, as after DeleteText. With no faces at
    // all the selection stays at -1, and OnFontCloseUp leaves the slot unchanged.
    if (m_fontBox->currentIndex() < 0)
        SelectPreferredFace();
    OnFontCloseUp();
}

int CTextEditPage::FindDrawingFace(const std::string& name, int charset) const
{
    // An exact name wins over the whole table before any alias is resolved.
    for (size_t i = 0; i < m_faces.size(); ++i)
        if (m_faces[i].name == name)
            return static_cast<int>(i);
    const std::string family = ResolveFaceFamily(name.c_str(), static_cast<BYTE>(charset));
    // Without this test an empty result would match the first entry that has no family.
    if (family.empty())
        return -1;
    for (size_t i = 0; i < m_faces.size(); ++i)
        if (m_faces[i].family == family)
            return static_cast<int>(i);
    return -1;
}

int CTextEditPage::PreferredFace() const
{
    const std::string list = theApp().settings.GetTextFaces();
    // Walks the comma-separated list. For "A,B" it takes "A" with from = 0, then "B" with from =
    // 2, and ends at from = 4. Empty names are skipped, but spaces are not trimmed, so a blank
    // after a comma belongs to the name.
    for (size_t from = 0; from <= list.size();) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string name = list.substr(from, comma - from);
        if (!name.empty())
            if (int entry = FindDrawingFace(name, SHIFTJIS_CHARSET); entry >= 0)
                return entry;
        from = comma + 1;
    }
    // The stock phrases are Japanese: a gothic face that writes them.
    const std::string gothic = EncodeAnsiText(QString::fromUtf8("ゴシック"), kAnsiCodePage);
    // The family is searched for the Latin word, the name for the Japanese one encoded in the code
    // page, because the table keeps names as raw bytes. The entry must also have the Japanese
    // character set.
    for (size_t i = 0; i < m_faces.size(); ++i) {
        const FaceEntry& face = m_faces[i];
        if (face.charset == SHIFTJIS_CHARSET
            && (face.family.find("Gothic") != std::string::npos || face.name.find(gothic) != std::string::npos))
            return static_cast<int>(i);
    }
    return m_faces.empty() ? -1 : 0;
}

void CTextEditPage::SelectPreferredFace()
{
    const int entry = PreferredFace();
    // The entry is looked up by its bytes, as the sorted list has other positions than the table;
    // -1 clears the selection.
    m_fontBox->setCurrentIndex(entry < 0 ? -1 : m_fontBox->findData(QByteArray::fromStdString(m_faces[static_cast<size_t>(entry)].name)));
}

// ---- the text ----

void CTextEditPage::ApplyStyles()
{
    // Hands the choices made while the row was empty to the text just created.
    const TextSlot& slot = Current();
    if (slot.plain) {
        m_document->SetPlainTextBold(slot.row, slot.bold);
        m_document->SetPlainTextItalic(slot.row, slot.italic);
        m_document->SetPlainTextShadow(slot.row, slot.shadow);
        return;
    }
    m_document->SetEffectTextBold(slot.row, slot.bold);
    m_document->SetEffectTextItalic(slot.row, slot.italic);
    // Edge and shape 0 are not sent, so a new text without these choices keeps what it was created
    // with.
    if (slot.edge >= 1 && slot.edge <= 3)
        m_document->SetEffectTextEdge(slot.row, slot.edge);
    if (slot.shape >= 1 && slot.shape <= kShapeCount)
        m_document->SetEffectTextShape(slot.row, slot.shape);
}

void CTextEditPage::EnterText()
{
    TextSlot& slot = Current();
    char buffer[CARD_TEXT_BYTES] {};
    if (slot.plain)
        m_document->GetPlainTextString(slot.row, buffer, sizeof buffer);
    else
        m_document->GetEffectTextString(slot.row, buffer, sizeof buffer);
    // The text is copied out in an inner block, so the dialog is gone before the document is
    // changed. Cancelling leaves slot and document untouched.
    std::string text;
    {
        CTextInputDialog dialog(this);
        dialog.SetText(buffer);
        if (dialog.DoModal() != IDOK)
            return;
        text = dialog.GetText();
    }
    if (slot.present) {
        if (text.empty()) {
            // An emptied text takes the row away rather than leaving an empty text object on the card.
            slot.plain ? m_document->RemovePlainText(slot.row) : m_document->RemoveEffectText(slot.row);
            ClearSlot(slot);
            ShowSlot();
            return;
        }
        // An existing text only gets its new string; font, colours and styles are not sent again.
        slot.plain ? m_document->SetPlainTextString(slot.row, text.c_str())
                   : m_document->SetEffectTextString(slot.row, text.c_str());
        return;
    }
    // The order matters: the font is settled first because creating the text needs it, and colours
    // and styles follow because they need a text to act on. If creation fails, the slot stays
    // marked as empty but keeps its choices for the next attempt.
    ApplyComboFont();
    const bool created = slot.plain
        ? m_document->SetPlainText(slot.row, text.c_str(), slot.charset, slot.face.c_str())
        : m_document->SetEffectText(slot.row, text.c_str(), slot.charset, slot.face.c_str());
    slot.present = created ? 1 : 0;
    ApplyColours();
    ApplyStyles();
}

void CTextEditPage::DeleteText()
{
    TextSlot& slot = Current();
    // The question is asked only when there is a text to delete.
    if (!slot.present || ShowMessage(this, kDeleteTextQuestion) != 0)
        return;
    slot.plain ? m_document->RemovePlainText(slot.row) : m_document->RemoveEffectText(slot.row);
    ClearSlot(slot);
    // The buttons are set to match the cleared slot: normal on, everything else off. The shapes
    // and the whole edge group concern effect rows only.
    m_styleButtons.CheckOnly(kNormalId);
    m_edgeButtons.Find(kOutlineId)->Uncheck();
    if (!slot.plain) {
        m_edgeButtons.CheckOnly(0);
        m_shapeButtons.CheckOnly(0);
    }
    // With no face selected, the next text entered here starts in the preferred face through
    // ApplyComboFont.
    m_fontBox->setCurrentIndex(-1);
    RedrawColourBox();
}

// ---- messages ----

// A toggle of the styles, edges or shapes turned on (latched) or off (clicked).
void CTextEditPage::OnToggle(int id, int value, bool on)
{
    switch (value) {
    case kValueStyle:
        if (id == kNormalId)
            SetNormal(on);
        else if (id == kBoldId)
            SetStyle(&TextSlot::bold, on);
        else if (id == kItalicId)
            SetStyle(&TextSlot::italic, on);
        break;
    case kValueEdge:
        if (id == kOutlineId)
            SetOutline(on);
        else if (id == kShadowEdgeId)
            SetShadowEdge(on);
        else if (id == kReliefEdgeId)
            SetReliefEdge(on);
        // The setter has stored the new edge by now, so the other edge buttons can be raised.
        // Turning a button off needs no such step.
        if (on)
            UncheckOtherEdges();
        break;
    case kValueShape:
        // The test matters because SetShape computes the shape number from the id.
        if (m_shapeButtons.Holds(id))
            SetShape(id, on);
        break;
    default: break;
    }
}

void CTextEditPage::OnButtonLatched(int id, int value)
{
    // Among the controls with value 0 only the slot radios act on latching; the others are
    // ignored.
    if (value == kValuePlain) {
        if (m_slotButtons.Holds(id))
            ChooseSlot(id);
    } else if (value == kValueColourChoice) {
        ChooseColourTarget(id);
    } else {
        OnToggle(id, value, true);
    }
}

void CTextEditPage::OnButtonClicked(int id, int value)
{
    // The colour box also reports 0 but matches neither id, so a single click on it does nothing;
    // it reacts to a double click.
    if (value == kValuePlain) {
        if (id == kEnterTextId)
            EnterText();
        else if (id == kDeleteId)
            DeleteText();
    } else if (value == kValueSwatch) {
        // ColourOf uses the id as an index without checking it, so the test has to come first.
        if (m_swatches.IsSwatch(id))
            SetEditedColour(m_swatches.ColourOf(id));
    } else {
        // A click report means that a toggle went up. A colour radio can also arrive here, and
        // OnToggle ignores its value.
        OnToggle(id, value, false);
    }
}

void CTextEditPage::OnButtonDblClk(int id)
{
    if (id != kColourBoxId)
        return;
    CCardSettings& settings = theApp().settings;
    // Only a confirmed dialog changes a colour; it goes to whichever of the two is being edited,
    // just as a swatch does.
    if (settings.ChooseStringColor() == IDOK)
        SetEditedColour(settings.GetChosenStringColor());
}

LRESULT CTextEditPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Button messages carry the id in wParam and the reported value in lParam. For WM_PAGE_COMMAND
    // the same first number is a row.
    const int id = static_cast<int>(wParam), value = static_cast<int>(lParam);
    switch (message) {
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(id, value); return 0;
    case WM_BUTTON_LATCHED: OnButtonLatched(id, value); return 0;
    case WM_BUTTON_DBLCLK: OnButtonDblClk(id); return 0;
    case WM_COMMAND:
        // The close-up message posted by the font list. Other commands end here too and do not
        // reach the base class.
        if (LOWORD(wParam) == kFontBoxId && HIWORD(wParam) == CBN_CLOSEUP)
            OnFontCloseUp();
        return 0;
    case WM_PAGE_COMMAND: OnPageCommand(id); return 0;
    default: return CStep2SubPage::WindowProc(message, wParam, lParam);
    }
}

void RegisterTextPage()
{
    // The factory makes a new page on each call; the page gets its document only later, through
    // Create.
    SetStep2SubPageFactory(step2_layout::kTextPage, [] { return std::make_unique<CTextEditPage>(); });
}
