// Sample pictures of step 2 and the photo dialogs: "step2_1" (the container,
// its tabs and the photo page), stand-in faces and titles for the sub-pages
// that bring no pictures of their own, the crop, colour-effects and
// photo-frame dialogs, and a library of twenty photo frames (a ".pfs"
// thumbnail, a ".pfm" mask and a ".pfr" frame each; one frame has no mask
// and one no frame picture, as an installation may have).
#include <QPainterPath>
#include <cmath>
#include <cstdio>

#include "screens/step2/PhotoEffectsLayout.h"
#include "screens/step2/PhotoFrameLayout.h"
#include "screens/step2/PhotoTrimLayout.h"
#include "screens/step2/Step2Layout.h"
#include "tools/datagen/DataSetRegistry.h"
#include "tools/datagen/pictures/ScreenArt.h"

namespace {

using picture_art::ToQRect;
using screen_art::Caption;
using screen_art::Well;

const QColor kTabShade { 0xD4, 0xDE, 0xEA };

// Buttons are painted in array order, so where two strips overlap the later one shows. Each
// button's own flags are passed on, unlike in DrawEffectDialog, which gives its buttons one fixed
// flag.
void DrawStrips(QPainter& p, std::span<const ScreenButton> buttons)
{
    for (const ScreenButton& b : buttons)
        picture_art::DrawButtonStrip(p, b.strip, b.flags, QString::fromUtf8(b.label));
}

// Shifts a rectangle from the sub-page's own coordinates to those of the whole step-2 picture; the
// size stays as it is. InPage(20, 8, 210, 18) lies 20 right of and 8 below kSubPageAt, so the
// captions and rules follow if that point moves.
QRect InPage(int x, int y, int w, int h)
{
    return QRect(step2_layout::kSubPageAt.x + x, step2_layout::kSubPageAt.y + y, w, h);
}

// ---- step 2 ----

QImage DrawStep2()
{
    using namespace step2_layout;
    QImage image = screen_art::PictureFor(Cuts());
    QPainter p(&image);
    // No heading band: the tabs stand at the top and the editor shows the step's title.
    const QRect face = ToQRect(kContainerFace);
    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    shade.setColorAt(0, QColor(0xFA, 0xFB, 0xFD));
    shade.setColorAt(1, QColor(0xDC, 0xE2, 0xEA));
    // The layers go from back to front: container face, tab band, page face, captions and rules,
    // and the strips last. Filling a face later would wipe out what was drawn on it.
    p.fillRect(face, shade);
    p.setPen(screen_art::kAccent.darker(160));
    // With a one-pixel pen, drawRect covers one column and one row more than the rectangle's size,
    // so the outline is shrunk by one to keep its right and bottom sides inside the face.
    p.drawRect(face.adjusted(0, 0, -1, -1));
    p.fillRect(QRect(10, 14, 260, 64), kTabShade);
    p.setPen(screen_art::kMuted);
    p.setFont(picture_art::LabelFont(9));
    p.drawText(QRect(4, 484, 270, 14), Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(kPicture));
    // The photo page's face: the page's own captions beside its buttons.
    const QRect page = ToQRect(kPhotoFace);
    p.fillRect(page, QColor(0xF6, 0xF8, 0xFB));
    p.setPen(QColor(0xA8, 0xB4, 0xC4));
    p.drawRect(page.adjusted(0, 0, -1, -1));
    Caption(p, InPage(20, 8, 210, 18), QStringLiteral("Which photo?"), 12, true);
    const struct {
        int y;
        const char* text;
    } captions[] = { { 87, "Crop the photo" }, { 122, "Colour effects" }, { 157, "Turn a quarter" },
                     { 275, "Photo frame" },   { 324, "Restore both photos" }, { 359, "Delete the photo" } };
    // The y values are page coordinates and each row is 21 high. The rules below must fall between
    // rows: "Turn a quarter" ends at 178, the rule stands at 190 and the next heading starts at
    // 200.
    for (const auto& c : captions)
        Caption(p, InPage(72, c.y, 170, 21), QString::fromUtf8(c.text), 12);
    Caption(p, InPage(29, 200, 200, 20), QStringLiteral("Order of the photos:"), 12, true);
    Caption(p, InPage(68, 226, 56, 21), QStringLiteral("in front"), 11);
    Caption(p, InPage(166, 226, 70, 21), QStringLiteral("behind"), 11);
    p.setPen(QColor(0xC0, 0xC8, 0xD4));
    // The height of 1 has no effect, as just the top corners are used. QRect's right edge is left
    // + width - 1, so a rule runs from page x 16 to 233, which is 218 pixels.
    for (int y : { 80, 190, 262, 310 })
        p.drawLine(InPage(16, y, 218, 1).topLeft(), InPage(16, y, 218, 1).topRight());
    DrawStrips(p, kTabs);
    DrawStrips(p, kPhotoButtons);
    return image;
}

// `page` indexes kSubPageName and kSubPagePicture without a range check, so it must be a valid
// page number. ZStep2PagePictures passes kTextPage up to kPageCount - 1.
QImage DrawSubPageFace(int page)
{
    using namespace step2_layout;
    // The image reaches from the origin to the face's right and bottom edges, so the cut
    // registered with kSubPageFace as its rectangle fits inside it.
    QImage image(kSubPageFace.right, kSubPageFace.bottom, QImage::Format_RGB32);
    QPainter p(&image);
    screen_art::DrawFace(p, kSubPageFace, QString::fromUtf8(kSubPageName[page]), kSubPagePicture[page]);
    return image;
}

QImage DrawSubPageTitle(int page)
{
    using namespace step2_layout;
    // The size must agree with the 470 by 60 title cut that ZStep2PagePictures registers for this
    // picture. The text box spans x 16 to 456 and so leaves a margin on both sides.
    QImage image(470, 60, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient shade(0, 0, 0, 60);
    shade.setColorAt(0, QColor(0x3A, 0x6C, 0xAA));
    shade.setColorAt(1, QColor(0x1E, 0x44, 0x7A));
    // A new QImage has uninitialised pixels, so the gradient has to cover the whole rectangle
    // before the text is drawn.
    p.fillRect(image.rect(), shade);
    p.setPen(Qt::white);
    picture_art::DrawFittedText(p, QRect(16, 0, 440, 60),
                                QStringLiteral("2  Edit the card: %1").arg(QString::fromUtf8(kSubPageName[page])), 24, 10,
                                Qt::AlignLeft | Qt::AlignVCenter, true);
    return image;
}

// ---- the crop dialog ----

QImage DrawTrimDialog()
{
    using namespace photo_trim_layout;
    QImage image = screen_art::PictureFor(Cuts());
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("Crop the photo"), kPicture);
    // The well marks the 240 by 240 place at kToolAt with a dark ground. The captions start at x
    // 300 and are positioned on their own, so they don't follow if kToolAt changes.
    Well(p, QRect(kToolAt.x, kToolAt.y, 240, 240), QColor(0x50, 0x58, 0x64));
    Caption(p, QRect(300, 114, 150, 44), QStringLiteral("Drag the frame over the part to keep."), 11);
    Caption(p, QRect(300, 208, 150, 44), QStringLiteral("Put the frame back where it was."), 11);
    DrawStrips(p, kButtons);
    return image;
}

// ---- the colour-effects dialog ----

void DrawSampleFace(QPainter& p, const QRect& face, const QString& label, bool latched, int inset)
{
    p.fillRect(face, latched ? QColor(0xB8, 0xBC, 0xC4) : QColor(0xE4, 0xEA, 0xF2));
    p.setPen(latched ? QColor(0x60, 0x64, 0x70) : QColor(0x50, 0x60, 0x78));
    p.drawRect(face.adjusted(0, 0, -1, -1));
    // The sample covers the middle; the label shows on its rim.
    const QRect hole = face.adjusted(inset, inset, -inset, -inset);
    p.fillRect(hole, QColor(0x30, 0x34, 0x3C));
    p.setPen(Qt::white);
    picture_art::DrawFittedText(p, hole, label, 12, 7, Qt::AlignCenter, true, true);
    // The three-pixel pen is centred on its line, so the rectangle is moved in by one to keep the
    // highlight within the face. For a face 100 wide it covers columns 0 to 2 and 97 to 99.
    if (latched) {
        p.setPen(QPen(QColor(0xF4, 0xC4, 0x4C), 3));
        p.drawRect(face.adjusted(1, 1, -2, -2));
    }
}

QImage DrawEffectDialog()
{
    using namespace photo_effects_layout;
    QImage image = screen_art::PictureFor(Cuts());
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("Colour effects"), kPicture);
    Well(p, QRect(kPreviewAt.x, kPreviewAt.y, 160, 160), QColor(0x50, 0x58, 0x64));
    screen_art::Group(p, QRect(24, 262, 320, 226), QStringLiteral("Tints (colour photos only)"));
    screen_art::Group(p, QRect(356, 274, 320, 122), QStringLiteral("Tone"));
    screen_art::Group(p, QRect(356, 412, 320, 126), QStringLiteral("Colour"));
    screen_art::Group(p, QRect(338, 50, 352, 210), QStringLiteral("Adjust"));
    const struct {
        QRect box;
        const char* text;
    } captions[] = { { QRect(399, 93, 150, 36), "Even out the tones" }, { QRect(399, 178, 150, 36), "Warmer colours" },
                     { QRect(440, 208, 150, 36), "Cooler colours" },    { QRect(440, 63, 150, 36), "Sharper" },
                     { QRect(440, 123, 150, 36), "Softer" } };
    // The caption's side follows from its box: those starting at x 399 are aligned left and those
    // at 440 right. A new box must start on the proper side of 420 to get the alignment it needs.
    for (const auto& c : captions)
        Caption(p, c.box, QString::fromUtf8(c.text), 12, false,
                (c.box.left() < 420 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    for (const ValuedButton& b : kButtons)
        picture_art::DrawButtonStrip(p, b.strip, BTN_FLAG_STANDARD, QString::fromUtf8(b.label));
    for (const SampleButton& s : kSamples) {
        // A sample in single mode has one face in its strip; the other modes have two side by
        // side, normal on the left and latched on the right.
        const int faces = s.mode == kModeSingle ? 1 : 2;
        // Integer division makes both faces equally wide: a strip of 160 gives two of 80. With an
        // odd width the last column stays unpainted.
        const int w = (s.strip.right - s.strip.left) / faces;
        // The horizontal offset sampleAt.x serves as the rim on all four sides, so the sample is
        // taken to sit equally far from each edge of its face.
        for (int f = 0; f < faces; ++f)
            DrawSampleFace(p, QRect(s.strip.left + f * w, s.strip.top, w, s.strip.bottom - s.strip.top),
                           QString::fromUtf8(s.label), f == 1, s.sampleAt.x);
    }
    return image;
}

// ---- the photo-frame dialog and the frames ----

QImage DrawFrameDialog()
{
    using namespace photo_frame_layout;
    QImage image = screen_art::PictureFor(Cuts());
    QPainter p(&image);
    screen_art::DrawFace(p, kFace, QStringLiteral("Photo frame"), kPicture);
    Well(p, QRect(kToolAt.x, kToolAt.y, 240, 240), QColor(0x50, 0x58, 0x64));
    Well(p, ToQRect(kCellArea), QColor(0xF4, 0xF6, 0xF9));
    // Shrinking a cell by 2 on each side leaves a visible gap between its well and the cell's
    // edge.
    for (int i = 0; i < kCellsPerPage; ++i)
        Well(p, ToQRect(CellRect(i)).adjusted(2, 2, -2, -2), Qt::white);
    Caption(p, QRect(400, 394, 100, 20), QStringLiteral("take it off"), 11);
    Caption(p, QRect(534, 394, 100, 20), QStringLiteral("cancel"), 11);
    Caption(p, QRect(60, 336, 240, 20), QStringLiteral("Double-click a frame to try it on."), 11);
    DrawStrips(p, kButtons);
    return image;
}

constexpr int kFrameCount = 20;
constexpr int kFrameWidth = 240;
constexpr int kFrameHeight = 180;
constexpr int kWithoutMask = 18;   // "pf19" has a thumbnail and a frame picture only
constexpr int kWithoutFrame = 19;  // "pf20" has a thumbnail and a mask only

// Turns the zero-based index into a one-based name: 0 gives "pf01" and 18 gives "pf19". The
// thumbnail, mask and frame picture of one frame share this name and differ in folder and
// extension.
std::string FrameName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "pf%02d", i + 1);
    return name;
}

// Ten shapes in two colours, fitted into `r`.
QPainterPath FrameShape(int i, const QRectF& r)
{
    QPainterPath path;
    const QPointF c = r.center();
    const double rx = r.width() / 2, ry = r.height() / 2;
    // Builds a regular polygon, or a star when `inner` is above 0. A star has twice as many
    // points, and the odd ones are pulled in to `inner` times the radius. polygon(5, 0.5, -M_PI /
    // 2) gives ten points: the first straight up, as y grows downwards, the next 36 degrees on at
    // half the radius.
    auto polygon = [&](int corners, double inner, double turn) {
        QPolygonF points;
        const int n = inner > 0 ? corners * 2 : corners;
        for (int k = 0; k < n; ++k) {
            const double a = turn + 2 * M_PI * k / n;
            const double f = (inner > 0 && k % 2) ? inner : 1.0;
            // The two radii are applied separately, so the shape stretches with the rectangle: a
            // width of 216 and a height of 156 give 108 across and 78 down.
            points << QPointF(c.x() + rx * f * std::cos(a), c.y() + ry * f * std::sin(a));
        }
        // addPolygon leaves the outline open. Without closeSubpath the side from the last point
        // back to the first would be missing when FrameArt strokes the path.
        path.addPolygon(points);
        path.closeSubpath();
    };
    // The shape repeats after ten frames while FrameColour changes at index 10, so frames 3 and 13
    // are the same star in two colours.
    switch (i % 10) {
    case 0: path.addEllipse(r); break;
    case 1: path.addRoundedRect(r, 30, 30); break;
    case 2: path.addRect(r); break;
    case 3: polygon(5, 0.5, -M_PI / 2); break;
    case 4: polygon(4, 0, -M_PI / 2); break;
    case 5: polygon(6, 0, 0); break;
    case 6: {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), c.y());
        // The arc starts at 180 degrees, the left middle, where the line before it ended. Qt
        // counts positive angles counter-clockwise, so the sweep of -180 goes over the top to the
        // right middle.
        path.arcTo(QRectF(r.left(), r.top(), r.width(), r.height()), 180, -180);
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        break;
    }
    case 7: {
        path.moveTo(c.x(), r.bottom());
        // The control points lie outside `r`, but the curve is only pulled towards them and bulges
        // about 0.7 of the half width to each side. The second curve ends where the first began,
        // so the heart is closed without closeSubpath.
        path.cubicTo(r.left() - rx * 0.2, c.y(), r.left() + rx * 0.4, r.top() - ry * 0.3, c.x(), r.top() + ry * 0.45);
        path.cubicTo(r.right() - rx * 0.4, r.top() - ry * 0.3, r.right() + rx * 0.2, c.y(), c.x(), r.bottom());
        break;
    }
    case 8: polygon(12, 0.85, 0); break;
    // A narrower ellipse, 80 percent of the width and still centred: for a width of 216 it starts
    // 21.6 in and is 172.8 wide.
    default: path.addEllipse(QRectF(r.left() + rx * 0.2, r.top(), rx * 1.6, r.height())); break;
    }
    return path;
}

QColor FrameColour(int i)
{
    return i < 10 ? QColor(0xC8, 0x6A, 0x2C) : QColor(0x2A, 0x7C, 0x5A);
}

// Draws one frame at any size, either as the bare outline on a transparent ground for the ".pfr"
// file or laid on a sample photo for the thumbnail.
QImage FrameArt(int i, int w, int h, bool onPhoto)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // The fill is needed because QImage doesn't clear its pixels. For the frame picture, whatever
    // the strokes don't touch must keep alpha 0.
    image.fill(onPhoto ? QColor(0x9C, 0xB8, 0xD8) : Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The margin and the pens scale with the width alone. At 240 the scale is 1; at 120 it is 0.5,
    // which gives a margin of 6 and pens 5 and 1.5 wide.
    const double scale = w / static_cast<double>(kFrameWidth);
    const QRectF inner(12 * scale, 12 * scale, w - 24 * scale, h - 24 * scale);
    const QPainterPath shape = FrameShape(i, inner);
    if (onPhoto) {
        // A thumbnail: the frame on a sample photo (sky and a hill) on white.
        QImage photo(w, h, QImage::Format_ARGB32);
        photo.fill(QColor(0x9C, 0xC8, 0xF0));
        QPainter pp(&photo);
        pp.setBrush(QColor(0x5C, 0xA0, 0x48));
        pp.setPen(Qt::NoPen);
        // The ellipse is wider than the photo and starts at 55 percent of its height, so just its
        // upper part shows as a hill. At 240 by 180 it spans x -48 to 288 and y 99 to 279.
        pp.drawEllipse(QRectF(-w * 0.2, h * 0.55, w * 1.4, h));
        pp.end();
        p.fillRect(image.rect(), Qt::white);
        // White is filled in before the clip is set, so it remains outside the shape. The clip has
        // to be lifted again before the outline is drawn, as half of the pen's width falls outside
        // the path and would be cut off.
        p.setClipPath(shape);
        p.drawImage(0, 0, photo);
        p.setClipping(false);
    }
    p.setBrush(Qt::NoBrush);
    // Both strokes follow the same path: the wide one gives the band and the lighter, narrower one
    // runs along its middle. At full size the band reaches 5 pixels outside the path, which fits
    // in the margin of 12.
    p.setPen(QPen(FrameColour(i), 10 * scale));
    p.drawPath(shape);
    p.setPen(QPen(FrameColour(i).lighter(150), 3 * scale));
    p.drawPath(shape);
    return image;
}

// Stores the lowest byte first, whatever the byte order of the machine. It overwrites existing
// bytes and never grows the vector, so `at` + `bytes` must lie within it, and `bytes` may be 4 at
// most.
void PutLe(std::vector<std::uint8_t>& out, size_t at, std::uint32_t v, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out[at + static_cast<size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

// A bottom-up BMP file of 8 (grey palette) or 32 bits (B, G, R, A).
std::vector<std::uint8_t> EncodeBmp(int w, int h, int bits, const std::function<std::uint32_t(int, int)>& pixel)
{
    const int palette = bits == 8 ? 256 * 4 : 0;
    // Rows are padded to a multiple of four bytes, as BMP requires: at 8 bits a width of 240 stays
    // 240 and 241 becomes 244. A 32-bit row needs no padding.
    const int stride = ((w * bits / 8) + 3) & ~3;
    const size_t offset = 54 + static_cast<size_t>(palette);
    // Filling with zeros also sets the row padding and the header fields not written below, among
    // them the compression field, where 0 means uncompressed. An 8-bit picture of 240 by 180 takes
    // 1078 + 43200 = 44278 bytes.
    std::vector<std::uint8_t> out(offset + static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
    out[0] = 'B';
    out[1] = 'M';
    PutLe(out, 2, static_cast<std::uint32_t>(out.size()), 4);
    PutLe(out, 10, static_cast<std::uint32_t>(offset), 4);
    PutLe(out, 14, 40, 4);
    PutLe(out, 18, static_cast<std::uint32_t>(w), 4);
    PutLe(out, 22, static_cast<std::uint32_t>(h), 4);
    PutLe(out, 26, 1, 2);
    PutLe(out, 28, static_cast<std::uint32_t>(bits), 2);
    PutLe(out, 34, static_cast<std::uint32_t>(stride * h), 4);
    if (bits == 8) {
        PutLe(out, 46, 256, 4);
        // Multiplying by 0x010101 copies the level into blue, green and red and leaves the fourth
        // byte 0: 0x80 becomes 0x808080. A pixel's index is thus its grey level, which lets
        // MaskFile pass grey values straight through.
        for (int g = 0; g < 256; ++g)
            PutLe(out, 54 + 4 * static_cast<size_t>(g), static_cast<std::uint32_t>(g * 0x010101), 4);
    }
    for (int y = 0; y < h; ++y) {
        // A positive height in the header means that the lowest row comes first, so y = 0 goes to
        // the last row of the file.
        std::uint8_t* row = out.data() + offset + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = pixel(x, y);
            // At 8 bits just the low byte of the value is kept. At 32 bits the callback must
            // return 0xAARRGGBB, which PutLe stores as B, G, R, A.
            if (bits == 8)
                row[x] = static_cast<std::uint8_t>(v);
            else
                PutLe(out, static_cast<size_t>(row - out.data()) + 4 * static_cast<size_t>(x), v, 4);
        }
    }
    return out;
}

std::vector<std::uint8_t> MaskFile(int i)
{
    QImage mask(kFrameWidth, kFrameHeight, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The shape fills the same rectangle that FrameArt uses at full size, so the mask's edge runs
    // along the middle of the frame's band. Change both margins together, or mask and frame no
    // longer match. Antialiasing makes the edge grey rather than a hard step.
    p.fillPath(FrameShape(i, QRectF(12, 12, kFrameWidth - 24, kFrameHeight - 24)), Qt::white);
    p.end();
    // A Grayscale8 row holds one byte per pixel, so x indexes it directly. Capturing the mask by
    // reference works because EncodeBmp calls the function before it returns.
    return EncodeBmp(kFrameWidth, kFrameHeight, 8, [&mask](int x, int y) { return mask.constScanLine(y)[x]; });
}

std::vector<std::uint8_t> FramePictureFile(int i)
{
    // The format is not premultiplied, so a half-covered edge pixel keeps its full colour and has
    // just a lower alpha.
    const QImage art = FrameArt(i, kFrameWidth, kFrameHeight, false);
    return EncodeBmp(kFrameWidth, kFrameHeight, 32, [&art](int x, int y) {
        const QRgb c = art.pixel(x, y);
        return (static_cast<std::uint32_t>(qAlpha(c)) << 24) | (c & 0xFFFFFFu);
    });
}

}  // namespace

TESSERA_DATA_SET(PhotoToolDialogPictures)
{
    set.AddCuts(photo_trim_layout::Cuts());
    set.AddCuts(photo_effects_layout::Cuts());
    set.AddCuts(photo_frame_layout::Cuts());
    set.AddPicture(DataFolder::Screen, photo_trim_layout::kPicture, DrawTrimDialog);
    set.AddPicture(DataFolder::Screen, photo_effects_layout::kPicture, DrawEffectDialog);
    set.AddPicture(DataFolder::Screen, photo_frame_layout::kPicture, DrawFrameDialog);
    // Folders of the sample settings (PhotoFrameThumbPath, PhotoFrameBodyPath).
    for (int i = 0; i < kFrameCount; ++i) {
        const std::string name = FrameName(i);
        // The index is captured by value, so the function stays valid after the loop has moved on.
        // The thumbnail's size comes from the dialog's layout, while the mask and frame picture
        // have the fixed full size.
        set.AddFile(DataRoot::Data, "PhotoFrame/Sum/" + name + ".pfs", [i] {
            const QSize size(photo_frame_layout::kThumbnailSize.cx, photo_frame_layout::kThumbnailSize.cy);
            return picture_art::EncodeBmp24(FrameArt(i, size.width(), size.height(), true));
        });
        // The two exceptions differ, so no frame lacks both files: index 18 has a frame picture
        // but no mask, and index 19 a mask but no frame picture. This makes 20 thumbnails, 19
        // masks and 19 frame pictures.
        if (i != kWithoutMask)
            set.AddFile(DataRoot::Cdrom, "PhotoFrame/Body/" + name + ".pfm", [i] { return MaskFile(i); });
        if (i != kWithoutFrame)
            set.AddFile(DataRoot::Cdrom, "PhotoFrame/Body/" + name + ".pfr", [i] { return FramePictureFile(i); });
    }
}

// Runs after every other source (sources run in name order), so it draws only
// the step-2 pictures that no other source drew: a sub-page that brings its
// own face and title keeps them, and "step2_1" with its strips is drawn only
// while no face-only stand-in of it is registered elsewhere.
TESSERA_DATA_SET(ZStep2PagePictures)
{
    using namespace step2_layout;
    // The cuts are added together with the picture or not at all, so a picture registered by
    // another source doesn't get a second set of cuts from here.
    if (!set.FindPicture(DataFolder::Screen, kPicture)) {
        set.AddCuts(Cuts());
        set.AddPicture(DataFolder::Screen, kPicture, DrawStep2);
    }
    // The loop starts at the text page because DrawStep2 already paints the photo page into the
    // container picture.
    for (int page = kTextPage; page < kPageCount; ++page) {
        if (!set.FindPicture(DataFolder::Screen, kSubPagePicture[page])) {
            const PictureCut face { DataFolder::Screen, kSubPagePicture[page], kSubPageFace };
            set.AddCuts(std::span(&face, 1));
            set.AddPicture(DataFolder::Screen, kSubPagePicture[page], [page] { return DrawSubPageFace(page); });
        }
        // Face and title are looked up separately, so a page that brings just its face still gets
        // its title from here.
        if (!set.FindPicture(DataFolder::Screen, kSubPageTitle[page])) {
            const PictureCut title { DataFolder::Screen, kSubPageTitle[page], MakeRect(0, 0, 470, 60) };
            set.AddCuts(std::span(&title, 1));
            set.AddPicture(DataFolder::Screen, kSubPageTitle[page], [page] { return DrawSubPageTitle(page); });
        }
    }
}
