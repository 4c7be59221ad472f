// Saving and opening cards against the codec work they contain, and placing a
// photo against decoding it, measured in the same run:
// - saveload.codecs: save plus load of the sample card (every picture row,
//   both photos, two effect texts, three plain texts) against the codec calls
//   alone on the same pictures: "BMPV" for the thumbnail, preview, composite,
//   background and the colours of the containers, libjpeg for the photos,
//   "RunL" for the masks, encoded into memory and decoded back; the lower of
//   the landscape and portrait figures;
// - save.effects: saving a card with an 8 MP photo and sharpen plus hue
//   switched on against the same save with no effects;
// - photo.place.libjpeg: decoding an 8 MP photo and placing it on the card
//   (full-resolution photo, screen copy, fitting) against the libjpeg decode.
// The 8 MP photo is /usr/share/backgrounds' 3264 x 2448 wallpaper when it is
// there (TESSERA_BENCH_PHOTO names another), else a generated one.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/LibjpegLoop.h"
#include "bench/common/RatioReport.h"
#include "crunchpix/codec.h"
#include "document/CardDocument.h"
#include "document/SavedCardFile.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "imaging/files/GvImageFile.h"
#include "imaging/files/RunLength.h"
#include "platform/system/Paths.h"
#include "platform/window/App.h"
#include "platform/window/Wnd.h"
#include "tools/temwriter/TemWriter.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_cardfiles";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return *app;
}

CWnd& Host()
{
    static CWnd host;
    static bool made = (host.CreateEx(0, 0, "host", WS_POPUP, 0, 0, 900, 700, nullptr), true);
    (void)made;
    return host;
}

struct Card {
    std::string folder;
    std::string templateName;
    CCardDocument card;
    CCardDocument loaded;

    explicit Card(bool landscape, const std::string& name)
    {
        App();
        folder = GetTempFolder() + name + "/";
        std::filesystem::create_directories(folder);
        SampleTemplate sample;
        sample.landscape = landscape;
        WriteSampleTemplate(sample, folder, "", "");
        templateName = SampleTemplateName(sample) + ".Tem";
        card.SetHost(&Host(), folder.c_str(), 0, 0, 0, 0);
        loaded.SetHost(&Host(), folder.c_str(), 0, 0, 0, 0);
        card.LoadTemplate(templateName.c_str(), 1, nullptr);
        card.Save(folder.c_str(), "bench", 1, 1, nullptr);
    }
};

Card& SampleCard(bool landscape)
{
    static Card landscapeCard(true, "bench-landscape"), portraitCard(false, "bench-portrait");
    return landscape ? landscapeCard : portraitCard;
}

// ---- the codec calls of a save and a load ----

struct Bytes {
    char* data { nullptr };
    std::size_t size { 0 };
    ~Bytes() { std::free(data); }
};

enum class Codec { Bmpv, Jpeg, RunL };

// One picture as the codecs see it, with its file bytes for the decoder.
struct CodecPicture {
    Codec codec;
    const PackedDib* block;
    std::unique_ptr<Bytes> file { std::make_unique<Bytes>() };
    bool decoded;  // the load reads it (the rows)
};

void Encode(const CodecPicture& p, std::FILE* out)
{
    const PackedDib* b = p.block;
    const int w = b->biWidth, h = b->biHeight;
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(b) + PackedDibPixelOffset(b);
    switch (p.codec) {
    case Codec::Bmpv:
        crunchpix::WriteBmpv(out, crunchpix::Picture { w, h, crunchpix::Stride(w), pixels });
        break;
    case Codec::Jpeg:
        bench::LibjpegEncode(pixels, w, h, crunchpix::Stride(w), out);
        break;
    case Codec::RunL: {
        std::size_t n = 0;
        const std::size_t raw = PackedDibByteSize(b) - sizeof(BITMAPINFOHEADER);
        std::uint8_t* stream = RunLengthPack(reinterpret_cast<const std::uint8_t*>(b) + sizeof(BITMAPINFOHEADER), raw, &n);
        std::fwrite(stream, 1, n, out);
        CGvLibBase::Free(stream);
        break;
    }
    }
}

void Decode(const CodecPicture& p, std::vector<std::uint8_t>& scratch)
{
    const std::size_t bytes = PackedDibByteSize(p.block);
    scratch.resize(bytes);
    if (p.codec == Codec::RunL) {
        RunLengthUnpack(reinterpret_cast<const std::uint8_t*>(p.file->data), p.file->size, scratch.data() + 40, bytes - 40);
        return;
    }
    std::FILE* in = fmemopen(p.file->data, p.file->size, "rb");
    if (p.codec == Codec::Bmpv) {
        crunchpix::LoadStream(in, scratch.data(), bytes);
    } else {
        bench::BgrPicture picture;
        bench::LibjpegDecode(in, picture);
    }
    std::fclose(in);
}

// The pictures a save encodes and a load decodes, split as the containers
// split them, each encoded once so the decoders have their input.
struct CodecWork {
    std::vector<std::unique_ptr<CGvDib>> keep;
    std::vector<std::unique_ptr<std::uint8_t[]>> copies;
    std::vector<CodecPicture> pictures;

    // The card's own blocks go when another benchmark changes its photo.
    const PackedDib* Copy(const PackedDib* block)
    {
        const std::size_t bytes = PackedDibByteSize(block);
        copies.push_back(std::make_unique<std::uint8_t[]>(bytes));
        std::memcpy(copies.back().get(), block, bytes);
        return reinterpret_cast<const PackedDib*>(copies.back().get());
    }

    template <class Image>
    const PackedDib* Keep(std::unique_ptr<Image> image)
    {
        const PackedDib* block = image->GetBlock();
        keep.push_back(std::move(image));
        return block;
    }

    void Add(Codec codec, const PackedDib* block, bool decoded)
    {
        CodecPicture p { codec, block, std::make_unique<Bytes>(), decoded };
        std::FILE* out = open_memstream(&p.file->data, &p.file->size);
        Encode(p, out);
        std::fclose(out);
        pictures.push_back(std::move(p));
    }

    explicit CodecWork(CCardDocument& card)
    {
        CGvLayerCanvas& canvas = *card.GetCanvas();
        for (auto [w, h] : { std::pair { 120, 72 }, { 300, 180 } }) {
            auto scaled = std::make_unique<CGvDib24>();
            if (!card.IsLandscape())
                std::swap(w, h);
            scaled->CreateScaled(&canvas, w, h);
            Add(Codec::Bmpv, Keep(std::move(scaled)), false);
        }
        auto composite = std::make_unique<CGvDib24>();
        composite->Copy(&canvas);
        Add(Codec::Bmpv, Keep(std::move(composite)), false);
        for (int row = 0; row < kSavedCardRowCount; ++row) {
            CGvDib* image = card.GetFullPhoto(row);
            if (image == nullptr)
                image = canvas.GetLayerImage(row);
            if (image == nullptr)
                continue;
            if (row == 0) {
                Add(Codec::Bmpv, Copy(image->GetBlock()), true);
            } else if (row == 1 || row == 4) {
                Add(Codec::Jpeg, Copy(image->GetBlock()), true);
            } else if (row == 2 || row == 5) {
                Add(Codec::RunL, Copy(image->GetBlock()), true);
            } else if (row == 3 || row == 6 || row == 10 || row == 11) {
                auto colour = std::make_unique<CGvDib24>();
                auto mask = std::make_unique<CGvDibMask>();
                colour->Copy(image);
                mask->Copy(image);
                Add(Codec::Bmpv, Keep(std::move(colour)), true);
                Add(Codec::RunL, Keep(std::move(mask)), true);
            }
            // Clips are stored as plain bitmaps: no codec work.
        }
    }
};

void CardSaveLoad(benchmark::State& state, bool landscape)
{
    Card& c = SampleCard(landscape);
    for (auto _ : state) {
        c.card.Save(c.folder.c_str(), "bench", 1, 1, nullptr);
        c.loaded.LoadSavedCard(c.card.GetSavedCardFile().GetPath(), nullptr);
    }
}

void CodecsSaveLoad(benchmark::State& state, bool landscape)
{
    static CodecWork landscapeWork(SampleCard(true).card), portraitWork(SampleCard(false).card);
    const CodecWork& work = landscape ? landscapeWork : portraitWork;
    std::vector<std::uint8_t> scratch;
    for (auto _ : state) {
        for (const CodecPicture& p : work.pictures) {
            Bytes file;
            std::FILE* out = open_memstream(&file.data, &file.size);
            Encode(p, out);
            std::fclose(out);
        }
        for (const CodecPicture& p : work.pictures)
            if (p.decoded)
                Decode(p, scratch);
    }
}

// ---- the 8 MP photo ----

const std::string& PhotoPath()
{
    static const std::string path = [] {
        const char* env = std::getenv("TESSERA_BENCH_PHOTO");
        std::string found = env && *env ? env : "/usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg";
        if (std::filesystem::exists(found))
            return found;
        CGvDib24 photo;
        const int w = 3264, h = 2448;
        photo.Create(w, h, 0u);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                photo.SetPixel(x, y, static_cast<std::uint32_t>(x * 255 / w) << 16 | static_cast<std::uint32_t>(y * 255 / h) << 8
                                   | (((x * 7) ^ (y * 13)) & 0x3F));
        found = GetTempFolder() + "bench-8mp.jpg";
        CGvImageFile file;
        file.Save(&photo, found.c_str(), GV_FILE_JPEG);
        return found;
    }();
    return path;
}

PackedDib* LoadPhotoForCard()
{
    CGvImageFile file;
    return static_cast<PackedDib*>(CGvLibBase::UnregisterBlock(file.Load(PhotoPath().c_str())));
}

Card& EffectsCard(bool effects)
{
    static std::unique_ptr<Card> cards[2];
    std::unique_ptr<Card>& c = cards[effects ? 1 : 0];
    if (!c) {
        c = std::make_unique<Card>(true, effects ? "bench-effects" : "bench-plain");
        c->card.SetPhoto(1, LoadPhotoForCard());
        if (effects) {
            EffectSetting* e = c->card.GetEffects(c->card.SlotToRow(1));
            e[1] = EffectSetting { 1, 0, 255 };    // sharpen
            e[9] = EffectSetting { 1, 128, 255 };  // hue
        }
        c->card.Save(c->folder.c_str(), "bench", 1, 1, nullptr);
    }
    return *c;
}

void SaveWithEffects(benchmark::State& state, bool effects)
{
    Card& c = EffectsCard(effects);
    for (auto _ : state)
        c.card.Save(c.folder.c_str(), "bench", 1, 1, nullptr);
}

void PlacePhoto(benchmark::State& state)
{
    // A card of its own: the save-and-load card keeps its sample photo.
    static Card c(true, "bench-place");
    for (auto _ : state) {
        CGvImageFile file;
        PackedDib* block = static_cast<PackedDib*>(CGvLibBase::UnregisterBlock(file.Load(PhotoPath().c_str())));
        c.card.SetPhoto(1, block);
    }
}

void DecodePhoto(benchmark::State& state)
{
    for (auto _ : state) {
        bench::BgrPicture picture;
        bench::LibjpegDecodeFile(PhotoPath().c_str(), picture);
        benchmark::DoNotOptimize(picture.rows.data());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (const bool landscape : { true, false }) {
        const std::string orientation = landscape ? "landscape" : "portrait";
        benchmark::RegisterBenchmark(("saveload/" + orientation + "/card").c_str(), CardSaveLoad, landscape)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("saveload/" + orientation + "/codecs").c_str(), CodecsSaveLoad, landscape)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("save_effects/none", SaveWithEffects, false)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("save_effects/sharpen_hue", SaveWithEffects, true)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("photo_place/card", PlacePhoto)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("photo_place/libjpeg", DecodePhoto)->Unit(benchmark::kMillisecond)->UseRealTime();
    bench::RatioReporter reporter;
    bench::RunWith(reporter, argc, argv);
    reporter.Print("saveload.codecs",
                   reporter.Minimum({ { "saveload/landscape/codecs/real_time", "saveload/landscape/card/real_time" },
                                      { "saveload/portrait/codecs/real_time", "saveload/portrait/card/real_time" } }));
    reporter.PrintRatio("save.effects", "save_effects/none/real_time", "save_effects/sharpen_hue/real_time");
    reporter.PrintRatio("photo.place.libjpeg", "photo_place/libjpeg/real_time", "photo_place/card/real_time");
    return 0;
}
