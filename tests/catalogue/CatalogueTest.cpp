// Template and saved-card catalogues on generated folders: empty and missing
// folders, sorting without regard to case, extensions in any case, the entry
// limit, foreign and short files, and the pictures and details of the cards.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <set>

#include "document/Catalogue.h"
#include "imaging/GvLibBase.h"
#include "tests/document/CardFixtures.h"

namespace {

using namespace cardfix;

// The stream is a temporary that closes at the end of the statement, so the content is in the file
// before a scan looks at it. An existing file is overwritten.
void Touch(const fs::path& path, const std::string& content = "x")
{
    std::ofstream(path, std::ios::binary) << content;
}

// Copies the names in list order, so a whole scan result can be compared at once, order included.
std::vector<std::string> Names(const CCatalogueList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.emplace_back(list.GetName(i));
    return names;
}

// For tests where only the file name and the magic matter; all fields of the card keep their
// defaults.
void WriteMinimalCard(const fs::path& path)
{
    WriteSavedCard(path, SavedCard {});
}

// The separator itself stays in the result, a file name or wildcard after it is dropped, and a
// text without any separator gives an empty folder.
TEST(CatalogueFolderPart, UpToTheLastSeparatorOfEitherKind)
{
    EXPECT_EQ(CatalogueFolderPart("C:\\Card\\Sum\\01\\"), "C:\\Card\\Sum\\01\\");
    EXPECT_EQ(CatalogueFolderPart("C:\\Card\\Sum\\01\\*.Sum"), "C:\\Card\\Sum\\01\\");
    EXPECT_EQ(CatalogueFolderPart("/data/sum/a.Sum"), "/data/sum/");
    EXPECT_EQ(CatalogueFolderPart("noFolder"), "");
}

TEST(TemplateCatalog, EmptyAndMissingFoldersGiveAnEmptyList)
{
    const fs::path empty = ScratchFolder("cat-empty");
    CTemplateCatalog catalog;
    EXPECT_EQ(catalog.Scan((empty.string() + "/").c_str(), (empty.string() + "/").c_str()), 0);
    // The buffer starts with other text to show that an index outside the list writes an empty
    // string instead of leaving the buffer alone.
    char name[260] = "junk";
    catalog.GetTemplateFileName(0, name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(catalog.LoadThumbnail(0), nullptr);
    EXPECT_EQ(catalog.LoadZoom(-1), nullptr);

    // The same object is scanned again: a missing folder and a null folder both count as empty,
    // not as errors.
    EXPECT_EQ(catalog.Scan((empty.string() + "/missing/").c_str(), nullptr), 0);
    EXPECT_EQ(catalog.Scan(nullptr, nullptr), 0);
    catalog.GetTemplateFileName(-1, name);
    EXPECT_STREQ(name, "");
}

// Of the six entries only three count: the text file, the file named just "Sum" and the directory
// must all be left out.
TEST(TemplateCatalog, ListsThumbnailsOfAnyCaseSortedStably)
{
    const fs::path sum = ScratchFolder("cat-sum");
    Touch(sum / "b.Sum");
    Touch(sum / "Lily.SUM");
    Touch(sum / "apple.sum");
    Touch(sum / "notes.txt");
    Touch(sum / "Sum");  // no extension at all
    // The name of this entry fits, so only its being a directory can keep it out of the list.
    fs::create_directories(sum / "dir.Sum");
    CTemplateCatalog catalog;
    ASSERT_EQ(catalog.Scan((sum.string() + "/").c_str(), (sum.string() + "/").c_str()), 3);
    // A plain byte comparison would put "Lily" first, since a capital L has a lower code than a
    // small a.
    EXPECT_EQ(Names(catalog), (std::vector<std::string> { "apple", "b", "Lily" }));
    char name[260];
    // The template name is the listed name without its extension, plus ".Tem"; index 3 equals the
    // count and is already outside.
    catalog.GetTemplateFileName(2, name);
    EXPECT_STREQ(name, "Lily.Tem");
    catalog.GetTemplateFileName(3, name);
    EXPECT_STREQ(name, "");
}

// This needs a file system that tells A.Sum from a.Sum; elsewhere both calls would write one file
// and the count of 3 would fail.
TEST(TemplateCatalog, NamesEqualButForCaseKeepTheirFindingOrder)
{
    // Whatever order the folder yields A and a in, the pair stays in that
    // order, and both come before b.
    const fs::path sum = ScratchFolder("cat-stable");
    Touch(sum / "b.Sum");
    Touch(sum / "A.Sum");
    Touch(sum / "a.Sum");
    CTemplateCatalog catalog;
    ASSERT_EQ(catalog.Scan((sum.string() + "/").c_str(), nullptr), 3);
    std::vector<std::string> found;
    // The expected order of the pair is read from the folder itself, which relies on two passes
    // over an unchanged folder giving the same order.
    for (const auto& entry : fs::directory_iterator(sum))
        found.push_back(entry.path().stem().string());
    std::vector<std::string> expected;
    for (const auto& n : found)
        if (n == "A" || n == "a")
            expected.push_back(n);
    expected.push_back("b");
    EXPECT_EQ(Names(catalog), expected);
}

// The thumbnail is Rose.sum and the zoom picture is ROSE.ZOM in another folder, so the zoom has to
// be found from the listed name without regard to case.
TEST(TemplateCatalog, LoadsThumbnailAndZoomWhateverTheirCase)
{
    const fs::path sum = ScratchFolder("cat-load-sum");
    const fs::path zom = ScratchFolder("cat-load-zom");
    std::unique_ptr<CGvDib24> small(Photo(120, 72, 1));
    std::unique_ptr<CGvDib24> large(Photo(300, 180, 2));
    // The scratch file has the extension .bmp, so it cannot enter the list even if it stays in the
    // folder.
    WriteAll(sum / "Rose.sum", PictureBytes(small.get(), sum / "tmp.bmp"));
    WriteAll(zom / "ROSE.ZOM", PictureBytes(large.get(), zom / "tmp.bmp"));
    Touch(sum / "Bare.Sum", "not a picture");  // a thumbnail without its pictures

    CTemplateCatalog catalog;
    ASSERT_EQ(catalog.Scan((sum.string() + "/").c_str(), (zom.string() + "/").c_str()), 2);
    // "Bare" sorts before "Rose", so the entry with real pictures has index 1.
    ASSERT_STREQ(catalog.GetName(1), "Rose");
    PackedDib* thumb = catalog.LoadThumbnail(1);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->biWidth, 120);
    // Loaded pictures belong to the caller and go back through CGvLibBase::Free.
    CGvLibBase::Free(thumb);
    PackedDib* zoom = catalog.LoadZoom(1);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->biWidth, 300);
    CGvLibBase::Free(zoom);

    EXPECT_EQ(catalog.LoadThumbnail(0), nullptr);  // "Bare": unreadable
    EXPECT_EQ(catalog.LoadZoom(0), nullptr);        // and no zoom picture at all
    char name[260];
    // The template name comes from the list alone, so it is available even where the thumbnail
    // cannot be read.
    catalog.GetTemplateFileName(0, name);
    EXPECT_STREQ(name, "Bare.Tem");
}

TEST(TemplateCatalog, ListsAtMost1024)
{
    const fs::path sum = ScratchFolder("cat-many-sum");
    for (int i = 0; i < 1100; ++i)
        Touch(sum / ("t" + std::to_string(i) + ".Sum"));
    CTemplateCatalog catalog;
    // 76 of the 1100 files are left out; the test does not fix which ones.
    EXPECT_EQ(catalog.Scan((sum.string() + "/").c_str(), nullptr), 1024);
}

// The magic has 16 bytes. A file counts when its extension fits in any case and it begins with all
// 16, even if nothing follows them.
TEST(SavedCardCatalog, ListsOnlyFilesWithTheSavedCardMagic)
{
    const fs::path save = ScratchFolder("cat-saved");
    WriteMinimalCard(save / "Card20240305090703.DAT");
    WriteMinimalCard(save / "card20240101000000.dat");
    SavedCard foreign;
    // This magic is just as long and has the same first eight characters, so a check of the start
    // alone would let it through.
    foreign.magic = "J6-CCardTemplate";
    WriteSavedCard(save / "Template.DAT", foreign);
    Touch(save / "Short.DAT", "J6-CCardSaveDat");  // 15 bytes
    Touch(save / "Exact.DAT", "J6-CCardSaveData");  // the magic and nothing else
    WriteMinimalCard(save / "Other.BIN");

    CSavedCardCatalog catalog;
    ASSERT_EQ(catalog.Scan((save.string() + "/").c_str()), 3);
    // Without regard to case the date digits decide, so the card of January comes first although
    // its name begins with a small c.
    EXPECT_EQ(Names(catalog), (std::vector<std::string> { "card20240101000000", "Card20240305090703", "Exact" }));
    char path[260];
    catalog.GetFilePath(0, path);
    // The path keeps the extension as it was found, here ".dat", so that it opens on a file system
    // that distinguishes case.
    EXPECT_EQ(std::string(path), save.string() + "/card20240101000000.dat");
    EXPECT_TRUE(fs::exists(path));
    catalog.GetFilePath(3, path);
    EXPECT_STREQ(path, "");
    catalog.GetFilePath(-1, path);
    EXPECT_STREQ(path, "");
}

// The save folder and a configured folder cards no longer go to: one list,
// sorted by name, each path in its own folder; a folder given twice counts once.
TEST(SavedCardCatalog, SeveralFoldersMakeOneSortedList)
{
    const fs::path save = ScratchFolder("cat-save-now");
    const fs::path before = ScratchFolder("cat-save-before");
    // This card's name falls between the two of the other folder, so listing one folder after the
    // other would give the wrong order.
    WriteMinimalCard(save / "Card20250101000000.DAT");
    WriteMinimalCard(before / "Card20240101000000.DAT");
    WriteMinimalCard(before / "Card20260101000000.DAT");
    CSavedCardCatalog catalog;
    // The third folder is the first one without its final separator. It must be recognised as the
    // same, or the count would be 4.
    ASSERT_EQ(catalog.Scan({ save.string() + "/", before.string() + "/", save.string() }), 3);
    EXPECT_EQ(Names(catalog), (std::vector<std::string> { "Card20240101000000", "Card20250101000000",
                                                          "Card20260101000000" }));
    char path[260];
    catalog.GetFilePath(0, path);
    EXPECT_EQ(std::string(path), before.string() + "/Card20240101000000.DAT");
    catalog.GetFilePath(1, path);
    EXPECT_EQ(std::string(path), save.string() + "/Card20250101000000.DAT");
}

// What a killed save leaves: its hidden part file goes when the folder is read,
// once it is older than a running save could be; nothing else of the folder goes.
TEST(SavedCardCatalog, ReadingAFolderRemovesPartsOfEndedSavesOnly)
{
    const fs::path save = ScratchFolder("cat-save-parts");
    WriteMinimalCard(save / "Card20250101000000.DAT");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    // Only the first name has the right form, ".Card", six characters and ".tmp", and is also old.
    // The second is new, the third has seven characters, and the fourth begins differently.
    for (const char* name : { ".CardAb12Cd.tmp", ".CardFresh1.tmp", ".CardLong123.tmp", ".Other12345.tmp" }) {
        WriteMinimalCard(save / name);
        if (std::string(name) != ".CardFresh1.tmp")
            fs::last_write_time(save / name, old);
    }
    // The link has a fitting name and gets an old time, so only its being a link can save it from
    // removal.
    fs::create_symlink(save / "Card20250101000000.DAT", save / ".CardLink12.tmp");
    const timespec aged[2] { { std::time(nullptr) - 7200, 0 }, { std::time(nullptr) - 7200, 0 } };
    // The time is set on the link itself, two hours back; fs::last_write_time would follow the
    // link and age the card it points to.
    utimensat(AT_FDCWD, (save / ".CardLink12.tmp").c_str(), aged, AT_SYMLINK_NOFOLLOW);
    CSavedCardCatalog catalog;
    ASSERT_EQ(catalog.Scan((save.string() + "/").c_str()), 1);
    EXPECT_FALSE(fs::exists(save / ".CardAb12Cd.tmp"));
    for (const char* kept : { ".CardFresh1.tmp", ".CardLong123.tmp", ".Other12345.tmp", "Card20250101000000.DAT" })
        EXPECT_TRUE(fs::exists(save / kept)) << kept;
    // fs::exists would follow the link, so the link itself is checked here.
    EXPECT_TRUE(fs::is_symlink(save / ".CardLink12.tmp"));
}

TEST(SavedCardCatalog, EmptyOrMissingFolderAndWindowsSeparators)
{
    const fs::path save = ScratchFolder("cat-saved-empty");
    CSavedCardCatalog catalog;
    EXPECT_EQ(catalog.Scan((save.string() + "/").c_str()), 0);
    EXPECT_EQ(catalog.Scan((save.string() + "/gone/").c_str()), 0);
    char path[260] = "junk";
    catalog.GetFilePath(0, path);
    EXPECT_STREQ(path, "");

    WriteMinimalCard(save / "Card1.DAT");
    // Every separator becomes a backslash, the leading one too, and the scan must still find the
    // folder with its one card.
    std::string windows = save.string() + "/";
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    EXPECT_EQ(catalog.Scan(windows.c_str()), 1);
}

TEST(SavedCardCatalog, CountsPastTheSaveLimitAndStopsAt1024)
{
    const fs::path save = ScratchFolder("cat-saved-many");
    SavedCard card;
    // Numbers from 1000 up keep four digits throughout, so each card has its own name.
    for (int i = 0; i < 400; ++i)
        WriteSavedCard(save / ("Card" + std::to_string(1000 + i) + ".DAT"), card);
    CSavedCardCatalog catalog;
    EXPECT_EQ(catalog.Scan((save.string() + "/").c_str()), 400);
    for (int i = 400; i < 1100; ++i)
        WriteSavedCard(save / ("Card" + std::to_string(1000 + i) + ".DAT"), card);
    EXPECT_EQ(catalog.Scan((save.string() + "/").c_str()), 1024);
    // The second scan ran on the same object. Entries left over from the first one could show up
    // as repeated names and make this set smaller than 1024.
    std::set<std::string> unique;
    for (int i = 0; i < catalog.GetCount(); ++i)
        unique.insert(catalog.GetName(i));
    EXPECT_EQ(unique.size(), 1024u);
}

// Wraps an image as the picture part of a card. The scratch path is only a place for encoding and
// may be used again for the next picture.
Picture Thumb(CGvDib24* image, const fs::path& scratch)
{
    Picture p;
    p.present = true;
    p.bytes = PictureBytes(image, scratch);
    return p;
}

// Writes three cards whose names sort as A, B, C, so that in the tests index 0 is the landscape
// card with a preview, 1 the portrait card without one, and 2 the card with the damaged thumbnail.
class SavedCardInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        save = ScratchFolder("cat-info");
        landscapeThumb.reset(Photo(120, 72, 1));
        portraitThumb.reset(Photo(72, 120, 2));
        std::unique_ptr<CGvDib24> preview(Photo(300, 180, 3));

        SavedCard a;  // landscape
        a.title = "Summer";
        a.year = 2024, a.month = 3, a.day = 5;
        // The scratch pictures lie in the scanned folder, but without the .DAT extension they do
        // not disturb the count of 3.
        a.thumbnail = Thumb(landscapeThumb.get(), save / "t.bmp");
        a.preview = Thumb(preview.get(), save / "p.bmp");
        WriteSavedCard(save / "A.DAT", a);

        SavedCard b;  // portrait, marked with a value other than 1
        b.orientation = 2;
        b.title = "Winter";
        b.thumbnail = Thumb(portraitThumb.get(), save / "t.bmp");
        WriteSavedCard(save / "B.DAT", b);

        SavedCard c;  // damaged: the thumbnail runs past the end of the file
        c.title = "Broken";
        c.year = 2023;
        c.thumbnail = Thumb(landscapeThumb.get(), save / "t.bmp");
        c.thumbnail.damaged = true;
        WriteSavedCard(save / "C.DAT", c);

        // A fatal failure here keeps the test body from running, so the tests can rely on the
        // indices 0 to 2.
        ASSERT_EQ(catalog.Scan((save.string() + "/").c_str()), 3);
    }

    fs::path save;
    // The source pictures are kept because the slot thumbnail test compares pixels with them.
    std::unique_ptr<CGvDib24> landscapeThumb;
    std::unique_ptr<CGvDib24> portraitThumb;
    CSavedCardCatalog catalog;
};

TEST_F(SavedCardInfo, DetailsAndThumbnailOfACard)
{
    // Starting at -1 shows that the landscape value 0 was really written by the call.
    int orientation = -1, year = 0, month = 0, day = 0;
    char title[1024];
    PackedDib* thumb = catalog.LoadInfo(0, &orientation, title, &year, &month, &day);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->biWidth, 120);
    EXPECT_EQ(thumb->biHeight, 72);
    CGvLibBase::Free(thumb);
    EXPECT_EQ(orientation, 0);
    EXPECT_STREQ(title, "Summer");
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 5);
    PackedDib* preview = catalog.LoadPreview(0);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->biWidth, 300);
    CGvLibBase::Free(preview);
    EXPECT_EQ(catalog.LoadPreview(1), nullptr);  // B has none
}

// Title and year are still filled in although the null result says there is no picture, so a null
// result alone does not mean that the details are missing.
TEST_F(SavedCardInfo, ADamagedCardGivesItsDetailsButNoPicture)
{
    int orientation = -1, year = 0, month = 0, day = 0;
    char title[1024];
    EXPECT_EQ(catalog.LoadInfo(2, &orientation, title, &year, &month, &day), nullptr);
    EXPECT_STREQ(title, "Broken");
    EXPECT_EQ(year, 2023);
    EXPECT_EQ(catalog.LoadSlotThumbnail(2), nullptr);
    // The good cards around it still load.
    PackedDib* good = catalog.LoadSlotThumbnail(0);
    ASSERT_NE(good, nullptr);
    CGvLibBase::Free(good);
}

// The list is not rescanned, so entry 0 still exists while its file is gone: each load has to cope
// with a file that vanished after the scan.
TEST_F(SavedCardInfo, AVanishedCardGivesEmptyDetails)
{
    fs::remove(save / "A.DAT");
    // The values are preset to show that a failed call clears them instead of leaving those of an
    // earlier card.
    int orientation = 7, year = 7, month = 7, day = 7;
    char title[1024] = "junk";
    EXPECT_EQ(catalog.LoadInfo(0, &orientation, title, &year, &month, &day), nullptr);
    EXPECT_EQ(orientation, 0);
    EXPECT_STREQ(title, "");
    EXPECT_EQ(year, 0);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(catalog.LoadPreview(0), nullptr);
    EXPECT_EQ(catalog.LoadSlotThumbnail(0), nullptr);
    EXPECT_EQ(catalog.LoadInfo(3, &orientation, title, &year, &month, &day), nullptr);
}

TEST_F(SavedCardInfo, SlotThumbnailsAreLandscape140By84)
{
    PackedDib* block = catalog.LoadSlotThumbnail(0);
    ASSERT_NE(block, nullptr);
    CGvDib24 landscape;
    ASSERT_TRUE(landscape.Attach(block, 1));
    EXPECT_EQ(landscape.GetWidth(), 140);
    EXPECT_EQ(landscape.GetHeight(), 84);
    // The corner pixel must come through the enlargement from 120 x 72 to 140 x 84 unchanged.
    EXPECT_EQ(landscape.GetPixel(0, 0), landscapeThumb->GetPixel(0, 0));

    block = catalog.LoadSlotThumbnail(1);  // portrait: turned by 270 degrees
    ASSERT_NE(block, nullptr);
    CGvDib24 portrait;
    ASSERT_TRUE(portrait.Attach(block, 1));
    EXPECT_EQ(portrait.GetWidth(), 140);
    EXPECT_EQ(portrait.GetHeight(), 84);
    // The top row of the 72 x 120 source becomes the left column: its right end (71, 0) lands at
    // (0, 0) and its left end (0, 0) at (0, 83).
    EXPECT_EQ(portrait.GetPixel(0, 0), portraitThumb->GetPixel(71, 0));
    EXPECT_EQ(portrait.GetPixel(0, 83), portraitThumb->GetPixel(0, 0));
}

TEST_F(SavedCardInfo, TitlesAreCutToTheBufferGiven)
{
    // Four bytes hold three characters and the terminator, so "Summer" is cut to "Sum". The buffer
    // size goes in as the last argument.
    char title[4];
    int orientation = 0, year = 0, month = 0, day = 0;
    PackedDib* thumb = catalog.LoadInfo(0, &orientation, title, &year, &month, &day, sizeof title);
    CGvLibBase::Free(thumb);
    EXPECT_STREQ(title, "Sum");
}

}  // namespace
