// The renderer's fast paths (the effect copy taking the text's drawn glyphs,
// one shared anti-aliasing, the right-angle fit going straight to its last
// step, the row loops of the box filter, the anti-aliasing scan and the
// outline composite) against the plain paths as first written: the same
// fitted sizes, extents, coverages and pixels on a table of texts, faces,
// boxes, angles, effects and shapes, and after edits in every order.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "textfx/TextCompositing.h"
#include "textfx/TextEffectRenderer.h"
#include "TextfxTestSupport.h"

namespace {

// Bytes of charset 128 written as escapes, so the literal does not depend on the encoding of the
// source. The newline gives the layout two lines, one double-byte and one ASCII.
const char kJapanese[] = "\x83\x4a\x81\x5b\x83\x68\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\nHappy Birthday 2024";

// Make turns on at most one of these per renderer; kNone falls to the default branch there and
// leaves the renderer without an effect.
enum Effect { kNone, kOutline, kSoftShadow, kRelief, kDropShadow };
enum Shape { kStraight, kTrapezoid, kArch, kArc, kCircle };

// One row of a test table. Rows are filled by position, so a new field must not go between the
// existing ones unless each row is changed too. The size comes last because it has a default: a
// row that stops at `bold` gets 160.
struct Case {
    const char* face;
    int charset;
    const char* text;
    int boxWidth;  // 0: natural size at `size`
    // Make reads this for a positive boxWidth and ignores it otherwise.
    int boxHeight;
    // In tenths of a degree: the right-angle cases use 900 and 2700.
    int rotation;
    int vertical;
    Effect effect;
    int effectSoft;  // soft width of the effect (for the soft shadow: its spread is this + 1)
    // The outline takes this as its first offset and minus half of it, cut toward zero, as its
    // second: 5 gives 5 and -2, -3 gives -3 and 1. Relief and drop shadow use it for both
    // directions.
    int offset;      // outline, relief and drop shadow offset
    int textSoft;
    Shape shape;
    bool smoothing;
    // Not used by Make: CompareRoutes hands it to Collect, which sets the mode before the layout.
    bool quality;
    bool bold;
    int size { 160 };
};

// What one route produced for one state of a renderer. The bitmaps are copied out as plain bytes,
// so an outcome outlives its renderer and can be compared after the other route has run.
struct Outcome {
    SIZE extent {};
    POINT origin {};
    SIZE fontSize {};
    int pointSize { 0 };
    std::vector<std::uint8_t> mainCoverage;
    // Stays empty when the renderer has no effect block, or when that block has no coverage.
    std::vector<std::uint8_t> effectCoverage;
    // The whole buffer with margin and row padding, so a write outside the text's area shows up as
    // a difference too.
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> rgba;
};

// Selects the route for the length of a scope. The switch is static and acts on all blocks, so
// declare the guard before the renderer or block it is meant for: that object is then destroyed
// first, while its route still holds. Guards must not be nested, because the destructor goes back
// to the fast route and not to the previous choice.
struct Route {
    explicit Route(bool plain) { CTextBlock::SetPlainRoute(plain); }
    ~Route()
    {
        CTextBlock::SetPlainRoute(false);
        // Collect sets the quality mode and leaves it set. Clearing it here keeps a quality case
        // from changing the cases after it, and is one reason the fast runs use a guard as well.
        CTextEffectRenderer::SetQualityMode(false);
    }
};

// Copies a bitmap row by row, taking Width bytes of each row. Padding up to the stride is left
// out, so its contents cannot make two equal coverages differ.
std::vector<std::uint8_t> Bytes(const CByteBitmap* b)
{
    // A block without coverage gives a null pointer; it becomes an empty vector, which
    // CompareRoutes can test for.
    if (!b)
        return {};
    std::vector<std::uint8_t> out;
    for (int r = 0; r < b->Height(); ++r)
        out.insert(out.end(), b->Row(r), b->Row(r) + b->Width());
    return out;
}

// A background with some pattern, so blends that read the pixel show.
std::vector<std::uint8_t> Background(int w, int h, int bytesPerPixel, BITMAPINFOHEADER& header)
{
    // Clearing the whole header first leaves the compression field at 0, which means uncompressed,
    // and no values from an earlier call when the same header is filled again.
    header = BITMAPINFOHEADER {};
    header.biSize = 40;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bytesPerPixel * 8);
    // Rows of a device-independent bitmap are padded to a multiple of four bytes. At 5 pixels of 3
    // bytes that is 120 bits: (120 + 31) / 32 = 4 words, so 16 bytes for 15 bytes of pixels.
    int stride = (w * bytesPerPixel * 8 + 31) / 32 * 4;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * h);
    // The product alone would repeat after 256 bytes; the shifted index changes the pattern each
    // 128 bytes. Byte 1 becomes 37, while byte 129 becomes 165 ^ 1 = 164. Being computed from the
    // index alone, the background is the same for both routes.
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 7));
    return bits;
}

// Builds a renderer from a table row: base settings first, then rotation, shape, effect and bold,
// and the box last. Both routes go through here, so they get the same calls in the same order.
std::unique_ptr<CTextEffectRenderer> Make(const Case& c)
{
    TextEffectSettings s = SettingsWithFace(c.face, c.charset, c.size);
    s.layout.smoothing = c.smoothing ? 1 : 0;
    s.layout.vertical = static_cast<std::uint8_t>(c.vertical);
    s.text.colour = RGB(200, 30, 30);
    s.text.softWidth = static_cast<std::uint8_t>(c.textSoft);
    s.text.softLevel = 6;
    auto r = std::make_unique<CTextEffectRenderer>(s, c.text);
    r->SetRotation(c.rotation);
    switch (c.shape) {
    case kTrapezoid: r->SetTrapezoid(true); break;
    case kArch: r->SetArch(true); break;
    case kArc: r->SetArc(true); break;
    case kCircle: r->SetCircle(true); break;
    default: break;
    }
    switch (c.effect) {
    case kOutline: {
        TextOutlineParams p { RGB(255, 255, 255), static_cast<std::int8_t>(c.offset), static_cast<std::int8_t>(-c.offset / 2), 0,
            static_cast<std::uint8_t>(c.effectSoft), 6 };
        r->SetOutlineParams(p);
        r->SetOutline(true);
        break;
    }
    case kSoftShadow: {
        // The spread is one more than the soft width, so a row with effectSoft 0 still asks for a
        // shadow with a spread of 1.
        TextSoftShadowParams p { RGB(0, 0, 255), static_cast<std::uint8_t>(c.effectSoft + 1), 20, static_cast<std::uint8_t>(c.effectSoft) };
        r->SetSoftShadowParams(p);
        r->SetSoftShadow(true);
        break;
    }
    case kRelief: {
        TextReliefParams p { static_cast<std::int8_t>(c.offset), static_cast<std::int8_t>(c.offset), 20, static_cast<std::uint8_t>(c.effectSoft), 6 };
        r->SetReliefParams(p);
        r->SetRelief(true);
        break;
    }
    case kDropShadow: {
        TextDropShadowParams p { RGB(0, 0, 0), RGB(180, 180, 180), static_cast<std::int8_t>(c.offset), static_cast<std::int8_t>(c.offset), 0 };
        r->SetDropShadowParams(p);
        r->SetDropShadow(true);
        break;
    }
    default: break;
    }
    if (c.bold)
        r->SetBold(1);
    if (c.boxWidth > 0) {
        // Starts from the font settings the main block holds now, because SetFont takes the
        // complete structure: building a fresh one would drop the face, the charset and whatever
        // was set before this point.
        TextFontSettings f = r->MainBlock()->Settings().font;
        // The size is left at 0 here and the box decides it; Collect reads back the resulting size
        // for the comparison.
        f.size = 0;
        f.fitToBox = 1;
        f.boxWidth = c.boxWidth;
        f.boxHeight = c.boxHeight;
        r->SetFont(f);
    }
    return r;
}

// Lays the text out in the given mode, then records its sizes, its coverages and two renderings.
// It can be called again on the same renderer after an edit, as the edit tests do.
Outcome Collect(CTextEffectRenderer& r, bool quality)
{
    CTextEffectRenderer::SetQualityMode(quality);
    // Must come before the reads below, so that they describe a layout made under the mode just
    // set.
    r.Relayout();
    Outcome o;
    o.extent = r.GetExtent();
    o.origin = r.GetOrigin();
    o.fontSize = r.MainBlock()->FontSize();
    o.pointSize = r.MainBlock()->Settings().font.size;
    o.mainCoverage = Bytes(r.MainBlock()->Coverage());
    if (r.EffectBlock())
        o.effectCoverage = Bytes(r.EffectBlock()->Coverage());
    // Six spare pixels in each direction leave background around the text. The lower limit of 1
    // keeps the buffer valid for any extent.
    int w = std::max<LONG>(1, o.extent.cx + 6), h = std::max<LONG>(1, o.extent.cy + 6);
    BITMAPINFOHEADER header;
    o.rgb = Background(w, h, 3, header);
    r.RenderClipped(&header, o.rgb.data(), 3, 2, 0, 0, o.extent.cx, o.extent.cy);
    // Refills the same header for 32 bits. Each Background call has to stand directly before its
    // rendering, since the header describes the buffer made last.
    o.rgba = Background(w, h, 4, header);
    // The rectangle has exactly the size of the extent and starts one pixel in, which leaves one
    // background pixel before it and five after it in each direction.
    r.RenderInRect(&header, o.rgba.data(), RECT { 1, 1, 1 + o.extent.cx, 1 + o.extent.cy });
    return o;
}

// Uses EXPECT throughout, so one run reports all the fields that differ for a case. That helps to
// tell a wrong fit, where the sizes differ, from a wrong blend, where only pixels do.
void ExpectSame(const Outcome& fast, const Outcome& plain, const std::string& name)
{
    EXPECT_EQ(fast.extent.cx, plain.extent.cx) << name;
    EXPECT_EQ(fast.extent.cy, plain.extent.cy) << name;
    EXPECT_EQ(fast.origin.x, plain.origin.x) << name;
    EXPECT_EQ(fast.origin.y, plain.origin.y) << name;
    EXPECT_EQ(fast.fontSize.cx, plain.fontSize.cx) << name;
    EXPECT_EQ(fast.fontSize.cy, plain.fontSize.cy) << name;
    EXPECT_EQ(fast.pointSize, plain.pointSize) << name;
    // Compared as a bool and not with EXPECT_EQ, so that a failure prints the case name and not
    // the contents of the vectors.
    EXPECT_TRUE(fast.mainCoverage == plain.mainCoverage) << name;
    EXPECT_TRUE(fast.effectCoverage == plain.effectCoverage) << name;
    EXPECT_TRUE(fast.rgb == plain.rgb) << name;
    EXPECT_TRUE(fast.rgba == plain.rgba) << name;
}

// Draws the case with a new renderer on each route. The two scopes end the first guard and its
// renderer before the second guard sets the switch.
void CompareRoutes(const Case& c, const std::string& name)
{
    Outcome plain, fast;
    {
        Route route(true);
        auto r = Make(c);
        plain = Collect(*r, c.quality);
    }
    {
        Route route(false);
        auto r = Make(c);
        fast = Collect(*r, c.quality);
    }
    // Two routes that both drew nothing would compare as equal, so the plain one must have
    // produced coverage.
    EXPECT_FALSE(plain.mainCoverage.empty()) << name;
    ExpectSame(fast, plain, name);
}

const char kMincho[] = "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9";

}  // namespace

TEST(FastRoute, RendersWhatThePlainRouteRenders)
{
    // The first two rows differ in the quality flag alone. Rows with a 0, 0 box are drawn at size
    // 160 without fitting.
    const Case cases[] = {
        // face, charset, text, box, rotation, vertical, effect, effect soft, offset, text soft, shape, smoothing, quality, bold
        { kMincho, 128, kJapanese, 400, 100, 0, 0, kOutline, 3, 0, 0, kStraight, true, false, false },
        { kMincho, 128, kJapanese, 400, 100, 0, 0, kOutline, 3, 0, 0, kStraight, true, true, false },
        { kMincho, 128, kJapanese, 151, 67, 0, 1, kOutline, 0, 5, 1, kStraight, true, false, true },
        { "Liberation Sans", 0, "Happy Birthday\nto you", 400, 100, 0, 0, kOutline, 2, -3, 0, kStraight, false, false, false },
        { "Liberation Sans", 0, "Happy Birthday\nto you", 0, 0, 0, 0, kOutline, 3, 0, 2, kStraight, true, false, false },
        { "DejaVu Serif", 0, "Ag", 37, 19, 0, 0, kOutline, 1, 2, 0, kStraight, true, false, true },
        { "DejaVu Serif", 0, "Wave\nAVA", 230, 90, 300, 0, kOutline, 3, 0, 0, kStraight, true, false, false },
        { "Liberation Sans", 0, "Soft shadow", 300, 80, 0, 0, kSoftShadow, 3, 0, 0, kStraight, true, false, false },
        { kMincho, 128, kJapanese, 0, 0, 0, 0, kSoftShadow, 0, 0, 1, kStraight, true, true, false },
        { "Liberation Sans", 0, "Relief", 250, 90, 0, 0, kRelief, 3, 3, 0, kStraight, true, false, false },
        { "Liberation Serif", 0, "Relief\nlines", 0, 0, 0, 1, kRelief, 1, 2, 0, kStraight, false, false, false },
        { "Liberation Sans", 0, "Drop", 200, 80, 0, 0, kDropShadow, 0, 6, 0, kStraight, true, false, false },
        { "Liberation Sans", 0, "Plain", 180, 60, 0, 0, kNone, 0, 0, 2, kStraight, true, false, false },
        { "Liberation Sans", 0, "Trapezoid", 260, 90, 0, 0, kOutline, 2, 0, 0, kTrapezoid, true, false, false },
        { "Liberation Sans", 0, "Arch\nwaist", 260, 120, 0, 0, kSoftShadow, 2, 0, 0, kArch, true, false, false },
        { "Liberation Sans", 0, "Arc of text", 300, 140, 0, 0, kOutline, 3, 0, 0, kArc, true, false, false },
        { "Liberation Sans", 0, "Round and round", 240, 240, 0, 0, kRelief, 1, 2, 0, kCircle, true, false, false },
        { "DejaVu Sans", 0, "Arc", 0, 0, 0, 0, kOutline, 2, 1, 0, kArc, true, false, false },
        { "DejaVu Sans", 0, "Turned", 0, 0, 1350, 0, kOutline, 2, 1, 0, kStraight, true, false, false },
    };
    // Names count from 0: "case 6" is the seventh row, the text turned by 300.
    int i = 0;
    for (const Case& c : cases)
        CompareRoutes(c, "case " + std::to_string(i++));
}

// A text fitted into a box takes over the drawing another text made for the
// same inputs: a new renderer, and one edited back to a state already drawn.
TEST(FastRoute, AKeptFitGivesWhatThePlainRouteGives)
{
    const Case cases[] = {
        { kMincho, 128, kJapanese, 380, 90, 0, 0, kOutline, 3, 0, 0, kStraight, true, false, false },
        { "Liberation Sans", 0, "Kept\nfit", 210, 70, 0, 0, kSoftShadow, 2, 0, 0, kStraight, true, false, false },
        { "Liberation Sans", 0, "Kept arc", 260, 130, 0, 0, kRelief, 1, 2, 0, kArc, true, false, false },
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string name = "kept case " + std::to_string(i++);
        CompareRoutes(c, name + " first");
        // The renderers of the first comparison are gone by now, so this one can gain only from
        // drawings kept outside them.
        CompareRoutes(c, name + " again");
        Outcome plain, fast;
        for (bool usePlain : { true, false }) {
            Route route(usePlain);
            Case other = c;
            // A slightly wider box, 393 instead of 380 in the first row, makes the renderer fit
            // and draw another state before it returns to the one under test.
            other.boxWidth += 13;
            auto r = Make(other);
            // Called for its layout and drawing; the outcome is dropped because the wider box is
            // just the state to come back from.
            Collect(*r, false);
            r->SetBoxSize(SIZE { c.boxWidth, c.boxHeight });
            (usePlain ? plain : fast) = Collect(*r, false);
        }
        ExpectSame(fast, plain, name + " edited back");
    }
}

// At the right angles the plain fit measures all of its steps; the fast one
// must settle on the same font width. Near them the search converges either way.
TEST(FastRoute, RightAngleFitsSettleOnTheSameSize)
{
    // The rows at 899 and 2701 repeat the first row's text and box a tenth of a degree away from a
    // right angle, where the fit has to search.
    const Case cases[] = {
        { "Liberation Sans", 0, "AB", 600, 40, 900, 0, kNone, 0, 0, 0, kStraight, true, false, false },
        { kMincho, 128, kJapanese, 120, 300, 2700, 0, kOutline, 3, 0, 0, kStraight, true, false, false },
        { "DejaVu Serif", 0, "Up\nthe side", 90, 200, 900, 1, kNone, 0, 0, 0, kStraight, true, false, true },
        { "Liberation Sans", 0, "Down", 40, 300, 2700, 1, kSoftShadow, 1, 0, 0, kStraight, false, false, false },
        { "Liberation Sans", 0, "AB", 600, 40, 899, 0, kNone, 0, 0, 0, kStraight, true, false, false },
        { "Liberation Sans", 0, "AB", 600, 40, 2701, 0, kNone, 0, 0, 0, kStraight, true, false, false },
    };
    int i = 0;
    for (const Case& c : cases)
        CompareRoutes(c, "right angle case " + std::to_string(i++));
}

// Edits between renderings, in several orders: every edit that changes what
// the text draws must reach both blocks, whichever route drew them.
TEST(FastRoute, EditsBetweenRenderingsGiveWhatThePlainRouteGives)
{
    using Edit = std::function<void(CTextEffectRenderer&)>;
    // Wraps a change to the font settings as an edit. The settings are read when the edit runs,
    // not when the table is built, so it builds on whatever the earlier edits left.
    auto fontEdit = [](auto change) {
        return [change](CTextEffectRenderer& r) {
            TextFontSettings f = r.MainBlock()->Settings().font;
            change(f);
            r.SetFont(f);
        };
    };
    const std::vector<Edit> edits = {
        [](CTextEffectRenderer& r) { r.SetBold(1); },
        [](CTextEffectRenderer& r) { r.SetItalic(1); },
        fontEdit([](TextFontSettings& f) { std::strcpy(f.faceName, "DejaVu Serif"); f.charSet = 0; f.fitToBox = 1; f.size = 0; f.boxWidth = 300; f.boxHeight = 90; }),
        fontEdit([](TextFontSettings& f) { f.fitToBox = 1; f.size = 0; f.boxWidth = 170; f.boxHeight = 120; }),
        [](CTextEffectRenderer& r) { r.SetRotation(450); },
        [](CTextEffectRenderer& r) { r.SetRotation(0); },
        [](CTextEffectRenderer& r) { r.SetText("New\ntext"); },
        [](CTextEffectRenderer& r) { r.SetCharSpacing(800); },
        [](CTextEffectRenderer& r) { r.SetLineSpacing(-1500); },
        [](CTextEffectRenderer& r) { r.SetAlignment(1); },
        [](CTextEffectRenderer& r) { r.SetVertical(1); },
        [](CTextEffectRenderer& r) { r.SetSmoothing(0); },
        [](CTextEffectRenderer& r) { r.SetBoxSize(SIZE { 260, 110 }); },
        [](CTextEffectRenderer& r) {
            TextOutlineParams p { RGB(0, 255, 0), 4, 4, 0, 2, 6 };
            r.SetOutlineParams(p);
            r.SetOutline(true);
        },
        [](CTextEffectRenderer& r) {
            TextTrapezoidParams p { { 0, 0, 2500, 2500 }, { 0, 0, 0, 0 }, 1 };
            r.SetTrapezoidParams(p);
            r.SetTrapezoid(true);
        },
        [](CTextEffectRenderer& r) {
            TextArchParams p { { 2500, 2500 }, { 0, 0 }, 1, 1 };
            r.SetArchParams(p);
            r.SetBoxSize(SIZE { 240, 100 });
        },
        [](CTextEffectRenderer& r) {
            TextColourParams c { RGB(10, 20, 30), 0, 2, 6 };
            r.SetTextColour(c);
        },
        [](CTextEffectRenderer& r) { r.FreeBitmaps(); },
    };
    const Case start { kMincho, 128, kJapanese, 400, 100, 0, 0, kOutline, 3, 0, 0, kStraight, true, false, false };
    // Forward, backward and interleaved orders.
    std::vector<std::vector<std::size_t>> orders(3);
    for (std::size_t i = 0; i < edits.size(); ++i) {
        orders[0].push_back(i);
        orders[1].push_back(edits.size() - 1 - i);
        // Steps of 7 visit each of the 18 edits once, because 7 and 18 share no factor: 0, 7, 14,
        // 3, 10, 17, 6 and so on. With a number of edits divisible by 7 this order would repeat a
        // few and miss the rest.
        orders[2].push_back((i * 7) % edits.size());
    }
    for (std::size_t o = 0; o < orders.size(); ++o) {
        std::vector<Outcome> plain, fast;
        for (bool usePlain : { true, false }) {
            Route route(usePlain);
            // One renderer lives through the whole order, so the edits add up and a stale block
            // would carry over into later steps.
            auto r = Make(start);
            std::vector<Outcome>& out = usePlain ? plain : fast;
            // The state before the first edit is step 0, so step k in a failure message is the
            // state after k edits. In order 2, step 2 follows edits 0 and 7.
            out.push_back(Collect(*r, false));
            for (std::size_t e : orders[o]) {
                edits[e](*r);
                out.push_back(Collect(*r, false));
            }
        }
        // An assertion that stops the test, since the loop below indexes both vectors by the
        // length of one.
        ASSERT_EQ(plain.size(), fast.size());
        for (std::size_t k = 0; k < plain.size(); ++k)
            ExpectSame(fast[k], plain[k], "order " + std::to_string(o) + " step " + std::to_string(k));
    }
}

// The box filter on its own, at radii from 0 to beyond the multiplication's
// range, over odd sizes.
TEST(FastRoute, BoxFilterMatchesThePlainFilter)
{
    TextEffectSettings s = SettingsWithFace("Liberation Sans", 0, 200);
    // Needed just to call SoftenCoverage on; its own text is never rasterised here.
    CTextBlock block(&s, "x");
    for (int w : { 1, 3, 17, 64 })
        for (int h : { 1, 5, 33 }) {
            auto in = CByteBitmap::Create(w, h);
            for (int r = 0; r < h; ++r)
                for (int x = 0; x < w; ++x)
                    in->Row(r)[x] = static_cast<std::uint8_t>(((x * 31 + r * 17) % 7 == 0) ? 255 : (x * r * 13) & 0xFF);
            for (int radius : { 0, 1, 3, 16, 40, 255, 300 })
                for (int level : { 0, 6, -4 }) {
                    // Indexed by the route flag: results[1] is plain, results[0] is fast.
                    std::vector<std::uint8_t> results[2];
                    for (bool plain : { true, false }) {
                        Route route(plain);
                        // The softened bitmap is a temporary that lives until the end of this
                        // statement, so its bytes are copied out within it.
                        results[plain] = Bytes(block.SoftenCoverage(*in, radius, level).get());
                    }
                    EXPECT_TRUE(results[0] == results[1]) << w << "x" << h << " radius " << radius << " level " << level;
                }
        }
}

// Resampling (with its gap filling) on its own: stretched and shrunk, odd
// sizes, sparse and dense ink.
TEST(FastRoute, ResampleMatchesThePlainResample)
{
    for (int sw : { 1, 2, 9, 40, 131 })
        for (int sh : { 1, 3, 25 })
            for (int density : { 3, 60, 97 }) {
                auto source = CByteBitmap::Create(sw, sh);
                for (int r = 0; r < sh; ++r)
                    for (int x = 0; x < sw; ++x)
                        source->Row(r)[x] = ((x * 7 + r * 13 + x * r) % 100) < density ? 255 : 0;
                // The added constants keep the targets at least one pixel in size when a source
                // side of 1 is halved. The last pair, 17 by 64, ignores the source's proportions.
                for (auto [dw, dh] : { std::pair { 1, 1 }, std::pair { sw * 2 + 1, sh * 3 + 2 }, std::pair { sw / 2 + 1, sh / 2 + 1 }, std::pair { 17, 64 } }) {
                    auto fast = CByteBitmap::Create(dw, dh);
                    auto plain = CByteBitmap::Create(dw, dh);
                    CTextBlock::Resample(*fast, *source);
                    // The plain version is called by its own name, so no route guard is needed in
                    // this test.
                    CTextBlock::ResamplePlain(*plain, *source);
                    EXPECT_TRUE(Bytes(fast.get()) == Bytes(plain.get())) << sw << "x" << sh << " to " << dw << "x" << dh;
                }
            }
}

// The blend by weight without division against its formula, over every pair
// of channel values and every weight.
TEST(FastRoute, BlendByWeightMatchesTheFormula)
{
    for (int t = 0; t <= 255; ++t)
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                // The channels carry different pairs, (a, b), (b, a) and (255 - a, b / 2), so a
                // mix-up between channels shows as well as a wrong blend.
                TextRgb p { static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(255 - a) };
                TextRgb q { static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b / 2) };
                TextRgb fast = MixRgbByWeight(p, q, t), plain = MixRgb(p, q, t);
                // Stops at the first mismatch: the loops cover more than 16 million combinations,
                // and one fault could otherwise report a great many of them.
                ASSERT_TRUE(fast.b == plain.b && fast.g == plain.g && fast.r == plain.r) << a << " " << b << " " << t;
            }
}

// Drawing keeps ink (255) and clears everything else, eight pixels a step or one.
TEST(FastRoute, GlyphThresholdMatchesThePlainOne)
{
    TextEffectSettings s = SettingsWithFace("Liberation Sans", 0, 0);
    s.layout.smoothing = 0;
    std::vector<std::uint8_t> results[2];
    for (int plain = 0; plain < 2; ++plain) {
        Route route(plain != 0);
        for (int w : { 5, 37, 90 }) {
            CTextBlock block(&s, "Wg\nAy");
            // Gives boxes of 5 by 5, 37 by 21 and 90 by 48.
            block.SetBox(w, w / 2 + 3);
            block.Rasterise();
            std::vector<std::uint8_t> b = Bytes(block.Coverage());
            // Joins the coverages of the three boxes, so one comparison at the end covers them
            // all.
            results[plain].insert(results[plain].end(), b.begin(), b.end());
        }
    }
    EXPECT_TRUE(results[0] == results[1]);
}

// A bitmap made from a block another bitmap of its size gave back starts empty,
// as a new one does.
TEST(FastRoute, KeptBlocksStartEmpty)
{
    // Later rounds start with blocks already given back by the earlier ones.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<CByteBitmap>> used;
        // All ten are held at once, so they occupy ten separate blocks, and clear() then gives
        // them back together before a new one is made.
        for (int i = 0; i < 10; ++i) {
            used.push_back(CByteBitmap::Create(37, 11));
            // Fills the padding too, with a value other than 0, so anything left over from the old
            // contents can be seen.
            std::memset(used.back()->Bits(), 0xAB, static_cast<std::size_t>(used.back()->Stride()) * 11);
        }
        used.clear();
        for (int i = 0; i < 10; ++i) {
            auto fresh = CByteBitmap::Create(37, 11);
            // Checks up to the stride and not just the width, since the padding must be empty as
            // well.
            for (int r = 0; r < fresh->Height(); ++r)
                for (int x = 0; x < fresh->Stride(); ++x)
                    ASSERT_EQ(fresh->Row(r)[x], 0) << round << " " << i;
        }
    }
}
