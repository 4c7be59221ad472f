// JPEG load and save through the wrapper against djpeg / cjpeg of the same
// libjpeg-turbo on the same photos in the same run (floating-point DCT and
// quality 95 on both sides, output to /dev/null for the tools), and the
// container files against the sum of their parts. The ratios are printed at the
// end. Photos: the JPEG wallpapers in /usr/share/backgrounds (installed by the
// set-up script), or TESSERA_BENCH_PHOTOS (a folder); without either, two
// generated pictures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <dirent.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "imaging/files/GvImageFile.h"
#include "imaging/jpeg/PLOMJpegReader.h"
#include "imaging/jpeg/PLOMJpegWriter.h"
#include "platform/system/Paths.h"

extern char** environ;

namespace {

struct Photo {
    std::string jpeg;  // the photo
    std::string ppm;   // its decoded pixels, cjpeg's input
    BITMAPINFOHEADER* picture { nullptr };  // decoded by the wrapper, the writer's input
};

std::vector<Photo>& Photos()
{
    static std::vector<Photo> photos;
    return photos;
}

void WritePpm(const BITMAPINFOHEADER* picture, const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fprintf(f, "P6\n%d %d\n255\n", static_cast<int>(picture->biWidth), static_cast<int>(picture->biHeight));
    std::size_t stride = (static_cast<std::size_t>(picture->biWidth) * 3 + 3) & ~std::size_t(3);
    const auto* bits = reinterpret_cast<const unsigned char*>(picture + 1);
    std::vector<unsigned char> row(static_cast<std::size_t>(picture->biWidth) * 3);
    for (int y = picture->biHeight - 1; y >= 0; --y) {
        const unsigned char* p = bits + stride * y;
        for (int x = 0; x < picture->biWidth; ++x) {
            row[3 * x] = p[3 * x + 2];
            row[3 * x + 1] = p[3 * x + 1];
            row[3 * x + 2] = p[3 * x];
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
}

std::vector<std::string> FindPhotos()
{
    std::vector<std::string> found;
    const char* env = std::getenv("TESSERA_BENCH_PHOTOS");
    std::string folder = env && *env ? env : "/usr/share/backgrounds";
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && (name.ends_with(".jpg") || name.ends_with(".JPG") || name.ends_with(".jpeg")))
                found.push_back(folder + "/" + name);
        }
        closedir(d);
    }
    std::sort(found.begin(), found.end());
    return found;
}

void Prepare()
{
    std::vector<std::string> files = FindPhotos();
    if (files.empty()) {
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
        photo.picture = reader.Load(jpeg.c_str(), nullptr);
        if (!photo.picture)
            continue;
        photo.ppm = GetTempFolder() + "bench-" + std::to_string(Photos().size()) + ".ppm";
        WritePpm(photo.picture, photo.ppm);
        Photos().push_back(photo);
    }
}

void Run(std::vector<const char*> argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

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
    state.counters["MP/s"] = benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

void LoadDjpeg(benchmark::State& state)
{
    for (auto _ : state)
        for (const Photo& p : Photos())
            Run({ "djpeg", "-dct", "float", "-outfile", "/dev/null", p.jpeg.c_str() });
    state.counters["MP/s"] = benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

void SaveWrapper(benchmark::State& state)
{
    PLOMJpegWriter writer;
    writer.SetQuality(95);
    for (auto _ : state)
        for (const Photo& p : Photos())
            writer.Save(p.picture, "/dev/null", nullptr);
    state.counters["MP/s"] = benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

void SaveCjpeg(benchmark::State& state)
{
    for (auto _ : state)
        for (const Photo& p : Photos())
            Run({ "cjpeg", "-quality", "95", "-dct", "float", "-outfile", "/dev/null", p.ppm.c_str() });
    state.counters["MP/s"] = benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

// --- Containers against their parts ---------------------------------------------

struct ContainerInput {
    CGvDib32 picture;  // the first photo with a made-up alpha
    CGvDib24 colour;
    CGvDibMask mask;
};

ContainerInput& Container()
{
    static std::unique_ptr<ContainerInput> input = [] {
        auto made = std::make_unique<ContainerInput>();
        ContainerInput& in = *made;
        const BITMAPINFOHEADER* source = Photos().front().picture;
        int w = source->biWidth, h = source->biHeight;
        CGvDib24 photo;
        photo.Create(w, h, 0u);
        std::memcpy(photo.GetBits(), source + 1, static_cast<std::size_t>(photo.GetStride()) * h);
        in.picture.Copy(&photo);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                in.picture.SetPixel(x, y, (in.picture.GetPixel(x, y) & 0xFFFFFF) | (x < w / 2 ? 0xFF000000u : 0x40000000u));
        in.colour.Copy(&in.picture);
        in.mask.Copy(&in.picture);
        return made;
    }();
    return *input;
}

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
        file.Save(&in.colour, OutPath("bench-part1").c_str(), colourType);
        file.Save(&in.mask, OutPath("bench-part2").c_str(), GV_FILE_RUNL);
    }
}

void ContainerLoad(benchmark::State& state, int type)
{
    ContainerInput& in = Container();
    CGvImageFile file;
    file.Save(&in.picture, OutPath("bench-container").c_str(), type);
    for (auto _ : state)
        CGvLibBase::Free(file.Load(OutPath("bench-container").c_str()));
}

void PartsLoad(benchmark::State& state, int colourType)
{
    ContainerInput& in = Container();
    CGvImageFile file;
    file.Save(&in.colour, OutPath("bench-part1").c_str(), colourType);
    file.Save(&in.mask, OutPath("bench-part2").c_str(), GV_FILE_RUNL);
    for (auto _ : state) {
        CGvLibBase::Free(file.Load(OutPath("bench-part1").c_str()));
        CGvLibBase::Free(file.Load(OutPath("bench-part2").c_str()));
    }
}

// Collects the real times so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Prepare();
    if (Photos().empty()) {
        std::fprintf(stderr, "no photos\n");
        return 1;
    }
    std::printf("%zu photos, %.1f megapixels in all\n", Photos().size(), Megapixels());
    benchmark::RegisterBenchmark("jpeg_load/wrapper", LoadWrapper)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("jpeg_load/djpeg", LoadDjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("jpeg_save/wrapper", SaveWrapper)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("jpeg_save/cjpeg", SaveCjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("jpgmask_save/container", ContainerSave, GV_FILE_JPGMASK)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("jpgmask_save/parts", PartsSave, GV_FILE_JPEG)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("jpgmask_load/container", ContainerLoad, GV_FILE_JPGMASK)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("jpgmask_load/parts", PartsLoad, GV_FILE_JPEG)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("imcmask_save/container", ContainerSave, GV_FILE_CBMPMASK)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("imcmask_save/parts", PartsSave, GV_FILE_CBMP)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("imcmask_load/container", ContainerLoad, GV_FILE_CBMPMASK)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("imcmask_load/parts", PartsLoad, GV_FILE_CBMP)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* name, const std::string& ours, const std::string& theirs) {
        auto a = reporter.seconds.find(ours), b = reporter.seconds.find(theirs);
        if (a != reporter.seconds.end() && b != reporter.seconds.end() && b->second > 0)
            std::printf("%-34s %.3f\n", name, a->second / b->second);
    };
    std::printf("\nratios (time / peer's time; the goal for JPEG is at most 1.10)\n");
    ratio("JPEG load, wrapper / djpeg", "jpeg_load/wrapper/real_time", "jpeg_load/djpeg/real_time");
    ratio("JPEG save, wrapper / cjpeg", "jpeg_save/wrapper/real_time", "jpeg_save/cjpeg/real_time");
    ratio("JPG@ save, container / parts", "jpgmask_save/container", "jpgmask_save/parts");
    ratio("JPG@ load, container / parts", "jpgmask_load/container", "jpgmask_load/parts");
    ratio("Imc@ save, container / parts", "imcmask_save/container", "imcmask_save/parts");
    ratio("Imc@ load, container / parts", "imcmask_load/container", "imcmask_load/parts");
    for (Photo& p : Photos()) {
        std::free(p.picture);
        std::remove(p.ppm.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
