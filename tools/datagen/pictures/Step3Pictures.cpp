// The step-3 decoration-frame page ("step3_1") and the sample decoration
// frames: for each, a ".dfs" thumbnail (90 x 54, 24 bits) and its bodies for
// landscape ("h") and portrait ("v") cards as 32-bit BMP files whose alpha
// fades from an opaque border to a clear middle. One frame has only its
// landscape body, and its name is in capitals, as copied discs often are.
#include <QPainterPath>
#include <cmath>
#include <cstdint>
#include <vector>

#include "screens/editor/Step3Layout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/ScreenArt.h"

namespace {

using namespace step3_layout;

// The text and the wells are laid on the face before the buttons, so the strips stay on top. The
// wells are empty places for thumbnails and stand 2 pixels inside their cells.
QImage DrawFramePage()
{
    const std::vector<PictureCut> cuts = Cuts();
    QImage image = screen_art::PictureFor(cuts);
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("Decoration frame"), kPicture);
    screen_art::Caption(p, QRect(20, 44, 240, 60),
                        QStringLiteral("Click a frame to choose it, then Apply.\nA double click applies it at once."), 12);
    for (int i = 0; i < kCellCount; ++i)
        screen_art::Well(p, picture_art::ToQRect(CellRect(i)).adjusted(2, 2, -2, -2), QColor(0xE2, 0xE6, 0xEC));
    screen_art::Caption(p, QRect(90, 374, 170, 24), QStringLiteral("put it on the card"), 11);
    screen_art::Caption(p, QRect(116, 423, 150, 25), QStringLiteral("take the frame off"), 11);
    screen_art::DrawButtons(p, kButtons);
    return image;
}

// One sample frame: the file name without its "h" or "v" ending and extension, the colours and
// motif FrameBody draws with, and whether a portrait body is made.
struct FrameStyle {
    const char* base;
    QColor outer, inner, motif;
    int shape;          // 0 hearts, 1 stars, 2 circles, 3 diamonds
    bool portrait;      // a "v" body exists too
};

// The array has static lifetime, and the registration below depends on that: its lambdas keep
// references to these entries.
const FrameStyle kFrames[] = {
    { "df01_rose", QColor(0xC8, 0x28, 0x50), QColor(0xF4, 0x9C, 0xB4), QColor(0xFF, 0xFF, 0xFF), 0, true },
    { "df02_sky", QColor(0x1E, 0x5A, 0xB4), QColor(0x9C, 0xCC, 0xF4), QColor(0xFF, 0xE0, 0x40), 1, true },
    { "df03_leaf", QColor(0x2E, 0x74, 0x2A), QColor(0xA4, 0xD8, 0x7C), QColor(0xF8, 0xF0, 0xC0), 2, true },
    { "df04_gold", QColor(0x8C, 0x64, 0x14), QColor(0xF0, 0xD0, 0x70), QColor(0xFF, 0xF8, 0xE0), 3, true },
    { "df05_dots", QColor(0x30, 0x30, 0x38), QColor(0x80, 0x80, 0x90), QColor(0xF0, 0x60, 0x30), 2, true },
    { "df06_ribbon", QColor(0x64, 0x2C, 0x8C), QColor(0xC8, 0x9C, 0xE8), QColor(0xFF, 0xFF, 0xFF), 3, true },
    { "df07_sea", QColor(0x10, 0x70, 0x78), QColor(0x80, 0xD8, 0xD0), QColor(0xFF, 0xFF, 0xFF), 1, true },
    { "df08_night", QColor(0x14, 0x18, 0x3C), QColor(0x50, 0x58, 0x90), QColor(0xFF, 0xF0, 0x90), 1, true },
    { "DF09_WIDE", QColor(0xB4, 0x50, 0x14), QColor(0xF4, 0xB0, 0x78), QColor(0xFF, 0xFF, 0xFF), 0, false },
};

// Returns a closed outline around `c`, with `r` as the measure of its size. The heart and the
// diamond reach a full `r` below the centre, the circle 0.8 of it. A shape number other than 0, 1
// or 2 gives the diamond.
QPainterPath Motif(int shape, QPointF c, double r)
{
    QPainterPath path;
    switch (shape) {
    case 0:  // heart
        // The heart starts at its lower tip, runs up one side to the notch at half of `r` above
        // the centre and comes back down the other side to the tip.
        path.moveTo(c.x(), c.y() + r);
        path.cubicTo(c.x() - 2 * r, c.y() - 0.2 * r, c.x() - 0.8 * r, c.y() - 1.4 * r, c.x(), c.y() - 0.5 * r);
        path.cubicTo(c.x() + 0.8 * r, c.y() - 1.4 * r, c.x() + 2 * r, c.y() - 0.2 * r, c.x(), c.y() + r);
        break;
    case 1:  // star
        // Ten points 36 degrees apart, starting straight up; the odd ones lie at 0.45 of the
        // radius and form the inner corners. The first point has to open the path with moveTo, or
        // a line would lead in from the origin.
        for (int k = 0; k < 10; ++k) {
            const double a = -M_PI / 2 + k * M_PI / 5, rr = k % 2 ? r * 0.45 : r;
            const QPointF q(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
            k ? path.lineTo(q) : path.moveTo(q);
        }
        path.closeSubpath();
        break;
    case 2: path.addEllipse(c, r * 0.8, r * 0.8); break;
    default:
        path.moveTo(c.x(), c.y() - r), path.lineTo(c.x() + r * 0.7, c.y()), path.lineTo(c.x(), c.y() + r),
            path.lineTo(c.x() - r * 0.7, c.y());
        path.closeSubpath();
        break;
    }
    return path;
}

// The body: an opaque band whose inner edge fades to clear over 10 pixels,
// shaded from the outer colour to the inner one, with motifs along it.
QImage FrameBody(const FrameStyle& style, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    const int band = 24, fade = 10;
    for (int y = 0; y < height; ++y) {
        // The pixels are written directly before a painter is opened on the image. They cover the
        // whole area, so it needs no fill beforehand.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The distance to the nearest edge, 0 on the outermost pixels, so the band is equally
            // wide on all four sides.
            const int d = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            // Opaque up to a distance of 13, then falling: 14 still gives 255, 19 gives 127, 23
            // gives 25, and from 24 on the pixel is clear.
            const int alpha = d < band - fade ? 255 : d < band ? 255 * (band - d) / fade : 0;
            // The colour runs over the whole band and not just the fade: a distance of 12 gives
            // 0.5, half way between outer and inner. The limit of 1 holds the inner colour beyond
            // the band.
            const double t = std::min(1.0, d / double(band));
            const QColor c = QColor::fromRgbF(style.outer.redF() + (style.inner.redF() - style.outer.redF()) * t,
                                              style.outer.greenF() + (style.inner.greenF() - style.outer.greenF()) * t,
                                              style.outer.blueF() + (style.inner.blueF() - style.outer.blueF()) * t);
            row[x] = qRgba(c.red(), c.green(), c.blue(), alpha);
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(style.motif);
    const double step = 34;
    // The motifs stand 34 apart, starting at 17. The centres at 9 and `height` - 10 are equally
    // far from their edges, because the last row is `height` - 1.
    for (double x = step / 2; x < width; x += step) {
        p.drawPath(Motif(style.shape, QPointF(x, 9), 6));
        p.drawPath(Motif(style.shape, QPointF(x, height - 10), 6));
    }
    // The columns start at 51 and stop 34 before the lower end, because the rows above have
    // already placed motifs near the corners.
    for (double y = step / 2 + step; y < height - step; y += step) {
        p.drawPath(Motif(style.shape, QPointF(9, y), 6));
        p.drawPath(Motif(style.shape, QPointF(width - 10, y), 6));
    }
    // Larger motifs in the corners reach over the band into the card.
    p.setBrush(style.outer);
    // A centre 26 from both edges with a radius of 14 reaches about 40 into the card, past the
    // band of 24. These are painted last, over the small motifs they meet.
    for (const QPointF c : { QPointF(26, 26), QPointF(width - 27, 26), QPointF(26, height - 27), QPointF(width - 27, height - 27) })
        p.drawPath(Motif(style.shape, c, 14));
    return image;
}

// 32-bit BMP with the alpha kept: B, G, R, A rows, bottom-up.
std::vector<std::uint8_t> EncodeBmp32(const QImage& input)
{
    // The rows are read as QRgb below, which holds just for a 32-bit format, so other input is
    // converted first. It also gives plain colours that aren't premultiplied by alpha.
    const QImage image = input.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    // Four bytes per pixel make a row a multiple of four already, so no padding is counted. 100 by
    // 50 pixels give 20000 bytes and a file of 20054.
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(w) * 4 * static_cast<std::uint32_t>(h);
    std::vector<std::uint8_t> out(54 + pixelBytes, 0);
    auto put = [&](size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    put(2, static_cast<std::uint32_t>(out.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(w), 4);
    put(22, static_cast<std::uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 32, 2);
    put(34, pixelBytes, 4);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The top row of the image goes to the end of the file, as the positive height in the
        // header calls for.
        std::uint8_t* row = out.data() + 54 + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            // Taking the parts out by value gives the order B, G, R, A on any machine; copying the
            // row whole would depend on its byte order.
            row[4 * x] = static_cast<std::uint8_t>(qBlue(in[x]));
            row[4 * x + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
            row[4 * x + 2] = static_cast<std::uint8_t>(qRed(in[x]));
            row[4 * x + 3] = static_cast<std::uint8_t>(qAlpha(in[x]));
        }
    }
    return out;
}

// The landscape body over a pale card, scaled to the thumbnail.
QImage FrameThumbnail(const FrameStyle& style)
{
    QImage card(kLandscapeBody.cx, kLandscapeBody.cy, QImage::Format_RGB32);
    card.fill(QColor(0xF6, 0xF6, 0xF2));
    QPainter p(&card);
    // The body is blended by its alpha, so the card's colour shows through the clear middle and
    // the fading edge.
    p.drawImage(0, 0, FrameBody(style, kLandscapeBody.cx, kLandscapeBody.cy));
    p.end();
    // The aspect ratio is ignored so that the result has exactly the thumbnail's size, even if the
    // body has other proportions.
    return card.scaled(kThumbnailSize.cx, kThumbnailSize.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

TESSERA_DATA_SET(Step3Pictures)
{
    const std::vector<PictureCut> cuts = Cuts();
    set.AddCuts(cuts);
    set.AddPicture(DataFolder::Screen, kPicture, [] { return DrawFramePage(); });
    for (const FrameStyle& style : kFrames) {
        const std::string base = style.base;
        // The frame without a portrait body also gets the extension in capitals, which gives
        // "DF09_WIDE.DFS". Its body still takes the small "h" and kBodyExtension.
        const std::string thumbExtension = style.portrait ? kThumbnailExtension : ".DFS";
        // The reference is to an element of kFrames and not to a copy made by the loop, so it
        // stays valid after the loop ends.
        set.AddFile(DataRoot::Data, "DesignFrame/Sum/" + base + thumbExtension,
                    [&style] { return picture_art::EncodeBmp24(FrameThumbnail(style)); });
        set.AddFile(DataRoot::Cdrom, "DesignFrame/Body/" + base + "h" + kBodyExtension,
                    [&style] { return EncodeBmp32(FrameBody(style, kLandscapeBody.cx, kLandscapeBody.cy)); });
        // The portrait body is drawn anew with width and height swapped rather than turned, so its
        // band is as wide as the landscape one and its motifs stand upright.
        if (style.portrait)
            set.AddFile(DataRoot::Cdrom, "DesignFrame/Body/" + base + "v" + kBodyExtension,
                        [&style] { return EncodeBmp32(FrameBody(style, kLandscapeBody.cy, kLandscapeBody.cx)); });
    }
}
