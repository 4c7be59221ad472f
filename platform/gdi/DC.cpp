#include "platform/gdi/DC.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/StretchRows.h"

namespace {
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromQRgb(QRgb rgb)
{
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

int PaletteEntries(const BITMAPINFOHEADER* info)
{
    if (info->biClrUsed)
        return static_cast<int>(info->biClrUsed);
    return info->biBitCount <= 8 ? 1 << info->biBitCount : 0;
}
}  // namespace

QImage PackedDibToQImage(const BITMAPINFOHEADER* info, const void* bitsIn)
{
    if (!info || info->biSize < 40 || info->biWidth <= 0 || info->biHeight == 0 || info->biPlanes != 1)
        return {};
    const int width = info->biWidth;
    const bool topDown = info->biHeight < 0;
    const long long heightLong = topDown ? -static_cast<long long>(info->biHeight) : info->biHeight;
    if (width > 32767 || heightLong > 32767)
        return {};
    const int height = static_cast<int>(heightLong);
    const int bpp = info->biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return {};
    if (info->biCompression != BI_RGB && info->biCompression != BI_BITFIELDS)
        return {};
    if (bpp <= 8 && info->biClrUsed > (1u << bpp))
        return {};

    const auto* base = reinterpret_cast<const unsigned char*>(info);
    const int masksSize = info->biCompression == BI_BITFIELDS ? 12 : 0;
    const auto* palette = reinterpret_cast<const RGBQUAD*>(base + info->biSize + masksSize);
    const int colours = PaletteEntries(info);
    const auto* bits = bitsIn ? static_cast<const unsigned char*>(bitsIn)
                              : base + info->biSize + masksSize + 4 * colours;
    const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;

    DWORD masks[3] = { 0x7C00, 0x03E0, 0x001F };
    if (bpp == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (info->biCompression == BI_BITFIELDS)
        std::memcpy(masks, base + info->biSize, 12);
    auto channel = [](DWORD value, DWORD mask) -> int {
        if (!mask)
            return 0;
        int shift = 0;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        DWORD v = (value >> shift) & mask;
        return mask >= 255 ? static_cast<int>((v * 255) / mask) : static_cast<int>((v * 255 + mask / 2) / mask);
    };

    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = bits + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (bpp) {
            case 24:
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            case 32:
                if (info->biCompression == BI_RGB)
                    out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                else {
                    DWORD v;
                    std::memcpy(&v, row + 4 * x, 4);
                    out[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
                }
                break;
            case 16: {
                DWORD v = row[2 * x] | (row[2 * x + 1] << 8);
                out[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
                break;
            }
            default: {
                int index;
                if (bpp == 8)
                    index = row[x];
                else if (bpp == 4)
                    index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
                else
                    index = (row[x / 8] >> (7 - (x & 7))) & 1;
                if (index < colours) {
                    const RGBQUAD& q = palette[index];
                    out[x] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
                } else {
                    out[x] = qRgb(0, 0, 0);
                }
            }
            }
        }
    }
    return image;
}

CDC::CDC(QPainter* painter, const DeviceCaps& caps)
    : m_painter(painter)
    , m_caps(caps)
{
    ApplyPenAndMode();
}

CDC::CDC(QImage* image)
    : m_image(image)
{
    m_ownedPainter = std::make_unique<QPainter>(image);
    m_painter = m_ownedPainter.get();
    m_caps.horzRes = image->width();
    m_caps.vertRes = image->height();
    m_caps.horzSize = image->width() * 254 / 960;
    m_caps.vertSize = image->height() * 254 / 960;
    ApplyPenAndMode();
}

CDC::~CDC() = default;

int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case HORZSIZE: return m_caps.horzSize;
    case VERTSIZE: return m_caps.vertSize;
    case HORZRES: return m_caps.horzRes;
    case VERTRES: return m_caps.vertRes;
    case BITSPIXEL: return m_caps.bitsPixel;
    case PLANES: return m_caps.planes;
    case LOGPIXELSX: return m_caps.logPixelsX;
    case LOGPIXELSY: return m_caps.logPixelsY;
    case PHYSICALWIDTH: return m_caps.physicalWidth ? m_caps.physicalWidth : m_caps.horzRes;
    case PHYSICALHEIGHT: return m_caps.physicalHeight ? m_caps.physicalHeight : m_caps.vertRes;
    case PHYSICALOFFSETX: return m_caps.physicalOffsetX;
    case PHYSICALOFFSETY: return m_caps.physicalOffsetY;
    default: return 0;
    }
}

void CDC::FillSolidRect(const RECT& r, COLORREF colour)
{
    FillSolidRect(r.left, r.top, r.right - r.left, r.bottom - r.top, colour);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    if (!m_painter || cx <= 0 || cy <= 0)
        return;
    auto saved = m_painter->compositionMode();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->fillRect(QRect(x, y, cx, cy), ToQColor(colour));
    m_painter->setCompositionMode(saved);
}

int CDC::SetROP2(int mode)
{
    int old = m_rop2;
    m_rop2 = mode;
    ApplyPenAndMode();
    return old;
}

void CDC::SetPen(int style, int width, COLORREF colour)
{
    m_penStyle = style;
    m_penWidth = width;
    m_penColour = colour;
    ApplyPenAndMode();
}

void CDC::SetBrush(COLORREF colour)
{
    m_hasBrush = true;
    m_brushColour = colour;
    ApplyPenAndMode();
}

void CDC::SetNullBrush()
{
    m_hasBrush = false;
    ApplyPenAndMode();
}

void CDC::ApplyPenAndMode()
{
    if (!m_painter)
        return;
    QColor penColour = ToQColor(m_penColour);
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (m_rop2 == R2_XORPEN) {
        mode = QPainter::RasterOp_SourceXorDestination;
    } else if (m_rop2 == R2_NOT) {
        mode = QPainter::RasterOp_SourceXorDestination;
        penColour = QColor(255, 255, 255);
    }
    // Raster operations exist only on raster devices; elsewhere the pen draws plainly.
    if (mode != QPainter::CompositionMode_SourceOver && m_painter->paintEngine()
        && m_painter->paintEngine()->type() != QPaintEngine::Raster)
        mode = QPainter::CompositionMode_SourceOver;
    m_painter->setCompositionMode(mode);
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    if (m_penStyle == PS_NULL) {
        m_painter->setPen(Qt::NoPen);
    } else {
        QPen pen(penColour);
        pen.setWidth(m_penWidth <= 1 ? 0 : m_penWidth);
        pen.setStyle(m_penStyle == PS_DASH ? Qt::DashLine : m_penStyle == PS_DOT ? Qt::DotLine : Qt::SolidLine);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        m_painter->setPen(pen);
    }
    if (m_hasBrush)
        m_painter->setBrush(m_rop2 == R2_NOT ? QColor(255, 255, 255) : ToQColor(m_brushColour));
    else
        m_painter->setBrush(Qt::NoBrush);
}

POINT CDC::MoveTo(int x, int y)
{
    POINT old = m_current;
    m_current = { x, y };
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    if (!m_painter)
        return FALSE;
    // GDI leaves out the end point of a line.
    const int x0 = m_current.x, y0 = m_current.y;
    if (m_penWidth <= 1 && m_penStyle == PS_SOLID) {
        int dx = std::abs(x - x0), dy = -std::abs(y - y0);
        int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
        int err = dx + dy;
        int cx = x0, cy = y0;
        while (!(cx == x && cy == y)) {
            m_painter->drawPoint(cx, cy);
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                cx += sx;
            }
            if (e2 <= dx) {
                err += dx;
                cy += sy;
            }
        }
    } else {
        m_painter->drawLine(x0, y0, x, y);
    }
    m_current = { x, y };
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_painter || right <= left || bottom <= top)
        return FALSE;
    if (m_hasBrush) {
        auto pen = m_painter->pen();
        m_painter->setPen(Qt::NoPen);
        m_painter->drawRect(QRect(left, top, right - left, bottom - top));
        m_painter->setPen(pen);
    }
    if (m_penStyle != PS_NULL) {
        auto brush = m_painter->brush();
        m_painter->setBrush(Qt::NoBrush);
        if (right - left == 1 || bottom - top == 1)
            m_painter->drawLine(left, top, right - 1, bottom - 1);
        else
            m_painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
        m_painter->setBrush(brush);
    }
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    if (!m_painter || right <= left || bottom <= top)
        return FALSE;
    m_painter->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour)
{
    if (m_image) {
        if (x >= 0 && y >= 0 && x < m_image->width() && y < m_image->height()) {
            m_painter->setPen(ToQColor(colour));
            m_painter->drawPoint(x, y);
            ApplyPenAndMode();
        }
        return colour;
    }
    if (m_painter) {
        m_painter->setPen(ToQColor(colour));
        m_painter->drawPoint(x, y);
        ApplyPenAndMode();
    }
    return colour;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!m_image || x < 0 || y < 0 || x >= m_image->width() || y >= m_image->height())
        return 0xFFFFFFFF;  // CLR_INVALID
    return FromQRgb(m_image->pixel(x, y));
}

namespace {
// 24- and 32-bit rows without a palette can be drawn where they lie; other
// pictures are converted first.
bool WrapRows(const BITMAPINFOHEADER* info, const void* bitsIn, QImage& rows)
{
    if (!info || info->biSize < 40 || info->biCompression != BI_RGB || info->biWidth <= 0 || info->biHeight == 0
        || info->biWidth > 32767 || info->biHeight > 32767 || info->biHeight < -32767 || info->biClrUsed != 0)
        return false;
    QImage::Format format;
    if (info->biBitCount == 24)
        format = QImage::Format_BGR888;
    else if (info->biBitCount == 32)
        format = QImage::Format_RGB32;
    else
        return false;
    const int height = info->biHeight < 0 ? -info->biHeight : info->biHeight;
    const qsizetype stride = ((static_cast<qsizetype>(info->biWidth) * info->biBitCount + 31) / 32) * 4;
    const auto* bits = bitsIn ? static_cast<const uchar*>(bitsIn)
                              : reinterpret_cast<const uchar*>(info) + info->biSize;
    rows = QImage(bits, info->biWidth, height, stride, format);
    return !rows.isNull();
}
// One picture transfer: the part `source` of the rows, stretched by picking
// pixels into `target` (device pixels of the painter), mirrored as asked.
struct Stretch {
    QRect source;
    QRect target;
    bool mirrorX;
    bool mirrorY;
};

void DrawStretched(QPainter& painter, const QImage& rows, const Stretch& s)
{
    auto saved = painter.compositionMode();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect& t = s.target;
    painter.translate(s.mirrorX ? t.x() + t.width() : t.x(), s.mirrorY ? t.y() + t.height() : t.y());
    painter.scale(s.mirrorX ? -1.0 : 1.0, s.mirrorY ? -1.0 : 1.0);
    painter.drawImage(QRect(0, 0, t.width(), t.height()), rows, s.source);
    painter.restore();
    painter.setCompositionMode(saved);
}

bool g_stretchByProbes = true;

// Pixels numbered 1, 2, ... along a row (horizontal) or down a column, in the
// picture's own format, so a transfer of them tells which one lands where.
QImage Numbered(int count, bool horizontal)
{
    QImage image(horizontal ? count : 1, horizontal ? 1 : count, QImage::Format_BGR888);
    if (image.isNull())
        return image;
    for (int i = 0; i < count; ++i) {
        uchar* p = horizontal ? image.scanLine(0) + 3 * i : image.scanLine(i);
        const unsigned v = static_cast<unsigned>(i) + 1;
        p[0] = static_cast<uchar>(v), p[1] = static_cast<uchar>(v >> 8), p[2] = static_cast<uchar>(v >> 16);
    }
    return image;
}

// Where a stretch picks its pixels along one axis: the same transfer, made with
// numbered pixels into a scratch line one pixel thick, with the painter's
// translation and clip along that axis. Picking is separable (a scaled,
// unturned transfer chooses the source column by the device column alone and
// the row by the row alone), so the line gives the axis's map exactly as the
// full transfer would use it. -1 where nothing lands.
std::vector<int> PickMap(const QPainter& painter, const QRect& clip, bool hasClip, int length, const Stretch& s,
                         bool horizontal)
{
    const QTransform& t = painter.deviceTransform();
    QImage line(horizontal ? length : 1, horizontal ? 1 : length, QImage::Format_RGB32);
    std::vector<int> map;
    if (line.isNull())
        return map;
    line.fill(0);
    Stretch probe = s;
    if (horizontal) {
        probe.source = QRect(s.source.x(), 0, s.source.width(), 1);
        probe.target = QRect(s.target.x(), 0, s.target.width(), 1);
    } else {
        probe.source = QRect(0, s.source.y(), 1, s.source.height());
        probe.target = QRect(0, s.target.y(), 1, s.target.height());
    }
    const QImage numbers = Numbered(horizontal ? s.source.x() + s.source.width() : s.source.y() + s.source.height(),
                                    horizontal);
    if (numbers.isNull())
        return map;
    {
        QPainter p(&line);
        p.setRenderHints(painter.renderHints());
        p.translate(horizontal ? t.dx() : 0.0, horizontal ? 0.0 : t.dy());
        if (horizontal) {
            if (hasClip)
                p.setClipRect(QRect(clip.x(), 0, clip.width(), 1));
            DrawStretched(p, numbers, probe);
        } else {
            // Qt shares a transfer of many rows out among helper threads, whose
            // start costs more than picking a line one pixel wide: the column
            // goes in bands of rows few enough to stay on this thread. The row
            // a line picks depends on that line alone, not on the band.
            const int dy = static_cast<int>(t.dy());
            int top = std::max(-dy, probe.target.y() - 2);
            int bottom = std::min(length - dy, probe.target.y() + probe.target.height() + 2);
            if (hasClip) {
                top = std::max(top, clip.y());
                bottom = std::min(bottom, clip.y() + clip.height());
            }
            constexpr int kBandRows = 64;
            for (int band = top; band < bottom; band += kBandRows) {
                p.setClipRect(QRect(0, band, 1, std::min(kBandRows, bottom - band)));
                DrawStretched(p, numbers, probe);
            }
        }
    }
    map.resize(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        const QRgb v = horizontal ? reinterpret_cast<const QRgb*>(line.constScanLine(0))[i]
                                  : reinterpret_cast<const QRgb*>(line.constScanLine(i))[0];
        map[static_cast<std::size_t>(i)] = static_cast<int>(v & 0xFFFFFF) - 1;
    }
    return map;
}

// The first and one past the last index of the map that receive a pixel; false
// unless they form one unbroken range.
bool PickedRange(const std::vector<int>& map, int* first, int* end)
{
    const auto n = static_cast<int>(map.size());
    int a = 0;
    while (a < n && map[static_cast<std::size_t>(a)] < 0)
        ++a;
    int b = a;
    while (b < n && map[static_cast<std::size_t>(b)] >= 0)
        ++b;
    for (int i = b; i < n; ++i)
        if (map[static_cast<std::size_t>(i)] >= 0)
            return false;
    *first = a;
    *end = b;
    return true;
}

// Where a transfer onto a 32-bit raster page lands and which picture pixel
// each page pixel takes, found by probing Qt (see PickMap) for a transfer of a
// picture of `source` size; false where Qt would not draw it as one plain
// picking (unscaled, mirrored across, clipped to more than a rectangle,
// blended or antialiased, or not onto such a page).
struct ProbedTransfer {
    QImage* page { nullptr };
    std::vector<int> columns;  // picture column of each page column, -1 where nothing lands
    std::vector<int> lines;    // picture row (in memory order) of each page row
    int x0 { 0 }, x1 { 0 }, y0 { 0 }, y1 { 0 };  // the page pixels written
};

bool ProbeTransfer(QPainter& painter, const Stretch& s, ProbedTransfer& out)
{
    if (!g_stretchByProbes || s.mirrorX)
        return false;
    if (s.source.width() == s.target.width() || s.source.height() == s.target.height())
        return false;
    if (!painter.device() || painter.device()->devType() != QInternal::Image)
        return false;
    auto* page = static_cast<QImage*>(painter.device());
    if (page->format() != QImage::Format_RGB32 || !page->isDetached() || painter.opacity() != 1.0
        || painter.testRenderHint(QPainter::Antialiasing))
        return false;
    const QTransform& t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return false;
    const bool hasClip = painter.hasClipping();
    QRect clip;
    if (hasClip) {
        const QRegion region = painter.clipRegion();
        if (region.rectCount() != 1)
            return false;
        clip = region.boundingRect();
    }
    out.page = page;
    out.columns = PickMap(painter, clip, hasClip, page->width(), s, true);
    out.lines = PickMap(painter, clip, hasClip, page->height(), s, false);
    return !out.columns.empty() && !out.lines.empty() && PickedRange(out.columns, &out.x0, &out.x1)
        && PickedRange(out.lines, &out.y0, &out.y1);
}

// Writes the page rows of the transfer, `pick` filling one row for a picture
// row (in memory order). Page rows picking the same picture row are copies of
// one picked row.
template <class Pick>
void WriteProbedRows(const ProbedTransfer& plan, Pick pick)
{
    uchar* bits = plan.page->bits();
    const qsizetype stride = plan.page->bytesPerLine();
    const auto n = static_cast<std::size_t>(plan.x1 - plan.x0);
    std::vector<std::uint32_t> picked(n);
    int pickedLine = -1;
    for (int y = plan.y0; y < plan.y1; ++y) {
        const int line = plan.lines[static_cast<std::size_t>(y)];
        if (line != pickedLine) {
            pick(line, picked.data());
            pickedLine = line;
        }
        std::memcpy(bits + y * stride + 4 * static_cast<qsizetype>(plan.x0), picked.data(), n * sizeof(std::uint32_t));
    }
}

// A large 24-bit picture stretched onto a 32-bit raster page (a printer page at
// 600 dots per inch takes eight of 2000 x 1300): Qt's general transfer works
// through per-pixel fetches and helper threads. Here the rows are written
// straight into the page, with the source pixels Qt itself picks for that
// geometry, so the page gets the same bytes. Anything unusual (part of a
// picture, see ProbeTransfer) goes to Qt as before.
bool StretchByProbes(QPainter& painter, const QImage& rows, const Stretch& s, QRect* written)
{
    if (rows.format() != QImage::Format_BGR888 || s.source != rows.rect())
        return false;
    ProbedTransfer plan;
    if (!ProbeTransfer(painter, s, plan))
        return false;
    // Byte offsets of the picked pixels in a picture row.
    std::vector<std::ptrdiff_t> offsets(static_cast<std::size_t>(plan.x1 - plan.x0));
    for (int x = plan.x0; x < plan.x1; ++x)
        offsets[static_cast<std::size_t>(x - plan.x0)] = 3 * static_cast<std::ptrdiff_t>(plan.columns[static_cast<std::size_t>(x)]);
    const StretchRowPicker picker(std::move(offsets), 3 * static_cast<std::ptrdiff_t>(rows.width()));
    if (!picker.IsUsable())
        return false;  // not in order after all: Qt draws it
    WriteProbedRows(plan, [&](int line, std::uint32_t* out) { picker.Pick(rows.constScanLine(line), out); });
    *written = QRect(plan.x0, plan.y0, plan.x1 - plan.x0, plan.y1 - plan.y0);
    return true;
}

// The same for the picture turned clockwise by a quarter turn, without turning
// it first: the transfer is probed as that of the turned copy (bottom-up, as a
// new picture is made), and each of its pixels is read where the turn takes it
// from. A row of the turned picture is a column of this one.
bool StretchTurnedByProbes(QPainter& painter, const QImage& rows, bool bottomUp, const QRect& target, int angle,
                           QRect* written)
{
    if (rows.format() != QImage::Format_BGR888 || (angle != 90 && angle != 270))
        return false;
    const int w = rows.width(), h = rows.height();
    ProbedTransfer plan;
    if (!ProbeTransfer(painter, Stretch { QRect(0, 0, h, w), target, false, true }, plan))
        return false;
    // Turned pixel (j, i) is this picture's (i, h - 1 - j) for 90 degrees and
    // (w - 1 - i, j) for 270: along a page row j runs, so each page column
    // reads its own picture row.
    std::vector<std::ptrdiff_t> rowStarts(static_cast<std::size_t>(plan.x1 - plan.x0));
    for (int x = plan.x0; x < plan.x1; ++x) {
        const int j = plan.columns[static_cast<std::size_t>(x)];
        const int y = angle == 90 ? h - 1 - j : j;
        rowStarts[static_cast<std::size_t>(x - plan.x0)] = static_cast<std::ptrdiff_t>(bottomUp ? h - 1 - y : y) * rows.bytesPerLine();
    }
    const uchar* first = rows.constBits();
    WriteProbedRows(plan, [&](int line, std::uint32_t* out) {
        const int i = w - 1 - line;  // the turned copy's rows run bottom-up
        const int x = angle == 90 ? i : w - 1 - i;
        PickScattered(first + 3 * static_cast<std::ptrdiff_t>(x), rowStarts.data(), rowStarts.size(), x + 1 < w, out);
    });
    *written = QRect(plan.x0, plan.y0, plan.x1 - plan.x0, plan.y1 - plan.y0);
    return true;
}
}  // namespace

void SetStretchByProbesForTesting(bool enabled)
{
    g_stretchByProbes = enabled;
}

int CDC::StretchDIBits(int xDst, int yDst, int cxDst, int cyDst, int xSrc, int ySrc, int cxSrc, int cySrc,
                       const void* bits, const BITMAPINFOHEADER* info, UINT, DWORD)
{
    if (!m_painter || cxSrc == 0 || cySrc == 0 || cxDst == 0 || cyDst == 0)
        return 0;
    QImage rows;
    const bool wrapped = WrapRows(info, bits, rows);
    // In `rows` the first row in memory comes first: for a bottom-up picture that is
    // the bottom row, which is where the source rectangle's origin lies.
    const bool bottomUp = info && info->biHeight > 0;
    if (!wrapped) {
        QImage picture = PackedDibToQImage(info, bits);
        if (picture.isNull())
            return 0;
        rows = bottomUp ? picture.mirrored(false, true) : picture;
    }
    // Source and destination rectangles with signs folded into mirroring.
    bool mirrorX = false, mirrorY = false;
    if (cxSrc < 0) {
        xSrc += cxSrc;
        cxSrc = -cxSrc;
        mirrorX = !mirrorX;
    }
    if (cySrc < 0) {
        ySrc += cySrc;
        cySrc = -cySrc;
        mirrorY = !mirrorY;
    }
    if (cxDst < 0) {
        xDst += cxDst;
        cxDst = -cxDst;
        mirrorX = !mirrorX;
    }
    if (cyDst < 0) {
        yDst += cyDst;
        cyDst = -cyDst;
        mirrorY = !mirrorY;
    }
    if (bottomUp)
        mirrorY = !mirrorY;  // memory order runs up the picture

    const QRect source(xSrc, ySrc, cxSrc, cySrc);
    const Stretch stretch { source, QRect(xDst, yDst, cxDst, cyDst), mirrorX, mirrorY };
    QRect written;
    if (StretchByProbes(*m_painter, rows, stretch, &written)) {
        PixelsOverwritten(written);
    } else {
        PrepareToDraw(m_painter->deviceTransform().mapRect(QRectF(stretch.target)).toAlignedRect());
        DrawStretched(*m_painter, rows, stretch);
    }
    return cySrc;
}

bool CDC::StretchTurnedDIBits(int xDst, int yDst, int cxDst, int cyDst, const void* bits, const BITMAPINFOHEADER* info,
                              int angle)
{
    QImage rows;
    if (!m_painter || cxDst <= 0 || cyDst <= 0 || !WrapRows(info, bits, rows))
        return false;
    QRect written;
    if (!StretchTurnedByProbes(*m_painter, rows, info->biHeight > 0, QRect(xDst, yDst, cxDst, cyDst), angle, &written))
        return false;
    PixelsOverwritten(written);
    return true;
}

int CDC::SetDIBitsToDevice(int xDst, int yDst, int cx, int cy, int xSrc, int ySrc, const void* bits,
                           const BITMAPINFOHEADER* info)
{
    return StretchDIBits(xDst, yDst, cx, cy, xSrc, ySrc, cx, cy, bits, info, DIB_RGB_COLORS, SRCCOPY);
}

void CDC::IntersectClipRect(const RECT& r)
{
    if (m_painter)
        m_painter->setClipRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), Qt::IntersectClip);
}
