// The sample templates of the data set: pictures drawn from a few shapes and
// gradients so every row of a card has visible content, in a different file
// type per row, and a thumbnail and preview composed from the same pictures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "tools/temwriter/TemWriter.h"

namespace {

// Generates a whole card template from code: it draws the pictures, hands them with their
// positions and texts to a CTemWriter, and writes the template file. Every picture is made by a
// pixel function run through Fill, and placed by a Layout whose boxes are in card pixels, while
// the pictures themselves are drawn at two or more times that size. When a thumbnail or preview is
// wanted, the same pictures are painted in order onto a card-sized image, which is then scaled
// down. The drawing depends only on the sample's fields, so equal input gives equal pictures.
struct Box {
    int x, y, width, height;
};

// Index 0 and 1 of the photo and clip boxes become separate picture rows; effect texts fill text
// places 0 and 1, plain texts places 2 to 4.
struct Layout {
    Box photo[2];
    Box clip[2];
    Box effectText[2];
    Box plainText[3];
};

constexpr int kFrameMargin = 6;

// Card 440 x 264: two photos side by side with room for a text between them.
constexpr Layout kLandscape = {
    { { 30, 50, 140, 168 }, { 270, 50, 140, 168 } },
    { { 360, 196, 64, 64 }, { 16, 196, 64, 64 } },
    { { 20, 6, 400, 38 }, { 90, 226, 260, 34 } },
    { { 175, 96, 90, 26 }, { 175, 126, 90, 26 }, { 175, 156, 90, 26 } },
};

// Card 264 x 440: the photos at the top, the texts below them.
constexpr Layout kPortrait = {
    { { 16, 60, 110, 132 }, { 138, 60, 110, 132 } },
    { { 184, 362, 64, 64 }, { 16, 362, 64, 64 } },
    { { 12, 8, 240, 44 }, { 12, 204, 240, 40 } },
    { { 24, 252, 216, 28 }, { 24, 286, 216, 28 }, { 24, 320, 216, 28 } },
};

Box Grow(const Box& b, int m) { return Box { b.x - m, b.y - m, b.width + 2 * m, b.height + 2 * m }; }

// Out-of-range channels are clamped, not wrapped, so arithmetic in the callers cannot spill into a
// neighbouring channel. The top byte is set to opaque.
std::uint32_t Rgb(int r, int g, int b)
{
    auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

// Blends per channel, with t = 0 giving a and t = 1 giving b; 200 towards 255 at 0.18 gives 210.
// The alpha of both inputs is dropped, so callers that need alpha must add it afterwards.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t)
{
    auto ch = [&](int shift) {
        const double va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
        return static_cast<int>(std::lround(va + (vb - va) * t));
    };
    return Rgb(ch(16), ch(8), ch(0));
}

// The value the callback returns must suit the image's pixel format: colour for 24 bits, colour
// with alpha for 32, a level from 0 to 255 for a mask.
void Fill(CGvDib& image, const std::function<std::uint32_t(int, int)>& pixel)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.SetPixel(x, y, pixel(x, y));
}

// Palette of a kind: two background colours, an accent and a frame colour.
struct Palette {
    std::uint32_t top, bottom, accent, frame;
};

Palette PaletteOf(int kind, int number)
{
    // Spreads neighbouring numbers over different tints: number 1 gives 37, number 2 gives 74 % 60
    // = 14. Numbers 60 apart get the same palette.
    const int shift = (number * 37) % 60;
    if (kind == 2)
        return Palette { Rgb(250, 236 - shift, 200), Rgb(230, 150, 120 + shift), Rgb(200, 40, 60), Rgb(120, 60, 20) };
    return Palette { Rgb(200, 230 - shift, 255), Rgb(120 + shift, 190, 150), Rgb(255, 210, 40), Rgb(40, 80, 160) };
}

// Background: a vertical gradient with soft diagonal stripes and a border.
std::unique_ptr<CGvDib24> Background(int w, int h, const Palette& p)
{
    auto image = std::make_unique<CGvDib24>();
    image->Create(w, h, 0u);
    Fill(*image, [&](int x, int y) {
        // Dividing by h - 1 lets the last row reach the bottom colour exactly; the height must be
        // greater than 1.
        const std::uint32_t base = Mix(p.top, p.bottom, static_cast<double>(y) / (h - 1));
        const bool border = x < 8 || y < 8 || x >= w - 8 || y >= h - 8;
        if (border)
            return p.frame;
        // Pixels with equal x + y share a stripe, which makes the bands diagonal: sums 0 to 23 are
        // lightened, 24 to 47 are not.
        const bool stripe = ((x + y) / 24) % 2 == 0;
        return stripe ? Mix(base, 0xFFFFFFFFu, 0.18) : base;
    });
    return image;
}

// Photo: sky, sun and two hills, so a crop or a turn is easy to see.
std::unique_ptr<CGvDib24> Photo(int w, int h, int seed)
{
    auto image = std::make_unique<CGvDib24>();
    image->Create(w, h, 0u);
    // The seed moves the sun through three positions, at 25, 35 or 45 percent of the width.
    const double sunX = w * (0.25 + 0.1 * (seed % 3)), sunY = h * 0.25, sunR = std::min(w, h) * 0.12;
    Fill(*image, [&](int x, int y) {
        const double fy = static_cast<double>(y) / h, fx = static_cast<double>(x) / w;
        const double hill1 = 0.62 + 0.10 * std::sin(fx * 6.0 + seed);
        const double hill2 = 0.78 + 0.06 * std::sin(fx * 11.0 + 2 * seed);
        // The nearer hill is tested first so that it covers the farther one. Its edge stays
        // between 0.72 and 0.84 of the height, the other between 0.52 and 0.72, so the farther
        // hill never drops below it.
        if (fy > hill2)
            return Rgb(40, 110 + static_cast<int>(60 * fx), 40);
        if (fy > hill1)
            return Rgb(70, 150, 60 + static_cast<int>(40 * fy));
        if (std::hypot(x - sunX, y - sunY) < sunR)
            return Rgb(255, 220, 60);
        return Mix(Rgb(60, 120, 230), Rgb(200, 230, 255), fy / hill1);
    });
    return image;
}

// Soft mask: an ellipse (kind 1) or a rounded box (kind 2) whose edge fades.
std::unique_ptr<CGvDibMask> SoftMask(int w, int h, int kind)
{
    auto image = std::make_unique<CGvDibMask>();
    image->Create(w, h, 0u);
    const double edge = std::min(w, h) * 0.08;
    Fill(*image, [&](int x, int y) {
        double inside;  // distance into the shape, pixels
        if (kind == 2) {
            const double r = std::min(w, h) * 0.2;
            // dx and dy measure how far the pixel lies outside an inner rectangle inset by the
            // corner radius; both are 0 within it. In a 100 x 100 mask, r is 20 and the fade is 8
            // wide, so the pixel (4, 50) has dx = 16, lies 4 inside and gets level 128.
            const double dx = std::max(0.0, std::max(r - x, x - (w - 1 - r)));
            const double dy = std::max(0.0, std::max(r - y, y - (h - 1 - r)));
            inside = r - std::hypot(dx, dy);
        } else {
            // Scales the ellipse to a unit circle, then turns the remaining radius back into
            // pixels by half the shorter side. On an oblong box that is an approximation of the
            // distance, and it serves every kind except 2.
            const double nx = (x - (w - 1) / 2.0) / (w / 2.0), ny = (y - (h - 1) / 2.0) / (h / 2.0);
            inside = (1.0 - std::hypot(nx, ny)) * std::min(w, h) / 2.0;
        }
        const double a = std::clamp(inside / edge, 0.0, 1.0);
        return static_cast<std::uint32_t>(std::lround(a * 255));
    });
    return image;
}

// Photo frame: an opaque band round the box with a soft inner edge.
std::unique_ptr<CGvDib32> Frame(int w, int h, int band, std::uint32_t colour)
{
    auto image = std::make_unique<CGvDib32>();
    image->Create(w, h, 0u);
    Fill(*image, [&](int x, int y) {
        const int d = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
        if (d >= band + 4)
            return 0u;
        // The fade takes four steps after the solid band: 204, 153, 102 and 51, then 0 from band +
        // 4 on.
        const int alpha = d < band ? 255 : 255 * (band + 4 - d) / 5;
        const std::uint32_t c = ((x / 6 + y / 6) % 2) ? colour : Mix(colour, 0xFFFFFFFFu, 0.35);
        return (static_cast<std::uint32_t>(alpha) << 24) | (c & 0xFFFFFF);
    });
    return image;
}

// Clip: a five-pointed star (first) or a heart (second) with an antialiased edge.
std::unique_ptr<CGvDib32> Clip(int size, int which, std::uint32_t colour)
{
    auto image = std::make_unique<CGvDib32>();
    image->Create(size, size, 0u);
    const double c = (size - 1) / 2.0;
    Fill(*image, [&](int x, int y) {
        double cover = 0;
        for (int s = 0; s < 4; ++s) {  // 2 x 2 samples per pixel
            // Samples sit at a quarter and three quarters of the pixel, then are scaled so the
            // centre is 0 and the edges are about -1 and 1.
            const double px = (x + 0.25 + 0.5 * (s % 2) - c) / c, py = (y + 0.25 + 0.5 * (s / 2) - c) / c;
            bool in;
            if (which == 0) {
                // Adding a quarter turn puts angle 0 at the top, so one tip points upwards. k is
                // the position within one fifth of the circle: at 0 or 1 the radius limit is 0.95,
                // a tip, and at 0.5 it is 0.45, a notch.
                const double r = std::hypot(px, py), a = std::atan2(py, px) + M_PI / 2;
                const double k = std::fmod(std::fabs(a) + 2 * M_PI, 2 * M_PI / 5) / (2 * M_PI / 5);
                in = r < 0.45 + 0.5 * std::fabs(1 - 2 * k);
            } else {
                // The y axis is negated because image rows run downwards and the heart formula
                // expects y upwards. The factor 1.2 shrinks the shape to leave a margin.
                const double hx = px * 1.2, hy = -py * 1.2 + 0.25;
                const double v = hx * hx + hy * hy - 1;
                in = v * v * v - hx * hx * hy * hy * hy < 0;
            }
            cover += in ? 0.25 : 0;
        }
        const auto alpha = static_cast<std::uint32_t>(std::lround(cover * 255));
        // The colour is stored unchanged even where alpha is 0; it is not multiplied by the alpha,
        // which is how Paint expects it.
        return (alpha << 24) | (colour & 0xFFFFFF);
    });
    return image;
}

// Draws `image` stretched over the box of the card picture, weighted by its
// alpha (32 bits) or by `mask` (scaled to the same box) when one is given.
void Paint(CGvDib24& card, CGvDib& image, const Box& box, bool alpha, CGvDib* mask = nullptr)
{
    // The loops are limited to the overlap of box and card, so a box that hangs over the edge is
    // cropped. A box without area never reaches the divisions below.
    for (int y = std::max(0, box.y); y < std::min(card.GetHeight(), box.y + box.height); ++y) {
        for (int x = std::max(0, box.x); x < std::min(card.GetWidth(), box.x + box.width); ++x) {
            // Picks the nearest source pixel without smoothing: for a 700-pixel photo in a
            // 140-wide box, offset 10 reads column 50.
            const int sx = (x - box.x) * image.GetWidth() / box.width;
            const int sy = (y - box.y) * image.GetHeight() / box.height;
            const std::uint32_t src = image.GetPixel(sx, sy);
            double a = alpha ? (src >> 24) / 255.0 : 1.0;
            if (mask != nullptr)
                a *= (mask->GetPixel((x - box.x) * mask->GetWidth() / box.width,
                                     (y - box.y) * mask->GetHeight() / box.height) & 0xFF) / 255.0;
            card.SetPixel(x, y, Mix(card.GetPixel(x, y), src, a));
        }
    }
}

bool WriteScaled(CGvDib24& card, int w, int h, const std::string& path)
{
    CGvDib24 scaled;
    return scaled.CreateScaled(&card, w, h) && scaled.Save(path.c_str(), GV_FILE_BMP);
}

// Colours here have red in the lowest byte, the reverse of the plain text's order, so a value
// cannot be moved between the two setters unchanged.
void SetEffectTextStyle(TextRecord* record, std::uint32_t colour, std::uint32_t edgeColour, int edge, int shape)
{
    record->textColour = colour;    // COLORREF, as the effect text holds it
    record->secondColour = edgeColour;
    record->bold = 1;
    record->edge = edge;
    record->shape = shape;
}

void SetPlainTextStyle(TextRecord* record, std::uint32_t colour, bool shadow)
{
    record->textColour = colour;  // 0x00RRGGBB, as the plain text holds it
    record->secondColour = 0x808080;
    record->edge = shadow ? 1 : 0;
}

}  // namespace

std::string SampleTemplateName(const SampleTemplate& sample)
{
    // Clamping keeps the digits at one and two places: kind 1, number 7, landscape and mark A give
    // S107HA. Numbers above 99 all end up with the name of 99.
    char name[16];
    std::snprintf(name, sizeof name, "S%d%02d%c%c", std::clamp(sample.kind, 0, 9), std::clamp(sample.number, 0, 99),
                  sample.landscape ? 'H' : 'V', sample.mark);
    return name;
}

bool WriteSampleTemplate(const SampleTemplate& sample, const std::string& temFolder, const std::string& sumFolder,
                         const std::string& zomFolder)
{
    const std::string name = SampleTemplateName(sample);
    // Checked before anything is drawn or written, so a rejected name leaves no files behind.
    if (!IsSampleTemplateName(name, sample.landscape))
        return false;
    const Layout& layout = sample.landscape ? kLandscape : kPortrait;
    const int W = sample.landscape ? 440 : 264;
    const int H = sample.landscape ? 264 : 440;
    const Palette palette = PaletteOf(sample.kind, sample.number);
    CTemWriter writer(sample.landscape ? 0 : 1);
    writer.Header().value16 = sample.kind;

    // Pictures at template resolution (twice the card), each row in another file type.
    auto background = Background(2 * W, 2 * H, palette);
    const Box& p1 = layout.photo[0];
    const Box& p2 = layout.photo[1];
    auto photo1 = Photo(p1.width * 5, p1.height * 5, sample.number);  // above 640 x 480: shown halved
    auto photo2 = Photo(p2.width * 2, p2.height * 2, sample.number + 1);
    auto mask1 = SoftMask(p1.width * 2, p1.height * 2, sample.kind);
    auto mask2 = SoftMask(p2.width * 2, p2.height * 2, sample.kind);
    const Box f1 = Grow(p1, kFrameMargin), f2 = Grow(p2, kFrameMargin);
    // The band is 12 pixels at double size, or 6 on the card, which equals the margin added by
    // Grow. The solid part therefore lies outside the photo and only the soft edge overlaps it.
    auto frame1 = Frame(f1.width * 2, f1.height * 2, 2 * kFrameMargin, palette.frame);
    auto frame2 = Frame(f2.width * 2, f2.height * 2, 2 * kFrameMargin, palette.accent);
    // Only the width is used, because clips are drawn square; the layout's clip boxes must stay
    // square or the shape is stretched.
    auto clip1 = Clip(2 * layout.clip[0].width, 0, palette.accent);
    auto clip2 = Clip(2 * layout.clip[1].width, 1, 0xFFE03050u);

    const int backgroundType = sample.kind == 2 ? GV_FILE_JPEG : GV_FILE_CBMP;
    // Positions and sizes are in card pixels, whatever the picture's own resolution. Row 0 is the
    // background, rows 1 to 3 and 4 to 6 are photo, mask and frame, and 7 and 8 are clips. The
    // chain stops at the first row that fails.
    const bool ok = writer.SetPicture(0, background.get(), backgroundType, 0, 0, W, H) &&
                    writer.SetPicture(1, photo1.get(), GV_FILE_JPEG, p1.x, p1.y, p1.width, p1.height) &&
                    writer.SetPicture(2, mask1.get(), GV_FILE_RUNL, p1.x, p1.y, p1.width, p1.height) &&
                    writer.SetPicture(3, frame1.get(), GV_FILE_CBMPMASK, f1.x, f1.y, f1.width, f1.height) &&
                    writer.SetPicture(4, photo2.get(), kTemFileBmpr, p2.x, p2.y, p2.width, p2.height) &&
                    writer.SetPicture(5, mask2.get(), GV_FILE_BMP, p2.x, p2.y, p2.width, p2.height) &&
                    writer.SetPicture(6, frame2.get(), GV_FILE_JPGMASK, f2.x, f2.y, f2.width, f2.height) &&
                    writer.SetPicture(7, clip1.get(), GV_FILE_BMP, layout.clip[0].x, layout.clip[0].y,
                                      layout.clip[0].width, layout.clip[0].height) &&
                    writer.SetPicture(8, clip2.get(), GV_FILE_CBMPMASK, layout.clip[1].x, layout.clip[1].y,
                                      layout.clip[1].width, layout.clip[1].height);
    if (!ok)
        return false;

    // Both text sets: two effect texts and three plain texts each.
    static const char* const kTexts[2][5] = {
        { "Happy Birthday!", "Best wishes", "With love,", "from all of us", "2025" },
        { "Season's Greetings", "Thank you", "Dear friend,", "see you soon", "Cheers" },
    };
    for (int set = 0; set < 2; ++set) {
        const BYTE setA = set == 0 ? 1 : 0;
        for (int k = 0; k < 2; ++k) {
            const Box& b = layout.effectText[k];
            TextRecord* t = writer.SetText(setA, k, kTexts[set][k], b.x, b.y, b.width, b.height);
            // Read as COLORREF, 0x0000C0 is a red and 0x803000 a blue. The edge value varies by
            // set: 1 and 2 in the first, 2 and 3 in the second. Only the first landscape text gets
            // shape 5.
            SetEffectTextStyle(t, k == 0 ? 0x0000C0u : 0x803000u, 0xFFFFFFu, 1 + (k + set) % 3,
                               k == 0 && sample.landscape ? 5 : 0);
        }
        for (int k = 0; k < 3; ++k) {
            const Box& b = layout.plainText[k];
            TextRecord* t = writer.SetText(setA, 2 + k, kTexts[set][2 + k], b.x, b.y, b.width, b.height);
            SetPlainTextStyle(t, k == 1 ? 0x204080u : 0x202020u, k == 0);
        }
    }
    // The template is written before the thumbnail and preview, so a failure in those returns
    // false but leaves this file in place. Folder and name are joined directly, so the folder must
    // end with its separator.
    if (!writer.Write(temFolder + name + ".Tem"))
        return false;

    if (sumFolder.empty() && zomFolder.empty())
        return true;
    // Thumbnail and preview: the pictures composed as the card shows them.
    CGvDib24 card;
    card.CreateScaled(background.get(), W, H);
    // Order decides what covers what: each frame goes over its photo's rim, and the clips land on
    // top. The texts are not drawn here.
    Paint(card, *photo1, p1, false, mask1.get());
    Paint(card, *frame1, f1, true);
    Paint(card, *photo2, p2, false, mask2.get());
    Paint(card, *frame2, f2, true);
    Paint(card, *clip1, layout.clip[0], true);
    Paint(card, *clip2, layout.clip[1], true);
    // Both sizes keep the card's 5:3 shape, 440 x 264 to 120 x 72 and 300 x 180, so nothing is
    // distorted.
    const int tw = sample.landscape ? 120 : 72, th = sample.landscape ? 72 : 120;
    const int zw = sample.landscape ? 300 : 180, zh = sample.landscape ? 180 : 300;
    // An empty folder skips its file and counts as success; if the first write fails, the second
    // is not tried.
    return (sumFolder.empty() || WriteScaled(card, tw, th, sumFolder + name + ".Sum")) &&
           (zomFolder.empty() || WriteScaled(card, zw, zh, zomFolder + name + ".Zom"));
}
