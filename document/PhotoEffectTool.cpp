// Colour-effect tool. The sources are sampled straight from the document's
// full-resolution photo (its crop, nearest neighbour, into the box the card's
// proportions give); the photo itself is never handed to anything that could
// take it over or change it.
#include "document/PhotoEffectTool.h"

#include <algorithm>
#include <utility>

#include "document/CardDocument.h"
#include "document/PhotoTrimTool.h"
#include "imaging/GvDib24.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"

namespace {

// Keeps a working and an undo copy of one photo's effect settings and renders pictures that show
// their result. Setup has to succeed first: it finds the row, loads both copies from the document
// and builds two unfiltered sources. The renderers run the effects on a throwaway copy of a
// source, so a source can be rendered again and again. The choices save the undo copy and then
// change the working copy; the document receives the settings only in Apply.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Effect indexes of the choices.
constexpr int kSharpen = 1;
constexpr int kSoften = 2;
constexpr int kNegative = 3;
constexpr int kLevels = 4;
constexpr int kAutoLevels = 5;
constexpr int kEqualise = 6;
constexpr int kHue = 9;
constexpr int kSepia = 10;
constexpr int kGrey = 11;
constexpr int kMosaic = 12;

}  // namespace

CPhotoEffectTool::CPhotoEffectTool() = default;
// Defined here because the header only forward-declares CGvDib24, and unique_ptr needs the
// complete type to delete it.
CPhotoEffectTool::~CPhotoEffectTool() = default;

bool CPhotoEffectTool::Setup(int slot, CCardDocument* document)
{
    // The old sources go first, so after a failed call the renderers find null and return null.
    m_previewSource.reset();
    m_sampleSource.reset();
    m_document = document;
    m_cardWindow = nullptr;
    m_row = PhotoToolRow(document, slot);
    if (m_row < 0)
        return false;
    m_cardWindow = document->GetLayerWindow();
    m_cardWindow->SelectLayer(m_row, 1);
    const EffectSetting* stored = document->GetEffects(m_row);
    std::copy(stored, stored + kEffectCount, m_working);
    // Undo starts equal to the working copy, so an Undo before the first choice changes nothing.
    std::copy(stored, stored + kEffectCount, m_undo);
    m_previewSource.reset(BuildSource(kEffectPreviewSize));
    m_sampleSource.reset(BuildSource(kEffectSampleSize));
    if (!m_previewSource || !m_sampleSource) {
        m_previewSource.reset();
        m_sampleSource.reset();
        return false;
    }
    return true;
}

// Walks the pixels of the fitted box and looks up the one photo pixel each falls on, without
// averaging. The caller owns the result; it is null when the row has no usable photo or the image
// cannot be created.
CGvDib24* CPhotoEffectTool::BuildSource(int n) const
{
    const GvLayer& layer = m_cardWindow->canvas.layers[m_row];
    CGvDib24* photo = m_document->GetFullPhoto(m_row);
    if (!photo)
        photo = layer.dib24;
    if (!photo || photo->IsEmptyImage())
        return nullptr;
    CGvRect crop(0, 0, photo->GetWidth(), photo->GetHeight());
    if (photo->HasViewRect()) {
        CGvRect r;
        photo->GetViewRect(r);
        // A view rectangle may reach past the photo, so it is clipped; if nothing is left, the
        // whole photo is used.
        r.Intersect(crop);
        if (!r.IsEmpty() && r.Width() > 0 && r.Height() > 0)
            crop = r;
    }
    // The proportions of the photo as the card shows it: those of its row.
    int fx, fy, fw, fh;
    CGvLayerCanvas::FitBox(0, 0, n, n, layer.width, layer.height, &fx, &fy, &fw, &fh);
    auto* source = new CGvDib24;
    if (!source->Create(n, n, kWhite)) {
        delete source;
        return nullptr;
    }
    // Box pixels per photo pixel; dividing by it leads back to the photo. A crop 640 wide in a box
    // 160 wide gives 0.25, so box column 10 reads photo column crop.left + 40.
    const double sx = static_cast<double>(fw) / crop.Width();
    const double sy = static_cast<double>(fh) / crop.Height();
    // The bounds keep every write inside the n x n image even if the box sticks out of it: with fy
    // = -3 the first row drawn is i = 3. A box of height 0 skips the loop, so the zero scale is
    // not divided by.
    for (int i = std::max(0, -fy); i < fh && fy + i < n; ++i) {
        const int py = std::min(static_cast<int>(i / sy) + crop.top, crop.bottom - 1);
        for (int j = std::max(0, -fx); j < fw && fx + j < n; ++j) {
            const int px = std::min(static_cast<int>(j / sx) + crop.left, crop.right - 1);
            source->SetPixel(fx + j, fy + i, photo->GetPixel(px, py));
        }
    }
    return source;
}

PackedDib* CPhotoEffectTool::Render(CGvDib24* source, const EffectSetting effects[kEffectCount])
{
    if (!source)
        return nullptr;
    CGvDib24 copy;
    if (!copy.Copy(source))
        return nullptr;
    ApplyPhotoEffects(&copy, effects);
    return copy.Detach();
}

PackedDib* CPhotoEffectTool::RenderPreview() const
{
    return Render(m_previewSource.get(), m_working);
}

// Works on a local array, so the working copy stays as it is. The skipped entries are cleared
// before the forced one is set, so a forced entry wins if it is in both. For
// RenderEffect4LowSample, entries 5 and 6 go off and entry 4 becomes {1, 50, 205}.
PackedDib* CPhotoEffectTool::RenderSample(int forced, int p1, int p2, std::initializer_list<int> skipped) const
{
    EffectSetting effects[kEffectCount];
    std::copy(m_working, m_working + kEffectCount, effects);
    for (int index : skipped)
        effects[index].enabled = 0;
    if (forced >= 0)
        effects[forced] = EffectSetting { 1, p1, p2 };
    return Render(m_sampleSource.get(), effects);
}

// These angles repeat those of the PickEffect9 methods; change both together, or a sample shows
// something other than its choice gives.
PackedDib* CPhotoEffectTool::RenderEffect9Sample360() const { return RenderSample(kHue, 360, 255, {}); }
PackedDib* CPhotoEffectTool::RenderEffect9Sample0() const { return RenderSample(kHue, 0, 255, {}); }
PackedDib* CPhotoEffectTool::RenderEffect9Sample32() const { return RenderSample(kHue, 32, 255, {}); }
PackedDib* CPhotoEffectTool::RenderEffect9Sample256() const { return RenderSample(kHue, 256, 255, {}); }
PackedDib* CPhotoEffectTool::RenderEffect9Sample128() const { return RenderSample(kHue, 128, 255, {}); }
PackedDib* CPhotoEffectTool::RenderEffect9Sample64() const { return RenderSample(kHue, 64, 255, {}); }
PackedDib* CPhotoEffectTool::RenderEffect12Sample() const { return RenderSample(kMosaic, 4, 255, {}); }
PackedDib* CPhotoEffectTool::RenderEffect4LowSample() const
{
    return RenderSample(kLevels, 50, 205, { kAutoLevels, kEqualise });
}
PackedDib* CPhotoEffectTool::RenderEffect4HighSample() const
{
    return RenderSample(kLevels, -50, 305, { kAutoLevels, kEqualise });
}
PackedDib* CPhotoEffectTool::RenderModeNoneSample() const { return RenderSample(-1, 0, 0, { kSepia, kGrey }); }
PackedDib* CPhotoEffectTool::RenderModeEffect10Sample() const { return RenderSample(kSepia, 0, 255, { kGrey }); }
PackedDib* CPhotoEffectTool::RenderModeEffect11Sample() const { return RenderSample(kGrey, 0, 255, { kSepia }); }

// ---- choices ----

void CPhotoEffectTool::Choose(int index, int p1, std::initializer_list<int> off)
{
    Choose(index, p1, m_working[index].p2, off);
}

// The undo copy must be taken before the first change. Entries in `off` lose only their enabled
// flag and keep p1 and p2, so AdjustEffect1 followed by AdjustEffect2 finds the old p1 of entry 2
// again. An index of -1 switches entries off and turns none on.
void CPhotoEffectTool::Choose(int index, int p1, int p2, std::initializer_list<int> off)
{
    SaveUndo();
    for (int i : off)
        m_working[i].enabled = 0;
    if (index >= 0)
        m_working[index] = EffectSetting { 1, p1, p2 };
}

// Three groups exclude each other: entries 4, 5 and 6, entries 1 and 2, and entries 10 and 11. No
// choice here turns entry 5 on, but the document's settings may have it on, so it is cleared as
// well.
void CPhotoEffectTool::AdjustEffect6() { Choose(kEqualise, m_working[kEqualise].p1, { kLevels, kAutoLevels }); }
void CPhotoEffectTool::AdjustEffect9Value192() { Choose(kHue, 192, {}); }
void CPhotoEffectTool::AdjustEffect9Value0() { Choose(kHue, 0, {}); }
void CPhotoEffectTool::AdjustEffect1() { Choose(kSharpen, m_working[kSharpen].p1, { kSoften }); }
void CPhotoEffectTool::AdjustEffect2() { Choose(kSoften, m_working[kSoften].p1, { kSharpen }); }
void CPhotoEffectTool::AdjustEffect3() { Choose(kNegative, m_working[kNegative].p1, {}); }
void CPhotoEffectTool::PickEffect9Value360() { Choose(kHue, 360, {}); }
void CPhotoEffectTool::PickEffect9Value0() { Choose(kHue, 0, {}); }
void CPhotoEffectTool::PickEffect9Value32() { Choose(kHue, 32, {}); }
void CPhotoEffectTool::PickEffect9Value256() { Choose(kHue, 256, {}); }
void CPhotoEffectTool::PickEffect9Value128() { Choose(kHue, 128, {}); }
void CPhotoEffectTool::PickEffect9Value64() { Choose(kHue, 64, {}); }
void CPhotoEffectTool::PickEffect12() { Choose(kMosaic, 4, {}); }
void CPhotoEffectTool::PickEffect4Low() { Choose(kLevels, 50, 205, { kAutoLevels, kEqualise }); }
void CPhotoEffectTool::PickEffect4High() { Choose(kLevels, -50, 305, { kAutoLevels, kEqualise }); }
void CPhotoEffectTool::SetModeNone() { Choose(-1, 0, 0, { kSepia, kGrey }); }
void CPhotoEffectTool::SetModeEffect10() { Choose(kSepia, m_working[kSepia].p1, { kGrey }); }
void CPhotoEffectTool::SetModeEffect11() { Choose(kGrey, m_working[kGrey].p1, { kSepia }); }

void CPhotoEffectTool::SaveUndo()
{
    std::copy(m_working, m_working + kEffectCount, m_undo);
}

void CPhotoEffectTool::Undo()
{
    for (int i = 0; i < kEffectCount; ++i)
        std::swap(m_working[i], m_undo[i]);
}

void CPhotoEffectTool::Reset()
{
    SaveUndo();
    ResetEffectSettings(m_working);
}

void CPhotoEffectTool::Apply()
{
    if (!m_document || !m_cardWindow)
        return;
    // The card's window is asked for afresh: a load may have replaced it.
    m_cardWindow = m_document->GetLayerWindow();
    if (!m_cardWindow)
        return;
    CGvLayerCanvas& canvas = m_cardWindow->canvas;
    const GvLayer& layer = canvas.layers[m_row];
    EffectSetting* stored = m_document->GetEffects(m_row);
    if (layer.type != GV_LAYER_DIB24 || !stored)
        return;
    // Stored before the rebuild, because BuildScreenCopy is given only the row and not the
    // settings. The new picture takes the row's present position and size, so the card's layout
    // stays.
    std::copy(m_working, m_working + kEffectCount, stored);
    if (CGvDib24* screen = m_document->BuildScreenCopy(m_row))
        canvas.ReplaceLayerObject(m_row, GV_LAYER_DIB24, layer.x, layer.y, layer.width, layer.height, screen);
    canvas.modified = 1;
    m_cardWindow->Redraw(1);
}
