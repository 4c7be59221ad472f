// User clips: clip files written as 32-bit BMPs, thumbnails over the
// checkerboard, and the editor surface with its alpha-only tools, whole-clip
// changes, undo and saving.
#include "tests/phototools/PhotoToolTestSupport.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "document/PhotoTrimTool.h"
#include "document/UserClipCanvas.h"

namespace {

using namespace phototest;

// Tests clip files and the editor that cuts parts out of them by changing alpha. The fixture
// writes small two-coloured clips to a scratch folder. The thumbnailer tests turn a picture into a
// clip file and a clip file into a thumbnail, while the editor tests open a clip, send mouse
// clicks or whole-clip commands, and compare the clip's pixels, the canvas and the saved file.
// Transparent places are recognised by the checkerboard showing through, which Board() computes
// for any window position. Saved files are also read as raw bytes, so that their bit depth and
// alpha are checked apart from the image classes.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kGrey = 0xFFC8C8C8u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A file that cannot be opened gives an empty vector, which BitsPerPixel turns into 0.
std::vector<unsigned char> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int BitsPerPixel(const std::vector<unsigned char>& bmp)
{
    // A BMP starts with a 14-byte file header and a 40-byte info header, 54 bytes together; the
    // bit count is the little-endian pair at offsets 28 and 29. A shorter file gives 0, which no
    // test expects.
    return bmp.size() < 54 ? 0 : bmp[28] | bmp[29] << 8;
}

// The checkerboard's colour at (x, y).
std::uint32_t Board(int x, int y)
{
    // Integer division numbers the squares: (10, 0) gives 1 + 0, odd, so white, and (25, 40) gives
    // 2 + 4, even, so grey.
    return (x / 10 + y / 10) % 2 == 0 ? kGrey : kWhite;
}

bool AnyTempLeft(const fs::path& folder)
{
    // Looks only at the folder's own entries, not inside subfolders, so it finds a temporary file
    // left beside the clip.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp")
            return true;
    return false;
}

class UserClip : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        host.CreateEx(0, 0, "host", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr);
        folder = Scratch(TestName());
    }

    // A clip: left half `left`, right half `right`.
    std::string WriteClip(const char* name, int w, int h, std::uint32_t left, std::uint32_t right)
    {
        CGvDib32 clip;
        clip.Create(w, h, 0u);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                clip.SetPixel(x, y, x < w / 2 ? left : right);
        const std::string path = (folder / name).string();
        EXPECT_TRUE(clip.Save(path.c_str(), GV_FILE_BMP));
        return path;
    }

    static std::unique_ptr<CGvDib32> Load(const std::string& path)
    {
        auto clip = std::make_unique<CGvDib32>();
        // A failed load is reported but still returns an object, so callers can use the result
        // without a null check.
        EXPECT_TRUE(clip->Load(path.c_str()));
        return clip;
    }

    static std::unique_ptr<CGvDib24> Thumbnail(CUserClipThumbnailer& maker, const std::string& path)
    {
        PackedDib* block = maker.MakeThumbnail(path.c_str());
        // A clip that cannot be read gives no block; callers assert on the pointer before they
        // read pixels.
        if (!block)
            return nullptr;
        auto image = std::make_unique<CGvDib24>();
        EXPECT_TRUE(image->Attach(block, 0));
        return image;
    }

    void Click(CUserClipCanvas& editor, int x, int y)
    {
        // Sends the press and release straight to the layer tools in window coordinates, so the
        // caller has to allow for the clip's offset and scale. The editor must already have its
        // window.
        CGvLayerTools& mouse = editor.GetWindow()->Tools();
        mouse.OnMouseMessage(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        mouse.OnMouseMessage(WM_LBUTTONUP, 0, x, y);
    }

    CWnd host;
    fs::path folder;
};

TEST_F(UserClip, SaveClipWritesA32BitBmpOpaqueWhereThePictureHadNoAlpha)
{
    CUserClipThumbnailer maker;
    std::unique_ptr<CGvDib24> photo(Photo(30, 20, 4)), other(Photo(10, 10, 1));
    PackedDib* picture = photo->Detach();
    PackedDib* second = other->Detach();
    // Counted after both Detach calls, so the two blocks are included and the total must be two
    // lower once SaveClip has taken them.
    const int blocks = CGvLibBase::GetBlockCount();
    const fs::path path = folder / "uc20240102030405.clp";
    ASSERT_TRUE(maker.SaveClip(picture, path.c_str()));
    const std::vector<unsigned char> bmp = FileBytes(path);
    ASSERT_EQ(bmp.size(), 54u + 30u * 20u * 4u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(BitsPerPixel(bmp), 32);
    // Each pixel is stored as blue, green, red, alpha, so the first alpha byte is at 54 + 3 and
    // the next ones follow every four bytes.
    for (std::size_t i = 54 + 3; i < bmp.size(); i += 4)
        ASSERT_EQ(bmp[i], 0xFF) << i;
    EXPECT_EQ(Load(path.string())->GetPixel(7, 5), PhotoPixel(7, 5, 4));
    EXPECT_FALSE(AnyTempLeft(folder));

    // The block passes to the call even when the save fails.
    EXPECT_FALSE(maker.SaveClip(second, (folder / "no-such-folder" / "x.clp").c_str()));
    EXPECT_FALSE(maker.SaveClip(nullptr, path.c_str()));
    EXPECT_EQ(CGvLibBase::GetBlockCount(), blocks - 2);
}

TEST_F(UserClip, ThumbnailsFitTheClipOverTheCheckerboard)
{
    CUserClipThumbnailer maker;
    EXPECT_EQ(maker.MakeThumbnail((folder / "missing.clp").c_str()), nullptr);

    // Wide: opaque red left, transparent right; centred vertically (rows 20-59).
    std::unique_ptr<CGvDib24> wide = Thumbnail(maker, WriteClip("wide.clp", 160, 80, kRed, 0x00FF0000u));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->GetWidth(), kClipThumbnailSize);
    EXPECT_EQ(wide->GetHeight(), kClipThumbnailSize);
    // The points lie on both sides of the edges: row 19 is still checkerboard and row 20 is clip,
    // and (39, 59) is the last red pixel of the 80 x 40 picture. At (60, 30) the clip holds red
    // with alpha 0, so red there would mean that alpha was ignored.
    const struct {
        int x, y;
        std::uint32_t colour;
    } cases[] = { { 0, 0, kGrey }, { 10, 0, kWhite }, { 5, 19, Board(5, 19) }, { 5, 20, kRed }, { 39, 59, kRed },
                  { 60, 30, Board(60, 30) }, { 5, 60, Board(5, 60) }, { 10, 70, Board(10, 70) } };
    for (const auto& c : cases)
        EXPECT_EQ(wide->GetPixel(c.x, c.y), c.colour) << c.x << "," << c.y;

    // Tall: centred horizontally (columns 20-59); half transparent blends.
    std::unique_ptr<CGvDib24> tall = Thumbnail(maker, WriteClip("tall.clp", 40, 80, 0x80000000u, kBlue));
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->GetPixel(19, 40), Board(19, 40));
    EXPECT_EQ(tall->GetPixel(59, 40), kBlue);
    // (25, 40) lies on a grey square. Black adds nothing, so 200 * 127 / 255 = 99 remains in each
    // channel.
    const std::uint32_t half = tall->GetPixel(25, 40);  // black at alpha 128 over grey
    EXPECT_EQ(half & 0xFF, (0xC8u * 127) / 255);
}

TEST_F(UserClip, EditorFitsTheClipAndPaintsOnlyAlpha)
{
    CUserClipCanvas editor;
    // The path is a temporary string that lives until the end of this statement, long enough for
    // the call.
    ASSERT_TRUE(editor.Create(&host, 22, 122, WriteClip("e.clp", 200, 100, kRed, kBlue).c_str()));
    CGvLayerCanvas& canvas = editor.GetWindow()->canvas;
    ExpectLayer(canvas.layers[0], 0, 0, 200, 200);
    // The clip fills the width of 200 at its own size, and the 100 rows left over are split into
    // 50 above and 50 below.
    ExpectLayer(canvas.layers[1], 0, 50, 200, 100);
    EXPECT_EQ(canvas.layers[1].type, GV_LAYER_DIB32);
    EXPECT_TRUE(canvas.layers[0].locked && canvas.layers[1].locked);
    EXPECT_EQ(canvas.GetEditedLayer(), 1);
    CGvLayerTools& tools = editor.GetWindow()->Tools();
    EXPECT_EQ(tools.GetTool(), GV_TOOL_PAINT);
    EXPECT_EQ(tools.GetSelectedLayer(), 1);
    EXPECT_FALSE(tools.IsFrameShown());
    EXPECT_EQ(editor.GetTolerance(), 0);
    // The cutting tools depend on this brush: it writes alpha only, and the alpha in its colour is
    // 0, so a click makes pixels transparent and keeps their red, green and blue.
    const CGvBrush& brush = editor.GetClip()->GetBrush();
    EXPECT_EQ(brush.GetMode(), GV_BRUSH_ALPHA);
    EXPECT_EQ(brush.GetColour(), 0u);
    EXPECT_EQ(brush.GetLinkAlpha(), 0);
    EXPECT_EQ(brush.GetAlpha(), 255);
    EXPECT_FALSE(editor.IsModified());
    editor.UseReplaceColourTool();
    EXPECT_EQ(tools.GetTool(), GV_TOOL_REPLACE);
    editor.SetTolerance(12);
    EXPECT_EQ(editor.GetTolerance(), 12);
}

TEST_F(UserClip, FillCutsOutTheClickedAreaAndUndoPutsItBack)
{
    CUserClipCanvas editor;
    // 100 x 50 shown at twice its size: window (40, 80) is clip pixel (20, 15).
    const std::string path = WriteClip("f.clp", 100, 50, kRed, kBlue);
    ASSERT_TRUE(editor.Create(&host, 0, 0, path.c_str()));
    CGvDib32* clip = editor.GetClip();
    // The tool set by Create fills the connected area, so one click clears the red half as far as
    // (0, 0) and stops at the blue.
    Click(editor, 40, 80);
    EXPECT_EQ(clip->GetPixel(20, 15), kRed & 0x00FFFFFFu);  // colour kept, alpha 0
    EXPECT_EQ(clip->GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(clip->GetPixel(60, 15), kBlue);
    CGvLayerCanvas& canvas = editor.GetWindow()->canvas;
    EXPECT_EQ(canvas.GetPixel(40, 80), Board(40, 80));
    editor.Undo();
    EXPECT_EQ(clip->GetPixel(20, 15), kRed);
    EXPECT_EQ(editor.GetWindow()->canvas.GetPixel(40, 80), kRed);
    // A second Undo reverses the first. The cut has to be back before Save, because the file is
    // checked for it below.
    editor.Undo();  // redo
    EXPECT_EQ(clip->GetPixel(20, 15) >> 24, 0u);

    ASSERT_TRUE(editor.Save());
    EXPECT_FALSE(editor.IsModified());
    std::unique_ptr<CGvDib32> saved = Load(path);
    EXPECT_EQ(BitsPerPixel(FileBytes(path)), 32);
    EXPECT_EQ(saved->GetWidth(), 100);
    EXPECT_EQ(saved->GetPixel(20, 15), kRed & 0x00FFFFFFu);
    EXPECT_EQ(saved->GetPixel(60, 15), kBlue);
    EXPECT_FALSE(AnyTempLeft(folder));
}

TEST_F(UserClip, ReplaceColourCutsOutEveryPixelOfTheClickedColour)
{
    // Red columns 0-9 and 30-39 with blue between: not connected.
    CGvDib32 clip;
    // Blue separates two red stripes, so a connected fill from one could not reach the other.
    clip.Create(40, 20, kBlue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) {
            clip.SetPixel(x, y, kRed);
            clip.SetPixel(30 + x, y, kRed);
        }
    const std::string path = (folder / "r.clp").string();
    ASSERT_TRUE(clip.Save(path.c_str(), GV_FILE_BMP));
    CUserClipCanvas editor;
    ASSERT_TRUE(editor.Create(&host, 0, 0, path.c_str()));  // shown 5 times as large
    // Must come before the click, since the editor opens with the fill tool, which would clear
    // only the first stripe.
    editor.UseReplaceColourTool();
    Click(editor, 2, 50 + 2);  // clip pixel (0, 0)
    CGvDib32* shown = editor.GetClip();
    // The click was in the stripe of columns 0-9; column 35 belongs to the other one.
    EXPECT_EQ(shown->GetPixel(35, 7) >> 24, 0u);
    EXPECT_EQ(shown->GetPixel(9, 19) >> 24, 0u);
    EXPECT_EQ(shown->GetPixel(20, 7), kBlue);
}

TEST_F(UserClip, InvertingTwiceGivesTheClipBackAndMakeOpaqueHidesTheCheckerboard)
{
    CUserClipCanvas editor;
    ASSERT_TRUE(editor.Create(&host, 0, 0, WriteClip("i.clp", 200, 100, 0x40FF0000u, 0x000000FFu).c_str()));
    CGvDib32* clip = editor.GetClip();
    editor.InvertTransparency();
    // The new alpha is 255 minus the old, so 0x40 becomes 0xBF and 0 becomes 255. The colour is
    // kept even under alpha 0, which is why inverting again can restore the clip exactly.
    EXPECT_EQ(clip->GetPixel(10, 10), 0xBFFF0000u);
    EXPECT_EQ(clip->GetPixel(150, 10), kBlue);
    EXPECT_TRUE(editor.IsModified());
    editor.InvertTransparency();
    EXPECT_EQ(clip->GetPixel(10, 10), 0x40FF0000u);
    EXPECT_EQ(clip->GetPixel(150, 10), 0x000000FFu);

    CGvLayerCanvas& canvas = editor.GetWindow()->canvas;
    EXPECT_EQ(canvas.GetPixel(150, 60), Board(150, 60));
    editor.MakeOpaque();
    // The clip covers window rows 50-149. Steps of 7 fall at changing places within the 10-pixel
    // squares, so grey and white squares are both sampled.
    for (int y = 50; y < 150; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ(canvas.GetPixel(x, y), x < 100 ? kRed : kBlue) << x << "," << y;
    // One undoable change.
    editor.Undo();
    // A single Undo brings back the old alpha of the whole clip, not just of one area.
    EXPECT_EQ(clip->GetPixel(150, 10), 0x000000FFu);
    EXPECT_EQ(canvas.GetPixel(150, 60), Board(150, 60));
}

TEST_F(UserClip, AMissingClipGivesAnEmptyEditorThatSavesNothing)
{
    CUserClipCanvas editor;
    EXPECT_FALSE(editor.Create(&host, 0, 0, (folder / "missing.clp").c_str()));
    // Unlike the photo-frame tool, the editor keeps its window when Create fails and shows the
    // bare checkerboard. GetClip() is null then, so the calls below must cope without a clip.
    ASSERT_TRUE(editor.GetWindow());
    EXPECT_EQ(editor.GetClip(), nullptr);
    EXPECT_EQ(editor.GetWindow()->canvas.GetPixel(0, 0), kGrey);
    editor.MakeOpaque();
    editor.InvertTransparency();
    editor.Undo();
    EXPECT_FALSE(editor.Save());
    EXPECT_FALSE(fs::exists(folder / "missing.clp"));
}

TEST_F(UserClip, Clip24BitSavesWith32BitsAndAFailedSaveLeavesNoTrace)
{
    CGvDib24 photo;
    photo.Create(20, 10, kRed);
    const std::string path = (folder / "p.clp").string();
    ASSERT_TRUE(photo.Save(path.c_str(), GV_FILE_BMP));
    ASSERT_EQ(BitsPerPixel(FileBytes(path)), 24);
    CUserClipCanvas editor;
    ASSERT_TRUE(editor.Create(&host, 0, 0, path.c_str()));
    ASSERT_TRUE(editor.Save());
    const std::vector<unsigned char> bmp = FileBytes(path);
    ASSERT_EQ(BitsPerPixel(bmp), 32);
    // The 24-bit source has no alpha, so the editor must supply 255 throughout or the saved clip
    // would come out transparent.
    for (std::size_t i = 54 + 3; i < bmp.size(); i += 4)
        ASSERT_EQ(bmp[i], 0xFF) << i;

    // The clip's name now belongs to a folder that cannot be replaced by a file.
    fs::remove(path);
    // The inner folder keeps this one from being empty, so it cannot simply be deleted to make
    // room for the file.
    fs::create_directories(fs::path(path) / "inside");
    EXPECT_FALSE(editor.Save());
    EXPECT_TRUE(fs::is_directory(fs::path(path) / "inside"));
    // The save fails with the clip still loaded in the editor, so anything written on the way has
    // to be removed again.
    EXPECT_FALSE(AnyTempLeft(folder));
}

}  // namespace
