// The effect text path of a card, timed against its peer in the same run:
//
//  - engine: a two-line text (Japanese and Latin) fitted into a 400 x 100 text
//    box with a softened outline, rasterised (font search, glyph drawing,
//    anti-aliasing, softening) and composited into a 24-bit bitmap;
//  - peer: FreeType alone rasterising the same glyphs, in the same face at the
//    size the fit chose, into monochrome bitmaps copied into a buffer;
//  - the box filter at radius 1 and 16 on the same coverage, whose cost must
//    not grow with the radius.
//
// After the runs: RATIO textfx.freetype (the peer's median time over the
// engine's) and RATIO textfx.soften.radius (radius 1 over radius 16).
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/RatioReport.h"
#include "platform/codepage/CodePage.h"
#include "textfx/TextEffectRenderer.h"

namespace {

const char kText[] = "\x83\x4a\x81\x5b\x83\x68\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\nHappy Birthday 2024";  // カードのテキスト
constexpr int kBoxWidth = 400;
constexpr int kBoxHeight = 100;

TextEffectSettings CardSettings()
{
    TextEffectSettings s;
    InitTextEffectSettings(&s);
    s.text.colour = RGB(200, 30, 30);
    s.outline.colour = RGB(255, 255, 255);
    s.outline.offsetX = 0;
    s.outline.offsetY = 0;
    s.outline.softWidth = 3;
    s.outline.softLevel = 6;
    return s;
}

struct Dib {
    BITMAPINFOHEADER header {};
    std::vector<std::uint8_t> pixels;
    Dib(int w, int h)
    {
        header.biSize = 40;
        header.biWidth = w;
        header.biHeight = h;
        header.biPlanes = 1;
        header.biBitCount = 24;
        pixels.assign(static_cast<std::size_t>((w * 24 + 31) / 32 * 4) * h, 0x80);
    }
};

std::unique_ptr<CTextEffectRenderer> MakeRenderer(const TextEffectSettings& s)
{
    auto r = std::make_unique<CTextEffectRenderer>(s, kText);
    r->SetOutlineParams(s.outline);
    r->SetOutline(true);
    return r;
}

TextFontSettings BoxFont(const TextEffectSettings& s)
{
    TextFontSettings f = s.font;
    f.size = 0;
    f.fitToBox = 1;
    f.boxWidth = kBoxWidth;
    f.boxHeight = kBoxHeight;
    return f;
}

void BM_EngineFitAndRender(benchmark::State& state)
{
    TextEffectSettings s = CardSettings();
    auto renderer = MakeRenderer(s);
    TextFontSettings font = BoxFont(s);
    Dib dib(kBoxWidth, kBoxHeight);
    for (auto _ : state) {
        renderer->SetFont(font);  // invalidates: the next rendering fits again,
        CTextBlock::ForgetKeptFits();  // from nothing, as a text met for the first time
        renderer->Relayout();
        renderer->RenderClipped(&dib.header, dib.pixels.data(), 0, 0, 0, 0, kBoxWidth, kBoxHeight);
        benchmark::DoNotOptimize(dib.pixels.data());
    }
}

// The face and the pixel size the engine's fit settled on.
struct PeerSetup {
    std::string file;
    int pixelHeight { 0 };
    int averageWidth { 0 };
};

PeerSetup FittedFace()
{
    TextEffectSettings s = CardSettings();
    auto renderer = MakeRenderer(s);
    renderer->SetFont(BoxFont(s));
    renderer->Relayout();
    const CTextBlock* main = renderer->MainBlock();
    LOGFONTA lf {};
    lf.lfHeight = -main->FontSize().cy;
    lf.lfWidth = main->FontSize().cx;
    lf.lfCharSet = s.font.charSet;
    std::memcpy(lf.lfFaceName, s.font.faceName, LF_FACESIZE);
    auto font = CFont::CreateFontIndirect(lf);
    return PeerSetup { font->GetResolvedFile(), main->FontSize().cy, main->FontSize().cx };
}

void BM_FreeTypeSameGlyphs(benchmark::State& state)
{
    static PeerSetup setup = FittedFace();
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    if (FT_New_Face(library, setup.file.c_str(), 0, &face) != 0) {
        state.SkipWithError("face");
        return;
    }
    std::u32string text = DecodeToUnicode(932, kText);
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(kBoxWidth) * kBoxHeight * 4);
    for (auto _ : state) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(setup.pixelHeight));
        std::size_t at = 0;
        for (char32_t c : text) {
            if (c == '\n')
                continue;
            FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP);
            const FT_Bitmap& b = face->glyph->bitmap;
            for (unsigned row = 0; row < b.rows; ++row)
                for (unsigned col = 0; col < b.width; ++col)
                    canvas[(at + row * kBoxWidth + col) % canvas.size()] = (b.buffer[row * b.pitch + (col >> 3)] >> (7 - (col & 7))) & 1 ? 255 : 0;
            at += b.width;
        }
        benchmark::DoNotOptimize(canvas.data());
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void BM_BoxFilter(benchmark::State& state)
{
    TextEffectSettings s = CardSettings();
    CTextBlock block(&s, kText);
    block.SetBox(kBoxWidth, kBoxHeight);
    block.Rasterise();
    const CByteBitmap* coverage = block.Coverage();
    int radius = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto soft = block.SoftenCoverage(*coverage, radius, 6);
        benchmark::DoNotOptimize(soft->Bits());
    }
    state.SetItemsProcessed(state.iterations() * coverage->Width() * coverage->Height());
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("engine_fit_outline_render", BM_EngineFitAndRender)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("freetype_same_glyphs", BM_FreeTypeSameGlyphs)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("box_filter", BM_BoxFilter)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);
    bench::RatioReporter reporter;
    bench::RunWith(reporter, argc, argv);
    reporter.PrintRatio("textfx.freetype", "freetype_same_glyphs", "engine_fit_outline_render");
    // Radius 1 over radius 16: about 1 when the filter's cost does not grow with the radius.
    reporter.PrintRatio("textfx.soften.radius", "box_filter/1", "box_filter/16");
    return 0;
}
