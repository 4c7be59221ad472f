// The text page: the slot it opens on, the style toggles' rules, edge and
// shape buttons, choices remembered for an empty row and applied when its text
// is entered, colours, faces, delete with both answers, and the editor's
// double click on a text.
#include <QListWidget>

#include "platform/dialogs/Text.h"
#include "platform/font/FontTypes.h"
#include "screens/step2/Step2TextPage.h"
#include "screens/step2/TextInputDialog.h"
#include "screens/step2/Step2TextLayout.h"
#include "screens/step2/TextInputLayout.h"
#include "tests/screens/Step2PagesTestSupport.h"

namespace {

using namespace step2_pages_test;
using namespace step2_text_layout;

// The page is built by each test through Open(), not in SetUp, because the card must first hold
// the texts that the page is to find when it opens.
class TextPage : public PageFixture {
protected:
    void TearDown() override
    {
        // The hook refers to local variables of the test that set it, so it is removed before
        // anything else goes.
        SetColorDialogHookForTesting({});
        // The page sits in the fixture's container and edits its card, so it goes before both.
        page.reset();
        PageFixture::TearDown();
    }
    // The page reads the card when it is created. Texts put on the card by hand after this call
    // are not what the tests expect it to show.
    void Open()
    {
        page = std::make_unique<CTextEditPage>();
        ASSERT_TRUE(page->Create(container.get(), doc.get()));
        ProcessPending();
    }
    void PressId(int id) { Press(page->FindButton(id)); }
    bool On(int id) { return page->FindButton(id)->IsOn(); }
    // Types `text` into the text input dialog that opens and presses OK.
    static ModalScript::Step Type(const QString& text, std::string* shown = nullptr)
    {
        // The returned step runs later, when the dialog opens, so it holds its own copy of the
        // text. `shown` is a pointer and must still be valid then.
        return [text, shown](CDialog* d) {
            auto* input = dynamic_cast<CTextInputDialog*>(d);
            ASSERT_NE(input, nullptr);
            if (shown)
                *shown = EncodeAnsiText(input->GetEdit()->toPlainText());
            // Replaces what the field holds. An empty text followed by OK is how a test asks for
            // the row to be removed.
            input->GetEdit()->LoadText(text);
            Press(input->FindButton(text_input_layout::kOkId));
        };
    }
    // Notes the text that the dialog opened with and leaves without a change. Unlike in Type(),
    // `shown` may not be null.
    static ModalScript::Step CancelInput(std::string* shown)
    {
        return [shown](CDialog* d) {
            auto* input = dynamic_cast<CTextInputDialog*>(d);
            ASSERT_NE(input, nullptr);
            *shown = EncodeAnsiText(input->GetEdit()->toPlainText());
            Press(input->FindButton(text_input_layout::kCancelId));
        };
    }
    std::string PlainText(int row)
    {
        char text[CARD_TEXT_BYTES];
        doc->GetPlainTextString(row, text);
        return text;
    }

    std::unique_ptr<CTextEditPage> page;
};

TEST_F(TextPage, OpensOnTheFirstRowThatHoldsAText)
{
    // The later row is filled first on purpose: the page must open on the lowest row with a text,
    // not on the one entered first.
    ASSERT_TRUE(doc->SetPlainText(18, "Last", 0, "DejaVu Sans"));
    ASSERT_TRUE(doc->SetPlainText(15, "Second", 0, "DejaVu Sans"));
    ASSERT_TRUE(doc->SetPlainTextBold(15, 1));
    ASSERT_TRUE(doc->SetPlainTextColours(15, 0x00FF00, 0x0000FF));
    Open();
    // Slots count from 0 and start at card row 12, so row 15 is slot 3 and row 18 is slot 6.
    EXPECT_EQ(page->GetCurrentSlot(), 3);
    // The radios are numbered in slot order, so exactly the fourth one is on.
    for (int id = kFirstSlotId; id < kFirstSlotId + kSlotCount; ++id)
        EXPECT_EQ(On(id), id == 1285) << id;
    EXPECT_EQ(SelectedRow(), 15);
    const TextSlot& slot = page->GetSlot(3);
    EXPECT_EQ(slot.present, 1);
    EXPECT_EQ(slot.bold, 1);
    EXPECT_EQ(slot.normal, 0);
    EXPECT_EQ(slot.face, "DejaVu Sans");
    EXPECT_TRUE(On(kBoldId));
    EXPECT_FALSE(On(kNormalId));
    EXPECT_TRUE(On(kTextColourId));
    EXPECT_EQ(page->GetFontBox()->currentText(), QStringLiteral("DejaVu Sans"));
    // Four pixels in from the corner is inside the box and clear of its edge. It shows the letter
    // colour because the text colour radio is on.
    EXPECT_EQ(screen_test::Shot(*page).pixel(kColourBox.left + 4, kColourBox.top + 4), screen_test::Colour(0x00FF00));
    EXPECT_EQ(page->GetSlot(0).present, 0);
    EXPECT_EQ(page->GetSlot(6).present, 1);
    EXPECT_EQ(Titles(), std::vector<std::string> { "step2_2t" });

    // Without any text the page opens on row 12.
    page.reset();
    doc->RemovePlainText(15);
    doc->RemovePlainText(18);
    Open();
    EXPECT_EQ(page->GetCurrentSlot(), 0);
    EXPECT_TRUE(On(kFirstSlotId));
}

TEST_F(TextPage, NormalIsLeftOnlyByBoldOrItalicAndComesBackWhenBothAreOff)
{
    // Row 14 is the first plain text row, shown in slot 2.
    ASSERT_TRUE(doc->SetPlainText(14, "Hi", 0, "DejaVu Sans"));
    Open();
    ASSERT_EQ(page->GetCurrentSlot(), 2);
    ASSERT_TRUE(On(kNormalId));
    PressId(kNormalId);  // turning normal off puts it back on
    EXPECT_TRUE(On(kNormalId));

    PressId(kItalicId);
    EXPECT_FALSE(On(kNormalId));
    BYTE italic = 0, bold = 0;
    doc->GetPlainTextItalic(14, &italic);
    EXPECT_EQ(italic, 1);
    // Pressing normal clears italic both on the button and on the card, since the two cannot be on
    // together.
    PressId(kNormalId);
    EXPECT_TRUE(On(kNormalId));
    EXPECT_FALSE(On(kItalicId));
    doc->GetPlainTextItalic(14, &italic);
    EXPECT_EQ(italic, 0);

    PressId(kBoldId);
    EXPECT_FALSE(On(kNormalId));
    // Bold goes off while italic is already off, so nothing is left but normal, and it comes back
    // by itself.
    PressId(kBoldId);
    EXPECT_TRUE(On(kNormalId));
    doc->GetPlainTextBold(14, &bold);
    EXPECT_EQ(bold, 0);
    // Shown again, the slot has italic off.
    PressId(kFirstSlotId);
    // Leaving the slot and returning makes the page show its stored state again, so a toggle
    // cleared on the button alone would reappear.
    PressId(kFirstSlotId + 2);
    EXPECT_FALSE(On(kItalicId));
    EXPECT_TRUE(On(kNormalId));
}

TEST_F(TextPage, ChoicesForAnEmptyRowStyleTheTextEnteredThen)
{
    Open();
    ASSERT_EQ(page->GetCurrentSlot(), 0);
    // The edge buttons exclude each other: choosing relief puts out the outline pressed just
    // before.
    PressId(kOutlineId);
    PressId(kReliefEdgeId);
    EXPECT_FALSE(On(kOutlineId));
    EXPECT_TRUE(On(kReliefEdgeId));
    // Shapes exclude each other too, so the second press is the one that counts.
    PressId(kFirstShapeId + 5);
    PressId(kFirstShapeId + 2);
    EXPECT_FALSE(On(kFirstShapeId + 5));
    PressId(kItalicId);
    PressId(kFirstSwatchId + 1);  // yellow letters
    // The swatches set whichever colour is chosen here. Yellow went to the letters before this
    // press, and navy goes to the effect colour after it.
    PressId(kSecondColourId);
    PressId(kFirstSwatchId + 12);  // navy effect colour
    // So far the choices live in the page's slot alone, since the card has no text in row 12 to
    // carry them.
    EXPECT_EQ(page->GetSlot(0).present, 0);

    {
        ModalScript script({ Type(QStringLiteral("Happy day")) });
        PressId(kEnterTextId);
        EXPECT_EQ(script.StepsRun(), 1u);
    }
    ASSERT_TRUE(doc->HasEffectText1());
    char text[CARD_TEXT_BYTES];
    doc->GetEffectTextString(12, text);
    EXPECT_STREQ(text, "Happy day");
    int edge = 0, shape = 0, charset = -1;
    BYTE italic = 0;
    COLORREF letters = 0, effect = 0;
    doc->GetEffectTextEdge(12, &edge);
    doc->GetEffectTextShape(12, &shape);
    doc->GetEffectTextItalic(12, &italic);
    doc->GetEffectTextColours(12, &letters, &effect);
    EXPECT_EQ(edge, 3);
    // Shapes on the card count from 1, so the third button, kFirstShapeId + 2, is stored as 3.
    EXPECT_EQ(shape, 3);
    EXPECT_EQ(italic, 1);
    // A COLORREF holds blue, green and red from the high byte down, so yellow is 0x00FFFF and
    // navy, which is half blue, is 0x800000.
    EXPECT_EQ(letters, 0x00FFFFu);
    EXPECT_EQ(effect, 0x800000u);
    char face[CARD_FACE_BYTES];
    doc->GetEffectTextFont(12, &charset, face);
    ASSERT_FALSE(page->GetFaces().empty());
    const int entry = page->PreferredFace();  // the face a new text starts in
    ASSERT_GE(entry, 0);
    EXPECT_STREQ(face, page->GetFaces()[static_cast<size_t>(entry)].name.c_str());
    EXPECT_EQ(charset, page->GetFaces()[static_cast<size_t>(entry)].charset);
    EXPECT_EQ(page->GetSlot(0).present, 1);
}

TEST_F(TextPage, PlainTextsDrawEffectOnlyButtonsDisabledAndTheyDoNotReact)
{
    ASSERT_TRUE(doc->SetPlainText(16, "Shadow", 0, "DejaVu Sans"));
    Open();
    // Row 16 is a plain text, which has no relief, effect shadow or shapes. The first and last
    // shape buttons stand for the row of eight.
    for (int id : { kShadowEdgeId, kReliefEdgeId, kFirstShapeId, kFirstShapeId + 7 })
        EXPECT_FALSE(page->FindButton(id)->IsDrawnEnabled()) << id;
    // The buttons can still be pressed although they are drawn disabled, so the page itself has to
    // ignore them and keep the old state.
    PressId(kReliefEdgeId);
    PressId(kFirstShapeId + 1);
    EXPECT_FALSE(On(kReliefEdgeId));
    EXPECT_EQ(page->GetSlot(4).shape, 0);
    // 1292 is the plain text's shadow.
    PressId(kOutlineId);
    BYTE shadow = 0;
    doc->GetPlainTextShadow(16, &shadow);
    EXPECT_EQ(shadow, 1);
    // The same button means an outline on an effect text and a shadow on a plain one. Either way
    // the slot keeps it as edge 1.
    EXPECT_EQ(page->GetSlot(4).edge, 1);

    PressId(kFirstSlotId);  // an effect row draws them enabled again
    EXPECT_TRUE(page->FindButton(kReliefEdgeId)->IsDrawnEnabled());
    EXPECT_TRUE(page->FindButton(kFirstShapeId)->IsDrawnEnabled());
    // Slot 0 has its own state, so the shadow just set for row 16 must not show here.
    EXPECT_FALSE(On(kOutlineId));
}

TEST_F(TextPage, ColourDialogOnlyOnOkAndOnDoubleClick)
{
    ASSERT_TRUE(doc->SetPlainText(14, "Colour", 0, "DejaVu Sans"));
    ASSERT_TRUE(doc->SetPlainTextColours(14, 0x111111, 0x222222));
    Open();
    COLORREF answer = 0x345678;
    int result = IDCANCEL, asked = 0;
    SetColorDialogHookForTesting([&](COLORREF, int*, COLORREF& chosen) {
        ++asked;
        // The colour is filled in even when the answer is cancel, so the letters staying as they
        // were shows that the page looks at the answer first.
        chosen = answer;
        return result;
    });
    PressId(kColourBoxId);  // a single click does nothing
    DoubleClick(*page->FindButton(kColourBoxId));
    EXPECT_EQ(asked, 1);
    COLORREF letters = 0, shadow = 0;
    doc->GetPlainTextColours(14, &letters, &shadow);
    EXPECT_EQ(letters, 0x111111u);

    result = IDOK;
    // From here on the box shows and edits the second colour, which for a plain text is its
    // shadow. The letters must stay unchanged below.
    PressId(kSecondColourId);
    EXPECT_EQ(screen_test::Shot(*page).pixel(kColourBox.left + 4, kColourBox.top + 4), screen_test::Colour(0x222222));
    DoubleClick(*page->FindButton(kColourBoxId));
    doc->GetPlainTextColours(14, &letters, &shadow);
    EXPECT_EQ(letters, 0x111111u);
    EXPECT_EQ(shadow, 0x345678u);
    EXPECT_EQ(screen_test::Shot(*page).pixel(kColourBox.left + 4, kColourBox.top + 4), screen_test::Colour(0x345678));
}

TEST_F(TextPage, EnteringTextReplacesCancelKeepsAndEmptyingRemovesTheRow)
{
    ASSERT_TRUE(doc->SetPlainText(14, "Before", 0, "DejaVu Sans"));
    ASSERT_TRUE(doc->SetPlainTextItalic(14, 1));
    Open();
    std::string shown;
    {
        ModalScript script({ CancelInput(&shown) });
        PressId(kEnterTextId);
    }
    EXPECT_EQ(shown, "Before");
    EXPECT_EQ(PlainText(14), "Before");
    {
        ModalScript script({ Type(QStringLiteral("After")) });
        PressId(kEnterTextId);
    }
    EXPECT_EQ(PlainText(14), "After");
    BYTE italic = 0;
    doc->GetPlainTextItalic(14, &italic);
    // The new text replaces the words and leaves the row's style as it was.
    EXPECT_EQ(italic, 1);
    {
        // Emptying a text that was there counts as OK in the input dialog, and the page takes it
        // as a request to remove the row.
        ModalScript script({ Type(QString()) });
        PressId(kEnterTextId);
    }
    EXPECT_FALSE(doc->HasPlainText1());
    EXPECT_EQ(page->GetSlot(2).present, 0);
    EXPECT_TRUE(On(kNormalId));
}

TEST_F(TextPage, DeleteAsksAndAnswerOneKeepsTheText)
{
    ASSERT_TRUE(doc->SetEffectText(13, "Effect", 0, "DejaVu Sans"));
    ASSERT_TRUE(doc->SetEffectTextShape(13, 6));
    ASSERT_TRUE(doc->SetEffectTextColours(13, 0x0000FF, 0x00FF00));
    Open();
    ASSERT_EQ(page->GetCurrentSlot(), 1);
    // Shape 6 on the card lights the sixth button, which is kFirstShapeId + 5.
    EXPECT_TRUE(On(kFirstShapeId + 5));
    {
        // The question must be number 14. Answer 1 is no and keeps the text, and answer 0 below is
        // yes.
        ModalScript script({ AnswerQuestion(14, 1) });
        PressId(kDeleteId);
        EXPECT_EQ(script.StepsRun(), 1u);
    }
    EXPECT_TRUE(doc->HasEffectText2());
    {
        ModalScript script({ AnswerQuestion(14, 0) });
        PressId(kDeleteId);
    }
    EXPECT_FALSE(doc->HasEffectText2());
    // Deleting puts the slot back to its defaults: no shape, normal style, no face shown and white
    // letters.
    EXPECT_FALSE(On(kFirstShapeId + 5));
    EXPECT_TRUE(On(kNormalId));
    EXPECT_EQ(page->GetFontBox()->currentIndex(), -1);
    EXPECT_EQ(page->GetSlot(1).textColour, 0xFFFFFFu);
    EXPECT_EQ(screen_test::Shot(*page).pixel(kColourBox.left + 4, kColourBox.top + 4), screen_test::Colour(0xFFFFFF));
    // With no text there is nothing to ask.
    ModalScript none({});
    PressId(kDeleteId);
    EXPECT_EQ(none.extra, 0);
}

TEST_F(TextPage, TheEditorsDoubleClickOnATextOpensItsSlotAndTheInputDialog)
{
    ASSERT_TRUE(doc->SetPlainText(14, "First", 0, "DejaVu Sans"));
    ASSERT_TRUE(doc->SetPlainText(17, "Fourth", 0, "DejaVu Sans"));
    Open();
    std::string shown;
    ModalScript script({ CancelInput(&shown) });
    // Sent as the editor does it, with the card row. Row 17 becomes slot 5, and the one message
    // both moves the selection there and opens the input dialog.
    page->PostMessage(WM_PAGE_COMMAND, 17, 0);
    ProcessPending();
    EXPECT_EQ(script.StepsRun(), 1u);
    EXPECT_EQ(shown, "Fourth");
    EXPECT_EQ(page->GetCurrentSlot(), 5);
    EXPECT_TRUE(On(1287));
    EXPECT_FALSE(On(1284));
    EXPECT_EQ(SelectedRow(), 17);
    // Another row only keeps the radios as they are.
    page->PostMessage(WM_PAGE_COMMAND, 7, 0);
    ProcessPending();
    EXPECT_EQ(script.StepsRun(), 1u);
    EXPECT_TRUE(On(1287));
}

TEST_F(TextPage, TheFaceChosenInTheListGoesToTheText)
{
    // An unlisted face leaves the box without a current entry, so choosing any entry below is a
    // real change, even if the list has just one.
    ASSERT_TRUE(doc->SetPlainText(14, "Face", 0, "no such face"));
    Open();
    CFontComboBox* box = page->GetFontBox();
    ASSERT_GE(box->count(), 1);
    EXPECT_EQ(box->count(), static_cast<int>(page->GetFaces().size()));
    EXPECT_EQ(box->currentIndex(), -1);  // the face is not listed
    // Comparing each entry with its neighbour is enough to show that the whole list is sorted,
    // with upper and lower case treated alike.
    for (int i = 1; i < box->count(); ++i)
        EXPECT_LE(box->itemText(i - 1).compare(box->itemText(i), Qt::CaseInsensitive), 0);
    const int last = box->count() - 1;
    box->setCurrentIndex(last);
    box->hidePopup();
    ProcessPending();
    // The entry's data holds the face name as the card stores it. The visible text may differ, so
    // the comparison uses the data.
    const std::string chosen = box->itemData(last).toByteArray().toStdString();
    int charset = -1;
    char face[CARD_FACE_BYTES];
    doc->GetPlainTextFont(14, &charset, face);
    EXPECT_EQ(std::string(face), chosen);
    EXPECT_EQ(page->GetSlot(2).face, chosen);
    // The table is joined by exact name; an unknown name gives entry 0.
    EXPECT_EQ(page->GetFaces()[static_cast<size_t>(page->FindFace(chosen))].name, chosen);
    // Entry 0 is also a real face, so this result alone does not tell an unknown name from the
    // first one.
    EXPECT_EQ(page->FindFace("no such face"), 0);
    screen_test::SaveShot(*page, "step2_text_page");
}

TEST_F(TextPage, ANewTextStartsInTheFirstInstalledFaceOfTheSettingsList)
{
    // The data set lists the Japanese gothic face by its Windows name first.
    Open();
    CFontComboBox* box = page->GetFontBox();
    const int preferred = page->PreferredFace();
    // Checked before the cast below, which would turn a negative index into a huge one.
    ASSERT_GE(preferred, 0);
    const FaceEntry& face = page->GetFaces()[static_cast<size_t>(preferred)];
    EXPECT_EQ(face.family, "IPAPGothic");
    EXPECT_EQ(face.charset, SHIFTJIS_CHARSET);
    // The box already shows the preferred face while the row is still empty, so the user sees what
    // a new text will start in.
    EXPECT_EQ(box->currentData().toByteArray().toStdString(), face.name);
    {
        ModalScript script({ Type(QString::fromUtf8("日本")) });
        PressId(kEnterTextId);
        EXPECT_EQ(script.StepsRun(), 1u);
    }
    int charset = -1;
    char name[CARD_FACE_BYTES];
    doc->GetEffectTextFont(12, &charset, name);
    EXPECT_EQ(std::string(name), face.name);
    // The character set must be stored along with the name, since the Japanese text just entered
    // depends on it.
    EXPECT_EQ(charset, SHIFTJIS_CHARSET);
}

TEST_F(TextPage, TheFaceBoxShowsTheFaceAWindowsFaceNameDrawsWith)
{
    ASSERT_TRUE(doc->SetPlainText(14, "Alias", 0, "Times New Roman"));
    ASSERT_TRUE(doc->SetPlainText(15, "Unknown", 0, "no such face"));
    Open();
    CFontComboBox* box = page->GetFontBox();
    // The box shows the installed face that the text is drawn with, not the name on the card. The
    // page opened on row 14, the first with a text.
    EXPECT_EQ(box->currentText(), QStringLiteral("Liberation Serif"));
    int charset = -1;
    char name[CARD_FACE_BYTES];
    doc->GetPlainTextFont(14, &charset, name);
    EXPECT_STREQ(name, "Times New Roman");  // the card keeps the name it was given
    PressId(kFirstSlotId + 3);
    EXPECT_EQ(box->currentIndex(), -1);  // drawn by a stand-in: nothing to show
}

}  // namespace
