// JPEG load and save through the wrapper against libjpeg-turbo called in
// process with the same settings on the same photos (blue, green, red rows,
// floating-point DCT, quality 95 for saving), and the container files against
// the sum of their parts. Photos: the JPEG wallpapers in /usr/share/backgrounds
// (installed by the set-up script), or TESSERA_BENCH_PHOTOS (a folder); without
// either, two generated pictures. The figures are printed after the runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/LibjpegLoop.h"
#include "bench/common/RatioReport.h"

#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "imaging/files/GvImageFile.h"
#include "imaging/jpeg/PLOMJpegReader.h"
#include "imaging/jpeg/PLOMJpegWriter.h"
#include "platform/system/Paths.h"

namespace {

// Measures JPEG loading and saving, and picture-with-mask container files, against peers doing
// equivalent work. Prepare collects the photos and decodes them once into a shared list, which
// must be filled before any benchmark runs. The load benchmarks read the files again, while the
// save benchmarks encode the decoded pictures. The container benchmarks derive a picture with
// alpha, its colour part and its mask from the first photo. main owns the decoded blocks and frees
// them after the last run.
struct Photo {
    std::string jpeg;  // the photo
    BITMAPINFOHEADER* picture { nullptr };  // decoded by the wrapper, the writer's input
};

// One list for the whole process. Copying a Photo copies only the pointer to its pixels, so the
// blocks are freed once, through this list, at the end of main.
std::vector<Photo>& Photos()
{
    static std::vector<Photo> photos;
    return photos;
}

std::vector<std::string> FindPhotos()
{
    std::vector<std::string> found;
    const char* env = std::getenv("TESSERA_BENCH_PHOTOS");
    // An unset or empty variable selects the default folder; a set one replaces it rather than
    // adding to it.
    std::string folder = env && *env ? env : "/usr/share/backgrounds";
    // A folder that cannot be opened gives an empty list, which sends Prepare to the generated
    // pictures.
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // The match is case-sensitive, and the length test drops a file named just .jpg.
            if (name.size() > 4 && (name.ends_with(".jpg") || name.ends_with(".JPG") || name.ends_with(".jpeg")))
                found.push_back(folder + "/" + name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting keeps the first photo, which the container benchmarks
    // use, the same from run to run.
    std::sort(found.begin(), found.end());
    return found;
}

void Prepare()
{
    std::vector<std::string> files = FindPhotos();
    if (files.empty()) {
        // The width becomes part of the file name, so the sizes listed here need different widths.
        for (auto [w, h] : { std::pair { 3000, 2000 }, { 1600, 1200 } }) {
            CGvDib24 picture;
            picture.Create(w, h, 0u);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    picture.SetPixel(x, y, static_cast<std::uint32_t>(x * 255 / w) << 16 | static_cast<std::uint32_t>(y * 255 / h) << 8
                                               | ((x * 7 + y * 13) & 0x3F));
            std::string path = GetTempFolder() + "bench-" + std::to_string(w) + ".jpg";
            CGvImageFile file;
            file.Save(&picture, path.c_str(), GV_FILE_JPEG);
            files.push_back(path);
        }
    }
    PLOMJpegReader reader;
    for (const std::string& jpeg : files) {
        Photo photo;
        photo.jpeg = jpeg;
        // Decoded once outside the timings; the block stays with the list until main frees it.
        photo.picture = reader.Load(jpeg.c_str(), nullptr);
        // A file the reader cannot decode is left out, so later code can use picture without a
        // null check.
        if (!photo.picture)
            continue;
        Photos().push_back(photo);
    }
}

// Sums the decoded sizes, converting to double before multiplying so that large photos cannot
// overflow. The two generated pictures give 6 + 1.92 = 7.92.
double Megapixels()
{
    double mp = 0;
    for (const Photo& p : Photos())
        mp += static_cast<double>(p.picture->biWidth) * p.picture->biHeight / 1e6;
    return mp;
}

void LoadWrapper(benchmark::State& state)
{
    PLOMJpegReader reader;
    for (auto _ : state)
        for (const Photo& p : Photos())
            std::free(reader.Load(p.jpeg.c_str(), nullptr));
    // The counter takes the amount of one iteration and scales it by the iteration count over the
    // time: 7.92 megapixels in 0.1 s per pass shows as 79.2.
    state.counters["MP/s"] = benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

void LoadLibjpeg(benchmark::State& state)
{
    for (auto _ : state)
        for (const Photo& p : Photos()) {
            // Declared inside the loop so that its memory is obtained and released per photo, as
            // it is for the wrapper's blocks.
            bench::BgrPicture picture;
            bench::LibjpegDecodeFile(p.jpeg.c_str(), picture);
            benchmark::DoNotOptimize(picture.rows.data());
        }
    state.counters["MP/s"] = benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

void SaveWrapper(benchmark::State& state)
{
    PLOMJpegWriter writer;
    // Set once before the loop, since the same writer serves all the photos.
    writer.SetQuality(95);
    for (auto _ : state)
        for (const Photo& p : Photos())
            writer.Save(p.picture, "/dev/null", nullptr);
    state.counters["MP/s"] = benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

void SaveLibjpeg(benchmark::State& state)
{
    for (auto _ : state)
        for (const Photo& p : Photos()) {
            // Writing to the null device leaves out disk time; opening and closing stay inside the
            // timing, because the wrapper is given a path too.
            std::FILE* out = std::fopen("/dev/null", "wb");
            const BITMAPINFOHEADER* b = p.picture;
            // The pixels follow the header directly, with no palette between. Rows are padded to
            // four bytes: 1601 pixels take 4803 bytes and a stride of 4804.
            bench::LibjpegEncode(reinterpret_cast<const std::uint8_t*>(b + 1), b->biWidth, b->biHeight,
                                 (static_cast<std::size_t>(b->biWidth) * 3 + 3) & ~std::size_t(3), out);
            std::fclose(out);
        }
    state.counters["MP/s"] = benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

// --- Containers against their parts ---------------------------------------------

struct ContainerInput {
    CGvDib32 picture;  // the first photo with a made-up alpha
    CGvDib24 colour;
    CGvDibMask mask;
};

// Built on first use, when Prepare has filled the list, and kept for all the container benchmarks.
// It needs at least one photo, which main checks before registering anything.
ContainerInput& Container()
{
    static std::unique_ptr<ContainerInput> input = [] {
        auto made = std::make_unique<ContainerInput>();
        ContainerInput& in = *made;
        const BITMAPINFOHEADER* source = Photos().front().picture;
        int w = source->biWidth, h = source->biHeight;
        CGvDib24 photo;
        photo.Create(w, h, 0u);
        // Copies the whole block at once, padding included, so the canvas and the decoded picture
        // must share stride and row order.
        std::memcpy(photo.GetBits(), source + 1, static_cast<std::size_t>(photo.GetStride()) * h);
        in.picture.Copy(&photo);
        // The left half becomes opaque and the right half gets alpha 0x40, so the mask holds two
        // levels. At width 3000 the change is between x = 1499 and 1500.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                in.picture.SetPixel(x, y, (in.picture.GetPixel(x, y) & 0xFFFFFF) | (x < w / 2 ? 0xFF000000u : 0x40000000u));
        // Both parts are taken after the alpha is written; copied earlier, the mask would miss it.
        in.colour.Copy(&in.picture);
        in.mask.Copy(&in.picture);
        return made;
    }();
    return *input;
}

// Keeps the joined paths so that they are not built again in the timed loops. Map entries do not
// move, so the returned reference stays valid when other names are added.
const std::string& OutPath(const char* name)
{
    static std::map<std::string, std::string> paths;
    std::string& path = paths[name];
    if (path.empty())
        path = GetTempFolder() + name;
    return path;
}

void ContainerSave(benchmark::State& state, int type)
{
    ContainerInput& in = Container();
    CGvImageFile file;
    for (auto _ : state)
        file.Save(&in.picture, OutPath("bench-container").c_str(), type);
}

void PartsSave(benchmark::State& state, int colourType)
{
    ContainerInput& in = Container();
    CGvImageFile file;
    for (auto _ : state) {
        // Colour and mask are written as two files, together the content that ContainerSave puts
        // into one.
        file.Save(&in.colour, OutPath("bench-part1").c_str(), colourType);
        file.Save(&in.mask, OutPath("bench-part2").c_str(), GV_FILE_RUNL);
    }
}

void ContainerLoad(benchmark::State& state, int type)
{
    ContainerInput& in = Container();
    CGvImageFile file;
    // Saved here, not left over from ContainerSave: the container types share this file name, and
    // a filter may have skipped the save benchmark.
    file.Save(&in.picture, OutPath("bench-container").c_str(), type);
    for (auto _ : state)
        CGvLibBase::Free(file.Load(OutPath("bench-container").c_str()));
}

void PartsLoad(benchmark::State& state, int colourType)
{
    ContainerInput& in = Container();
    CGvImageFile file;
    // Both part files are written anew in this colour type, because the other container's parts
    // use the same names.
    file.Save(&in.colour, OutPath("bench-part1").c_str(), colourType);
    file.Save(&in.mask, OutPath("bench-part2").c_str(), GV_FILE_RUNL);
    for (auto _ : state) {
        CGvLibBase::Free(file.Load(OutPath("bench-part1").c_str()));
        CGvLibBase::Free(file.Load(OutPath("bench-part2").c_str()));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Prepare();
    if (Photos().empty()) {
        std::fprintf(stderr, "no photos\n");
        return 1;
    }
    std::printf("%zu photos, %.1f megapixels in all\n", Photos().size(), Megapixels());
    // UseRealTime appends /real_time to the reported name, which is why the JPEG ratio strings
    // below carry that ending.
    benchmark::RegisterBenchmark("jpeg_load/wrapper", LoadWrapper)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("jpeg_load/libjpeg", LoadLibjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("jpeg_save/wrapper", SaveWrapper)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("jpeg_save/libjpeg", SaveLibjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
    const struct {
        const char* name;
        // The colour type is the format in which the parts benchmarks store the picture without
        // its mask.
        int type, colourType;
    } containers[] = { { "jpgmask", GV_FILE_JPGMASK, GV_FILE_JPEG }, { "imc", GV_FILE_CBMPMASK, GV_FILE_CBMP } };
    for (const auto& c : containers) {
        const std::string name = c.name;
        // The type is bound as an extra argument, so one function serves both containers. These
        // runs keep the default CPU time and get no name suffix.
        benchmark::RegisterBenchmark((name + "_save/container").c_str(), ContainerSave, c.type)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "_save/parts").c_str(), PartsSave, c.colourType)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "_load/container").c_str(), ContainerLoad, c.type)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "_load/parts").c_str(), PartsLoad, c.colourType)->Unit(benchmark::kMillisecond);
    }
    bench::RatioReporter reporter;
    bench::RunWith(reporter, argc, argv);
    reporter.PrintRatio("jpeg.load.libjpeg", "jpeg_load/libjpeg/real_time", "jpeg_load/wrapper/real_time");
    reporter.PrintRatio("jpeg.save.libjpeg", "jpeg_save/libjpeg/real_time", "jpeg_save/wrapper/real_time");
    for (const auto& c : containers)
        for (const char* way : { "save", "load" }) {
            const std::string base = std::string(c.name) + "_" + way;
            reporter.PrintRatio(std::string("container.") + c.name + "." + way, base + "/parts", base + "/container");
        }
    // Only after all runs, as the save benchmarks read these blocks. They are released with free,
    // like the reader's results in LoadWrapper.
    for (Photo& p : Photos())
        std::free(p.picture);
    return 0;
}
