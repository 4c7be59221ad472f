// User clips: the cells and their clicks, the picker's new, delete and edit,
// the clip art page's rows, choose, remove and restore, the materials
// manager's phrases, and the clip editor's tools, slider and save.
#include <QLineEdit>
#include <QListWidget>
#include <fstream>

#include "document/TemplateFile.h"
#include "imaging/GvDib24.h"
#include "platform/dialogs/Text.h"
#include "platform/system/Paths.h"
#include "screens/step2/ClipPicker.h"
#include "screens/library/ImageSourceDialog.h"
#include "screens/library/ImageSourcePictures.h"
#include "screens/materials/PhraseDialog.h"
#include "screens/step2/Step2ClipPage.h"
#include "screens/materials/UserClipEditor.h"
#include "screens/materials/UserMaterialsManager.h"
#include "screens/materials/ClipListLayout.h"
#include "screens/library/ImageSourceLayout.h"
#include "screens/step2/Step2ClipLayout.h"
#include "screens/materials/UserClipEditorLayout.h"
#include "tests/screens/Step2PagesTestSupport.h"
#include "tools/temwriter/TemWriter.h"

namespace {

using namespace step2_pages_test;
namespace list = clip_list_layout;

// Shared by the picker, page, editor and manager tests below: it supplies pictures, waits for
// thumbnails and compares the cells with the files on disk.
class Clips : public PageFixture {
protected:
    void TearDown() override
    {
        // Tests install sources that hold their locals by reference, so the source is removed
        // before another test could call it.
        SetClipPictureSource({});
        PageFixture::TearDown();
    }
    // A picture as the image-source dialog hands one over.
    static PackedDib* HeapPicture(int w, int h, std::uint32_t rgb)
    {
        CGvDib24 picture;
        picture.Create(w, h, rgb);
        // Detach() takes the block away from the local picture, which would otherwise release it
        // on return. The receiver of the pointer owns the block.
        return static_cast<PackedDib*>(CGvLibBase::UnregisterBlock(picture.Detach()));
    }
    // Lets the list's one-shot timer fire.
    static void LetThumbnailsLoad()
    {
        // Cells are still without thumbnails when a dialog opens, so a test that looks at them
        // must wait here first.
        ProcessFor(160);
        ProcessPending();
    }
    // Returns the index of the highlighted cell, or -1 for none. It looks at every cell instead of
    // stopping at the first, so that a second highlight fails the test.
    static int Highlighted(CClipCellList& cells)
    {
        int found = -1;
        for (int i = 0; i < CClipCellList::kCells; ++i)
            if (cells.Cell(i).IsHighlighted()) {
                EXPECT_EQ(found, -1) << "two cells highlighted";
                found = i;
            }
        return found;
    }
    // Counts .clp files on disk, to be compared with the count kept in the settings.
    int ClipFiles() const
    {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(clipFolder))
            n += entry.path().extension() == ".clp";
        return n;
    }
};

// ---- the picker ----

TEST_F(Clips, EmptyCellsIgnoreClicksAndADoubleClickOnAClipChoosesIt)
{
    // Clip colours are 0xAARRGGBB, so these are an opaque green and an opaque blue clip.
    WriteClip("a.clp", 0xFF00FF00u);
    WriteClip("b.clp", 0xFF0000FFu);
    CClipPickerDialog picker(container.get());
    // The step runs while DoModal() below is waiting, so the picker is open and can be worked on
    // through the local variable.
    ModalScript script({ [&](CDialog*) {
        LetThumbnailsLoad();
        CClipCellList& cells = picker.GetCells();
        EXPECT_TRUE(cells.Cell(0).HasThumbnail());
        EXPECT_TRUE(cells.Cell(1).HasThumbnail());
        EXPECT_FALSE(cells.Cell(2).HasThumbnail());
        EXPECT_EQ(Highlighted(cells), 0);
        // A red frame round the chosen clip, the clip inside it.
        const QImage shot = screen_test::Shot(cells.Cell(0));
        // Here the colour is a COLORREF, 0x00BBGGRR, in which 0x0000FF is red; the clip inside the
        // frame uses the other order.
        EXPECT_EQ(shot.pixel(0, 0), screen_test::Colour(0x0000FF));
        EXPECT_EQ(shot.pixel(40, 40), qRgb(0, 255, 0));
        screen_test::SaveShot(picker, "clip_picker");

        // With two clips cell 5 is empty, so neither kind of click may move the highlight or close
        // the picker.
        Click(cells.Cell(5));
        DoubleClick(cells.Cell(5));
        EXPECT_EQ(Highlighted(cells), 0);
        EXPECT_TRUE(picker.IsModal());
        // Comes last, because a double click on a clip ends the dialog with IDOK.
        DoubleClick(cells.Cell(1));
    } });
    EXPECT_EQ(picker.DoModal(), IDOK);
    EXPECT_STREQ(picker.GetChosenClipName(), "b.clp");
}

TEST_F(Clips, DeletingKeepsTheChosenCellInsideTheList)
{
    for (const char* name : { "c1.clp", "c2.clp", "c3.clp", "c4.clp", "c5.clp" })
        WriteClip(name, 0xFF808080u);
    CClipPickerDialog picker(container.get());
    ModalScript script({
        [&](CDialog*) {
            LetThumbnailsLoad();
            // The last clip is chosen on purpose: once it is deleted, index 4 lies past the end of
            // the list and must drop to 3.
            Click(picker.GetCells().Cell(4));
            ProcessPending();
            Press(picker.FindButton(list::kDeleteClipId));  // answered below
            EXPECT_EQ(picker.GetCells().GetChosen(), 3);
            EXPECT_EQ(Highlighted(picker.GetCells()), 3);
            Press(picker.FindButton(list::kDeleteClipId));  // answered no
            // Four are left after the first delete, and the refused second one changes nothing.
            EXPECT_EQ(Settings().GetUserClipCount(), 4);
            Press(picker.FindButton(clip_picker_layout::kCancelId));
        },
        AnswerQuestion(6, 0),
        AnswerQuestion(6, 1),
    });
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
    EXPECT_FALSE(fs::exists(ClipPath("c5.clp")));
    EXPECT_EQ(ClipFiles(), 4);
}

TEST_F(Clips, DeletingTheOnlyClipLeavesNoHighlight)
{
    WriteClip("only.clp", 0xFF808080u);
    CClipPickerDialog picker(container.get());
    ModalScript script({
        [&](CDialog*) {
            LetThumbnailsLoad();
            Press(picker.FindButton(list::kDeleteClipId));
            // With an empty list there is no valid index to fall back to, so the highlight has to
            // disappear and the cell to lose its thumbnail.
            EXPECT_EQ(Highlighted(picker.GetCells()), -1);
            EXPECT_FALSE(picker.GetCells().Cell(0).HasThumbnail());
            Press(picker.FindButton(clip_picker_layout::kOkId));
        },
        AnswerQuestion(6, 0),
    });
    // OK is accepted without a clip and leaves the name empty, so a caller cannot take IDOK alone
    // as a sign that a clip was chosen.
    EXPECT_EQ(picker.DoModal(), IDOK);
    EXPECT_STREQ(picker.GetChosenClipName(), "");
    EXPECT_EQ(Settings().GetUserClipCount(), 0);
}

TEST_F(Clips, NewClipsGetTimeNamesThatNeverRepeat)
{
    // The clock stands still, so both new clips ask for the same name and the second needs a
    // suffix: uc20260517090807.clp, then uc20260517090807_2.clp.
    SetClockForTesting([] { return At(9, 8, 7); });
    int asked = 0;
    // Takes the place of the image-source dialog: each press of New gets a picture at once and no
    // further dialog opens.
    SetClipPictureSource([&](CWnd* owner) {
        EXPECT_NE(owner, nullptr);
        ++asked;
        return HeapPicture(120, 90, 0x3050A0);
    });
    WriteClip("a.clp", 0xFF808080u);
    CClipPickerDialog picker(container.get());
    ModalScript script({ [&](CDialog*) {
        LetThumbnailsLoad();
        Press(picker.FindButton(list::kNewClipId));
        Press(picker.FindButton(list::kNewClipId));
        // One clip was there before, so the two new ones have indexes 1 and 2, and the newest
        // becomes the chosen one.
        EXPECT_EQ(picker.GetCells().GetChosen(), 2);
        EXPECT_EQ(Highlighted(picker.GetCells()), 2);
        EXPECT_TRUE(picker.GetCells().Cell(2).HasThumbnail());
        Press(picker.FindButton(clip_picker_layout::kOkId));
    } });
    EXPECT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(Settings().GetUserClipCount(), 3);
    EXPECT_STREQ(Settings().GetUserClipName(1), "uc20260517090807.clp");
    EXPECT_STREQ(Settings().GetUserClipName(2), "uc20260517090807_2.clp");
    EXPECT_STREQ(picker.GetChosenClipName(), "uc20260517090807_2.clp");
    EXPECT_EQ(ClipFiles(), 3);
}

TEST_F(Clips, TenClipsRefuseAnotherAndAClipThatCannotBeWrittenIsNotListed)
{
    // Tells the two refusals apart: a failed write happens after a picture was fetched, a full
    // list is refused before that.
    int asked = 0;
    SetClipPictureSource([&](CWnd*) {
        ++asked;
        return HeapPicture(64, 64, 0x808080);
    });
    // The folder gone and a file in its place: the clip cannot be written.
    fs::remove_all(clipFolder);
    { std::ofstream(clipFolder.substr(0, clipFolder.size() - 1)) << "not a folder"; }
    {
        // The block ends this picker and its script before the second pair is made further down.
        CClipPickerDialog picker(container.get());
        ModalScript script({ [&](CDialog*) {
                                LetThumbnailsLoad();
                                // The picture is fetched, the write fails and error 18 appears,
                                // all within this call.
                                Press(picker.FindButton(list::kNewClipId));
                                Press(picker.FindButton(clip_picker_layout::kCancelId));
                            },
                             ExpectError(18) });
        picker.DoModal();
        EXPECT_EQ(script.StepsRun(), 2u);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Settings().GetUserClipCount(), 0);
    // The file has to go before a folder of the same name can be created.
    fs::remove(clipFolder.substr(0, clipFolder.size() - 1));
    fs::create_directories(clipFolder);

    for (int i = 0; i < 10; ++i)
        WriteClip("full" + std::to_string(i) + ".clp", 0xFF808080u);
    // Checks that WriteClip() also enters each clip in the settings; the limit is tested against
    // that list.
    ASSERT_EQ(Settings().GetUserClipCount(), 10);
    CClipPickerDialog picker(container.get());
    ModalScript script({ [&](CDialog*) {
                            Press(picker.FindButton(list::kNewClipId));
                            Press(picker.FindButton(clip_picker_layout::kCancelId));
                        },
                         ExpectError(26) });
    picker.DoModal();
    // Still 1: with ten clips the refusal comes before the user is asked for a picture.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Settings().GetUserClipCount(), 10);
}

// ---- the clip art page ----

class ClipPage : public Clips {
protected:
    void TearDown() override
    {
        // The page was created on the container and the document, so it must be destroyed before
        // the base takes those down.
        page.reset();
        Clips::TearDown();
    }
    // Called by each test itself and not in a set-up, so that clips and templates can be put in
    // place before the page looks at them.
    void Open()
    {
        page = std::make_unique<CClipArtPage>();
        ASSERT_TRUE(page->Create(container.get(), doc.get()));
        ProcessPending();
    }
    // The picker that opens chooses clip `index` by a double click.
    static ModalScript::Step Choose(int index)
    {
        // The index is captured by value, because the step runs long after this function has
        // returned.
        return [index](CDialog* d) {
            auto* picker = dynamic_cast<CClipPickerDialog*>(d);
            ASSERT_NE(picker, nullptr);
            LetThumbnailsLoad();
            DoubleClick(picker->GetCells().Cell(index));
        };
    }
    // A card from a template with a clip in row 9 only.
    void LoadTemplateWithClipInRowNine()
    {
        // Writes a real template file with a white 440 x 264 background as picture 0 and a green
        // 40 x 40 clip as picture 9, then loads it the normal way.
        CTemWriter writer;
        CGvDib24 background;
        background.Create(440, 264, 0xFFFFFF);
        CGvDib32 clip;
        clip.Create(40, 40, 0xFF00FF00u);
        ASSERT_TRUE(writer.SetPicture(0, &background, GV_FILE_BMP, 0, 0, 440, 264));
        ASSERT_TRUE(writer.SetPicture(9, &clip, GV_FILE_BMP, 300, 100, 40, 40));
        const std::string folder = DataPaths().GetProgramFolder() + "step2-templates/";
        fs::create_directories(folder);
        ASSERT_TRUE(writer.Write(folder + "S199HF.Tem"));
        // The host call names the template folder, so it has to come before LoadTemplate(), which
        // is given a bare file name.
        doc->SetHost(container.get(), folder.c_str(), 300, 80, 300, 80);
        ASSERT_EQ(doc->LoadTemplate("S199HF.Tem", 1, nullptr), CARD_LOADED);
        // Rows 7, 8 and 9 of the card correspond to HasClip1(), HasClip2() and HasClip3().
        ASSERT_TRUE(doc->HasClip3());
    }

    std::unique_ptr<CClipArtPage> page;
};

TEST_F(ClipPage, ChooseRemoveAndTheRowRadios)
{
    WriteClip("first.clp", 0xFFFF0000u);
    WriteClip("second.clp", 0xFF0000FFu);
    Open();
    // The page opens on row 7. Its radio buttons 1281, 1282 and 1283 stand for rows 7, 8 and 9.
    EXPECT_EQ(page->GetCurrentRow(), 7);
    EXPECT_TRUE(page->FindButton(1281)->IsOn());
    EXPECT_EQ(Titles(), std::vector<std::string> { "step2_3t" });

    Press(page->FindButton(1282));
    EXPECT_EQ(page->GetCurrentRow(), 8);
    EXPECT_FALSE(page->FindButton(1281)->IsOn());
    {
        // Index 1 is second.clp, whose blue is looked for in row 8 afterwards; row 7 must stay
        // empty because it is no longer current.
        ModalScript script({ Choose(1) });
        Press(page->FindButton(step2_clip_layout::kChooseId));
    }
    ASSERT_TRUE(doc->HasClip2());
    EXPECT_FALSE(doc->HasClip1());
    EXPECT_EQ(Row(8).dib32->GetPixel(Row(8).dib32->GetWidth() / 2, 5), 0xFF0000FFu);

    {
        // The removal is asked about first. Answer 1 must leave the clip where it is, and the
        // block below repeats the press with answer 0.
        ModalScript script({ AnswerQuestion(15, 1) });
        Press(page->FindButton(step2_clip_layout::kRemoveId));
        EXPECT_EQ(script.StepsRun(), 1u);
    }
    EXPECT_TRUE(doc->HasClip2());
    {
        ModalScript script({ AnswerQuestion(15, 0) });
        Press(page->FindButton(step2_clip_layout::kRemoveId));
    }
    EXPECT_FALSE(doc->HasClip2());
    // A script without steps counts any dialog that opens as extra, which shows that no question
    // was asked.
    ModalScript none({});
    Press(page->FindButton(step2_clip_layout::kRemoveId));  // nothing to remove: no question
    EXPECT_EQ(none.extra, 0);
}

TEST_F(ClipPage, OkWithNoClipsSetsNothing)
{
    Open();
    ModalScript script({ [](CDialog* d) {
        LetThumbnailsLoad();
        Press(static_cast<CClipPickerDialog*>(d)->FindButton(clip_picker_layout::kOkId));
    } });
    // The picker ends with IDOK but without a name, and the page must not try to set a clip from
    // that.
    Press(page->FindButton(step2_clip_layout::kChooseId));
    EXPECT_EQ(script.StepsRun(), 1u);
    EXPECT_FALSE(doc->HasClip1());
}

TEST_F(ClipPage, RestoreMakesTheFirstRowWithAClipCurrent)
{
    LoadTemplateWithClipInRowNine();
    WriteClip("mine.clp", 0xFFFF00FFu);
    Open();
    // Removed directly in the document, without the page's question, so that there is something to
    // restore.
    doc->RemoveClip(9);
    {
        // Restoring asks as well, and answer 1 must leave the row empty.
        ModalScript script({ AnswerQuestion(21, 1) });
        Press(page->FindButton(step2_clip_layout::kRestoreId));
    }
    EXPECT_FALSE(doc->HasClip3());
    {
        ModalScript script({ AnswerQuestion(21, 0) });
        Press(page->FindButton(step2_clip_layout::kRestoreId));
    }
    ASSERT_TRUE(doc->HasClip3());
    // Rows 7 and 8 have no clip in this template, so the first row with one is 9, and the radio
    // buttons and the card's selection must follow.
    EXPECT_EQ(page->GetCurrentRow(), 9);
    EXPECT_TRUE(page->FindButton(1283)->IsOn());
    EXPECT_FALSE(page->FindButton(1281)->IsOn());
    EXPECT_EQ(SelectedRow(), 9);
    {
        // Choosing a clip now shows where the page really writes: the new one must land in row 9
        // and not in the row the page opened with.
        ModalScript script({ Choose(0) });
        Press(page->FindButton(step2_clip_layout::kChooseId));
    }
    EXPECT_EQ(Row(9).dib32->GetPixel(Row(9).dib32->GetWidth() / 2, 5), 0xFFFF00FFu);
    EXPECT_FALSE(doc->HasClip1());
}

TEST_F(ClipPage, TheEditorsDoubleClickOnAClipPicksItsRow)
{
    WriteClip("c.clp", 0xFFFF0000u);
    Open();
    ASSERT_TRUE(doc->SetClip(8, ClipPath("c.clp").c_str()));
    // The row number travels in wParam. The message is posted, so it takes effect in
    // ProcessPending().
    page->PostMessage(WM_PAGE_COMMAND, 8, 0);
    ProcessPending();
    EXPECT_EQ(page->GetCurrentRow(), 8);
    EXPECT_TRUE(page->FindButton(1282)->IsOn());
    EXPECT_FALSE(page->FindButton(1281)->IsOn());
    EXPECT_EQ(SelectedRow(), 8);
}

// ---- the clip editor ----

class ClipEditor : public Clips {
protected:
    // Runs the editor on `name`; `act` works on it while it is open.
    void Edit(const std::string& name, const std::function<void(CClipEditDialog&)>& act)
    {
        CClipEditDialog editor(container.get(), name.c_str());
        ModalScript script({ [&](CDialog* d) { act(*static_cast<CClipEditDialog*>(d)); } });
        // Closing gives IDOK with or without a save, so the result says nothing about the file;
        // the tests read the file instead.
        EXPECT_EQ(editor.DoModal(), IDOK);
    }
    // Drags by sending press, move and release to the slider's thumb, with x counted from the
    // thumb itself. Values far outside the slider, such as 500 and -500, bring it to its ends, 255
    // and 0.
    static void DragTolerance(CClipEditDialog& editor, int x)
    {
        CPictureSliderThumb& thumb = *editor.GetSlider().GetThumb();
        thumb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        thumb.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 5));
        thumb.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
        ProcessPending();
    }
    // Loads the clip afresh from its file, so changes that exist only in the open editor do not
    // show.
    std::uint32_t PixelOnDisk(const std::string& name)
    {
        CGvDib32 clip;
        EXPECT_TRUE(clip.Load(ClipPath(name).c_str()));
        return clip.GetPixel(3, 3);
    }
};

TEST_F(ClipEditor, ToolsAndToleranceAndOnlySaveWritesTheFile)
{
    WriteClip("e.clp", 0xFF203040u);
    Edit("e.clp", [&](CClipEditDialog& editor) {
        EXPECT_EQ(editor.GetTool(), 0);
        EXPECT_TRUE(editor.FindButton(clip_editor_layout::kFillToolId)->IsOn());
        EXPECT_EQ(editor.GetCanvas().GetTolerance(), 0);
        DragTolerance(editor, 500);
        EXPECT_EQ(editor.GetCanvas().GetTolerance(), 255);
        Press(editor.FindButton(clip_editor_layout::kReplaceToolId));
        EXPECT_EQ(editor.GetTool(), 1);
        EXPECT_FALSE(editor.FindButton(clip_editor_layout::kFillToolId)->IsOn());
        // The tolerance belongs to the canvas and not to one tool, so changing the tool keeps it.
        EXPECT_EQ(editor.GetCanvas().GetTolerance(), 255);
        DragTolerance(editor, -500);
        EXPECT_EQ(editor.GetCanvas().GetTolerance(), 0);
        Press(editor.FindButton(clip_editor_layout::kInvertId));
        ASSERT_NE(editor.GetCanvas().GetClip(), nullptr);
        // The top byte is the alpha value. Inverting turns the opaque 0xFF into 0, which makes the
        // clip transparent there.
        EXPECT_EQ(editor.GetCanvas().GetClip()->GetPixel(3, 3) >> 24, 0u);
        screen_test::SaveShot(editor, "clip_editor");
        Press(editor.FindButton(clip_editor_layout::kCloseId));  // without saving
    });
    // The inversion was made on the editor's copy, so closing without a save leaves the file as it
    // was.
    EXPECT_EQ(PixelOnDisk("e.clp"), 0xFF203040u);

    Edit("e.clp", [&](CClipEditDialog& editor) {
        // The second editor starts again at 0; a tolerance is not carried from one editing session
        // to the next.
        EXPECT_EQ(editor.GetCanvas().GetTolerance(), 0);
        Press(editor.FindButton(clip_editor_layout::kInvertId));
        Press(editor.FindButton(clip_editor_layout::kSaveId));
        Press(editor.FindButton(clip_editor_layout::kCloseId));
    });
    EXPECT_EQ(PixelOnDisk("e.clp") >> 24, 0u);
}

TEST_F(ClipEditor, ASaveThatFailsIsReported)
{
    // No such clip was written. The editor opens all the same, and the failure is reported when
    // saving.
    Edit("missing.clp", [&](CClipEditDialog& editor) {
        // This script is nested in the one that Edit() runs and takes the error box opened by the
        // press below. The editor stays open after it and must still be closed.
        ModalScript inner({ ExpectError(18) });
        Press(editor.FindButton(clip_editor_layout::kSaveId));
        EXPECT_EQ(inner.StepsRun(), 1u);
        Press(editor.FindButton(clip_editor_layout::kCloseId));
    });
}

// ---- the materials manager ----

class Materials : public Clips {
protected:
    // Makes a step that fills in the phrase dialog and presses OK. The text is captured by value,
    // as the step runs later.
    static ModalScript::Step Phrase(const QString& text)
    {
        return [text](CDialog* d) {
            auto* dialog = dynamic_cast<CPhraseDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->GetEdit()->setText(text);
            Press(dialog->FindButton(phrase_dialog_layout::kOkId));
        };
    }
    // The settings hold phrases as ANSI bytes, so the texts of the list are encoded the same way
    // before they are compared.
    std::vector<std::string> ListTexts(QListWidget* list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(EncodeAnsiText(list->item(i)->text()));
        return texts;
    }
    std::vector<std::string> SettingsPhrases()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < Settings().GetPhraseCount(); ++i)
            texts.emplace_back(Settings().GetPhrase(i));
        return texts;
    }
};

TEST_F(Materials, TwentyPhrasesRefuseAnotherUntilOneIsDeleted)
{
    // Fills the list to its limit; each new phrase is numbered with its own index, which the
    // checks at the end rely on.
    while (Settings().GetPhraseCount() < CCardSettings::kMaxPhrases)
        Settings().AddPhrase(("phrase " + std::to_string(Settings().GetPhraseCount())).c_str());
    CClipManagerDialog manager(container.get());
    ModalScript script({
        [&](CDialog*) {
            QListWidget* list = manager.GetPhraseList();
            ASSERT_EQ(list->count(), 20);
            // The presses and the steps below pair up in order: error 27, the delete question, an
            // empty phrase, then "newest".
            Press(manager.FindButton(clip_manager_layout::kNewPhraseId));  // error 27
            list->setCurrentRow(3);
            Press(manager.FindButton(clip_manager_layout::kDeletePhraseId));  // yes
            // After a delete the selection goes to the first row and does not stay at row 3.
            EXPECT_EQ(list->currentRow(), 0);
            Press(manager.FindButton(clip_manager_layout::kNewPhraseId));  // OK with nothing typed
            // One was deleted and the empty phrase was not added, so 19 remain.
            EXPECT_EQ(list->count(), 19);
            Press(manager.FindButton(clip_manager_layout::kNewPhraseId));
            EXPECT_EQ(ListTexts(list), SettingsPhrases());
            Press(manager.FindButton(clip_manager_layout::kCloseId));
        },
        ExpectError(27),
        AnswerQuestion(7, 0),
        Phrase(QString()),
        Phrase(QStringLiteral("newest")),
    });
    EXPECT_EQ(manager.DoModal(), IDOK);
    EXPECT_EQ(script.StepsRun(), 5u);
    ASSERT_EQ(Settings().GetPhraseCount(), 20);
    // Deleting index 3 moved the later phrases up by one, so "phrase 4" is now at 3 and the new
    // one takes the free last place, 19.
    EXPECT_STREQ(Settings().GetPhrase(3), "phrase 4");
    EXPECT_STREQ(Settings().GetPhrase(19), "newest");
}

TEST_F(Materials, AnEditedPhraseKeepsItsPlace)
{
    // Deleting at index 0 until none is left works for any number of phrases, since the rest move
    // up each time.
    while (Settings().GetPhraseCount() > 0)
        Settings().DeletePhrase(0);
    for (int i = 0; i < 8; ++i)
        Settings().AddPhrase(("p" + std::to_string(i)).c_str());
    CClipManagerDialog manager(container.get());
    ModalScript script({
        [&](CDialog*) {
            QListWidget* list = manager.GetPhraseList();
            list->setCurrentRow(5);
            // A list box reports a double click to its parent in this form, with its id and the
            // notification code packed into wParam.
            manager.PostMessage(WM_COMMAND, MAKEWPARAM(clip_manager_layout::kPhraseListId, LBN_DBLCLK), 0);
            ProcessPending();
            EXPECT_EQ(list->currentRow(), 5);
            list->setCurrentRow(2);
            // OK with an empty text must not blank the phrase, so "p2" is expected to survive.
            Press(manager.FindButton(clip_manager_layout::kEditPhraseId));  // emptied: kept as it was
            EXPECT_EQ(ListTexts(list), SettingsPhrases());
            Press(manager.FindButton(clip_manager_layout::kCloseId));
        },
        [](CDialog* d) {
            EXPECT_EQ(static_cast<CPhraseDialog*>(d)->GetEdit()->text(), QStringLiteral("p5"));
            // Phrase() returns a step, which is called right here after the check that the dialog
            // opened with the old text.
            Phrase(QString::fromUtf8("五番目"))(d);
        },
        Phrase(QString()),
    });
    manager.DoModal();
    EXPECT_EQ(Settings().GetPhraseCount(), 8);
    // The expected text goes through the same encoding, so the check holds even if the code page
    // cannot show these characters.
    EXPECT_EQ(std::string(Settings().GetPhrase(5)), EncodeAnsiText(QString::fromUtf8("五番目")));
    EXPECT_STREQ(Settings().GetPhrase(2), "p2");
    // The neighbour is checked too: an edit made as delete and add would have moved it.
    EXPECT_STREQ(Settings().GetPhrase(6), "p6");
}

TEST_F(Materials, ADoubleClickedClipIsEditedAndItsThumbnailRebuilt)
{
    WriteClip("m.clp", 0xFF2040A0u);
    CClipManagerDialog manager(container.get());
    QRgb before = 0, after = 0;
    ModalScript script({
        [&](CDialog*) {
            LetThumbnailsLoad();
            CClipCellList& cells = manager.GetCells();
            // With one clip, edit and delete on an empty cell do nothing more.
            DoubleClick(cells.Cell(3));
            before = screen_test::Shot(cells.Cell(0)).pixel(42, 42);
            // Returns after the editor has closed, so the cell can be read again at once without
            // waiting for the timer.
            DoubleClick(cells.Cell(0));
            after = screen_test::Shot(cells.Cell(0)).pixel(42, 42);
            EXPECT_EQ(Highlighted(cells), 0);
            screen_test::SaveShot(manager, "materials_manager");
            Press(manager.FindButton(clip_manager_layout::kCloseId));
        },
        [](CDialog* d) {
            auto* editor = dynamic_cast<CClipEditDialog*>(d);
            ASSERT_NE(editor, nullptr);
            Press(editor->FindButton(clip_editor_layout::kInvertId));
            Press(editor->FindButton(clip_editor_layout::kSaveId));
            Press(editor->FindButton(clip_editor_layout::kCloseId));
        },
    });
    EXPECT_EQ(manager.DoModal(), IDOK);
    // Two steps are the manager and one editor; the double click on the empty cell opened nothing.
    EXPECT_EQ(script.StepsRun(), 2u);
    EXPECT_EQ(before, qRgb(0x20, 0x40, 0xA0));
    EXPECT_NE(after, before);  // now transparent: the checkerboard shows
}

TEST_F(Materials, WithoutClipsEditAndDeleteDoNothing)
{
    CClipManagerDialog manager(container.get());
    ModalScript script({ [&](CDialog*) {
        LetThumbnailsLoad();
        Press(manager.FindButton(list::kEditClipId));
        Press(manager.FindButton(list::kDeleteClipId));
        // Nothing is highlighted, so edit and delete have no clip to work on and must neither ask
        // nor open the editor.
        EXPECT_EQ(Highlighted(manager.GetCells()), -1);
        Press(manager.FindButton(clip_manager_layout::kCloseId));
    } });
    manager.DoModal();
    EXPECT_EQ(script.StepsRun(), 1u);
    EXPECT_EQ(script.extra, 0);
}

TEST_F(Materials, TheFirstClipOfANewInstallationMakesItsFolder)
{
    // A new installation has no user-clip folder; the first clip from a picture
    // file, through the real image-source dialog, makes it.
    fs::remove_all(clipFolder);
    // The picture lies outside the clip folder, which has just been removed and must be made by
    // the program.
    const std::string photo = DataSetFolder() + "first-clip.bmp";
    CGvDib24 picture;
    ASSERT_TRUE(picture.Create(96, 64, 0x3366CC));
    ASSERT_TRUE(picture.Save(photo.c_str(), GV_FILE_BMP));
    // Answers the file choice inside the image-source dialog, so the whole path from that dialog
    // to the saved clip runs.
    SetPictureFileHookForTesting([&] { return photo; });
    CClipManagerDialog manager(container.get());
    ModalScript script({
        [&](CDialog*) {
            LetThumbnailsLoad();
            Press(manager.FindButton(list::kNewClipId));
            Press(manager.FindButton(clip_manager_layout::kCloseId));
        },
        [&](CDialog* d) {
            auto* source = dynamic_cast<CImageSourceDialog*>(d);
            ASSERT_NE(source, nullptr);
            Click(*source->GetButton(image_source_layout::kFileId));
        },
    });
    manager.DoModal();
    // The hook refers to the local `photo`, so it is removed before that goes out of scope.
    SetPictureFileHookForTesting({});
    EXPECT_EQ(script.StepsRun(), 2u);  // no error box
    EXPECT_TRUE(fs::is_directory(clipFolder));
    ASSERT_EQ(Settings().GetUserClipCount(), 1);
    // The listed name must belong to a file that exists, not just to an entry in the settings.
    EXPECT_TRUE(fs::exists(ClipPath(Settings().GetUserClipName(0))));
    EXPECT_TRUE(manager.GetCells().Cell(0).HasThumbnail());
}

}  // namespace
