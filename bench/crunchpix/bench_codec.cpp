// "BMPV" and "BMPR" against zlib's whole path on the same pixels: a PNG-style
// Sub filter (left difference per row, one filter byte per row) plus deflate at
// level 6 with the default strategy; inflate plus un-filter back.
//
// Photos: up to three JPEG pictures of /usr/share/backgrounds (the installer
// brings a package of them), decoded at half size. Without them, photo-like
// pictures are generated. Flat artwork is drawn here.
//
// At the end a summary gives throughputs and the ratios to zlib (medians of the
// repetitions), then the figures.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common/RatioReport.h"
#include "crunchpix/codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One picture held in memory. RawBytes counts three bytes per pixel without the row padding, so it
// is the amount of pixel data every codec is measured by, not pixels.size().
struct Image {
    std::string name;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    Bytes pixels;  // rows in memory order, blue green red, 4-byte stride
    std::size_t RawBytes() const { return 3 * static_cast<std::size_t>(width) * height; }
};

// The zero fill also covers the padding at the end of each row. BM_Decode compares whole pixel
// buffers, padding included, so source and target pictures both have to start from the same fill.
Image Blank(const std::string& name, int width, int height)
{
    Image image;
    image.name = name;
    image.width = width;
    image.height = height;
    image.stride = crunchpix::Stride(width);
    image.pixels.assign(image.stride * height, 0);
    return image;
}

// Returns false when the file can't be opened or libjpeg reports an error; out may then already
// hold a partly filled picture, so the caller must drop it.
bool DecodeJpeg(const std::string& path, const std::string& name, Image& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    // libjpeg does not allow error_exit to return. The throw leaves the decoding calls for the
    // catch below, after which the decompressor and the file are still released.
    jerr.error_exit = [](j_common_ptr) { throw std::runtime_error("jpeg"); };
    bool ok = true;
    try {
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, f);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_BGR;
        // libjpeg scales while decoding and rounds the size up, so a source 4001 pixels wide comes
        // out 2001 wide. output_width and output_height are read only after jpeg_start_decompress,
        // which settles them.
        cinfo.scale_num = 1;
        cinfo.scale_denom = 2;
        jpeg_start_decompress(&cinfo);
        out = Blank(name, static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
        // jpeg_read_scanlines advances output_scanline, which ends the loop. Scanline 0, the top
        // of the picture, goes to the row at index height - 1.
        while (cinfo.output_scanline < cinfo.output_height) {
            // Bottom row first in memory.
            JSAMPROW row = out.pixels.data() + (out.height - 1 - cinfo.output_scanline) * out.stride;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
    } catch (const std::exception&) {
        ok = false;
    }
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return ok;
}

// Smooth fields with sensor noise and some texture, for machines without the
// photo package.
Image PhotoLike(const std::string& name, unsigned seed)
{
    Image image = Blank(name, 2048, 1365);
    // A fixed seed for each picture gives the same pixels on every run with the same standard
    // library, so file sizes and times can be compared between runs.
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 2.5);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double u = x / 300.0;
            const double v = y / 260.0;
            const double base = 110 + 60 * std::sin(u + 0.7 * std::cos(v)) + 25 * std::sin(3.1 * v + u * 0.3);
            const double texture = 12 * std::sin(x * 0.37 + std::sin(y * 0.11) * 4) * std::cos(y * 0.29);
            std::uint8_t* p = image.pixels.data() + y * image.stride + 3 * x;
            // Before noise the three channels stay between 8 and 220.5, so the clamp below acts
            // only on rare large noise values. It is still needed, because converting a negative
            // double to a byte is undefined. Each channel takes its own noise draw, so the noise
            // differs between the channels.
            const double channel[3] = {base * 0.8 + texture, base + texture * 0.7, base * 1.1 - texture * 0.5};
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::clamp(channel[c] + noise(rng), 0.0, 255.0));
        }
    return image;
}

// Card-style artwork: a few flat colours, rectangles, discs and strokes.
Image FlatArtwork()
{
    Image image = Blank("flat artwork", 1320, 792);
    const std::uint8_t palette[][3] = {{250, 248, 240}, {40, 40, 200}, {30, 160, 60},
                                       {20, 20, 20},    {0, 200, 250}, {180, 60, 160}};
    // Clips to the picture, so the shapes and strokes below may start inside and run over an edge
    // without checks of their own.
    auto put = [&](int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height)
            std::memcpy(image.pixels.data() + y * image.stride + 3 * x, palette[c], 3);
    };
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            put(x, y, 0);
    // The seed and the order of the draws together fix the artwork. Adding, removing or moving an
    // rng call changes every shape after it, and with that the file sizes and times.
    std::mt19937 rng(42);
    for (int i = 0; i < 40; ++i) {
        const int x0 = static_cast<int>(rng() % image.width);
        const int y0 = static_cast<int>(rng() % image.height);
        const int w = 20 + static_cast<int>(rng() % 200);
        const int h = 20 + static_cast<int>(rng() % 150);
        // Gives 1 to 5, so no shape is painted in palette entry 0, the background.
        const int c = 1 + static_cast<int>(rng() % 5);
        if (i % 2) {
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x)
                    put(x, y, c);
        } else {
            // The width doubles as the diameter: w runs from 20 to 219, so radii run from 10 to
            // 109.
            const int r = w / 2;
            for (int y = -r; y <= r; ++y)
                for (int x = -r; x <= r; ++x)
                    if (x * x + y * y <= r * r)
                        put(x0 + x, y0 + y, c);
        }
    }
    for (int i = 0; i < 30; ++i) {
        // An angle from 0 to 6.27 radians, about a full turn. The stroke takes 300 steps of one
        // pixel along it and paints three pixels side by side at each step.
        const double a = (rng() % 628) / 100.0;
        const int x0 = static_cast<int>(rng() % image.width);
        const int y0 = static_cast<int>(rng() % image.height);
        for (int t = 0; t < 300; ++t)
            for (int k = 0; k < 3; ++k)
                put(x0 + static_cast<int>(t * std::cos(a)) + k, y0 + static_cast<int>(t * std::sin(a)), 3);
    }
    return image;
}

// Builds the list on the first call and returns the same one afterwards. Benchmarks refer to
// pictures by their index here, so the list must not change once they are registered.
std::vector<Image>& Images()
{
    static std::vector<Image> images = [] {
        std::vector<Image> list;
        std::vector<std::string> files;
        const std::filesystem::path folder = "/usr/share/backgrounds";
        std::error_code ec;
        // With the error code given, a folder that can't be opened yields an empty range instead
        // of an exception, and the generated pictures take over.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".jpg" || ext == ".jpeg")
                files.push_back(entry.path().string());
        }
        // Directory order is unspecified; sorting makes the choice of pictures and their numbers
        // repeatable.
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            if (list.size() == 3)
                break;
            Image image;
            // A file that fails to decode uses up neither a place nor a number: if the second file
            // is broken, the third becomes "photo 2".
            if (DecodeJpeg(file, "photo " + std::to_string(list.size() + 1), image))
                list.push_back(std::move(image));
        }
        if (list.empty())
            for (unsigned i = 0; i < 3; ++i)
                list.push_back(PhotoLike("generated photo-like " + std::to_string(i + 1), 100 + i));
        list.push_back(FlatArtwork());
        return list;
    }();
    return images;
}

// The result points into the image's own pixels, so the image must outlive it.
crunchpix::Picture AsPicture(const Image& image)
{
    crunchpix::Picture p;
    p.width = image.width;
    p.height = image.height;
    p.stride = image.stride;
    p.pixels = image.pixels.data();
    return p;
}

// ---- our formats, through in-memory streams ----

using Writer = bool (*)(std::FILE*, const crunchpix::Picture&);
using Reader = bool (*)(std::FILE*, const crunchpix::Target&);

// Work buffers live outside the timed loops, for every codec alike.
struct Scratch {
    // Holds height * (3 * width + 1) bytes of filtered rows; only the zlib path uses it, in both
    // directions.
    Bytes filtered;
    // Usually longer than the encoded file: the size returned by the encoder tells how many
    // leading bytes count.
    Bytes out;
};

// Leaves the file at the start of scratch.out and returns its length; throws if the writer reports
// failure.
std::size_t Encode(const Image& image, Writer write, Scratch& scratch)
{
    Bytes& out = scratch.out;
    // Twice the raw size plus 1 MiB, as room for output larger than its input: 7,321,216 bytes for
    // the flat artwork. Later calls with the same picture resize to the same length and so neither
    // allocate nor clear anything.
    out.resize(image.RawBytes() * 2 + (1 << 20));
    std::FILE* f = fmemopen(out.data(), out.size(), "wb");
    setvbuf(f, nullptr, _IOFBF, 1 << 16);
    const bool ok = write(f, AsPicture(image));
    // The stream buffers up to 64 KiB, so the flush moves the last bytes into out. The position is
    // taken before fclose, since the stream can't be asked afterwards.
    std::fflush(f);
    const long size = std::ftell(f);
    std::fclose(f);
    if (!ok)
        throw std::runtime_error("encode failed");
    return static_cast<std::size_t>(size);
}

// Width and height come from the file, but stride and buffer from target, so target must have been
// made for a picture of the same size.
bool Decode(const Bytes& file, Image& target)
{
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(file.data()), file.size(), "rb");
    setvbuf(f, nullptr, _IOFBF, 1 << 16);
    // The start is read first because its format selects the reader, which then continues on the
    // same stream.
    const crunchpix::FileStart start = crunchpix::ReadStart(f);
    crunchpix::Target t;
    t.width = start.width;
    t.height = start.height;
    t.stride = target.stride;
    t.pixels = target.pixels.data();
    const bool ok = start.format == crunchpix::Format::Bmpv ? crunchpix::ReadBmpv(f, t) : crunchpix::ReadBmpr(f, t);
    std::fclose(f);
    return ok;
}

// ---- zlib's path ----

std::size_t ZlibEncode(const Image& image, Scratch& scratch)
{
    // Row padding is left out, so zlib compresses only real pixel bytes plus one filter byte per
    // row.
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(image.width);
    Bytes& filtered = scratch.filtered;
    filtered.resize((rowBytes + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels.data() + y * image.stride;
        std::uint8_t* out = filtered.data() + y * (rowBytes + 1);
        out[0] = 1;  // Sub
        // Subtracts the same colour of the pixel to the left, modulo 256; the first pixel has no
        // left neighbour and is stored as is. A 10 after a 250 gives -240, stored as 16, and
        // ZlibDecode gets back 250 + 16 = 266, which wraps to 10.
        for (std::size_t i = 0; i < rowBytes; ++i)
            out[1 + i] = static_cast<std::uint8_t>(row[i] - (i >= 3 ? row[i - 3] : 0));
    }
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    Bytes& out = scratch.out;
    // deflateBound depends on the settings, so it comes after deflateInit2. With that much room a
    // single Z_FINISH call can complete the stream, and any result but Z_STREAM_END is an error.
    out.resize(deflateBound(&z, filtered.size()));
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    const std::size_t size = z.total_out;
    deflateEnd(&z);
    return size;
}

bool ZlibDecode(const Bytes& stream, Image& target, Scratch& scratch)
{
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(target.width);
    Bytes& filtered = scratch.filtered;
    // The exact size ZlibEncode filtered, so one inflate call can finish. target must therefore
    // have the encoded picture's dimensions.
    filtered.resize((rowBytes + 1) * target.height);
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<std::uint8_t*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = filtered.data();
    z.avail_out = static_cast<uInt>(filtered.size());
    const int rc = inflate(&z, Z_FINISH);
    // Comes before the result is checked, so that the failure path frees zlib's state too.
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        return false;
    for (int y = 0; y < target.height; ++y) {
        // Skips the filter byte without looking at it: ZlibEncode writes the same filter on every
        // row.
        const std::uint8_t* in = filtered.data() + y * (rowBytes + 1) + 1;
        std::uint8_t* row = target.pixels.data() + y * target.stride;
        // Running sums of the differences, started again at zero for each row because the filter
        // starts afresh there.
        std::uint8_t b = 0, g = 0, r = 0;
        for (std::size_t i = 0; i < rowBytes; i += 3) {
            row[i] = b = static_cast<std::uint8_t>(b + in[i]);
            row[i + 1] = g = static_cast<std::uint8_t>(g + in[i + 1]);
            row[i + 2] = r = static_cast<std::uint8_t>(r + in[i + 2]);
        }
    }
    return true;
}

// ---- benchmarks ----

enum Codec { kBmpv, kBmpr, kZlib };
// Indexed by Codec, so the order must follow the enum.
const char* const kCodecNames[] = {"BMPV", "BMPR", "zlib"};

// The bytes stay in scratch.out; only their count is returned. BM_Encode times this same function
// that EncodedFile uses to prepare input for decoding.
std::size_t EncodeWith(Codec codec, const Image& image, Scratch& scratch)
{
    switch (codec) {
    case kBmpv:
        return Encode(image, crunchpix::WriteBmpv, scratch);
    case kBmpr:
        return Encode(image, crunchpix::WriteBmpr, scratch);
    default:
        return ZlibEncode(image, scratch);
    }
}

Bytes EncodedFile(Codec codec, const Image& image)
{
    Scratch scratch;
    const std::size_t size = EncodeWith(codec, image, scratch);
    // Copies just the encoded bytes, because scratch.out is larger and ends with this call.
    return Bytes(scratch.out.begin(), scratch.out.begin() + static_cast<std::ptrdiff_t>(size));
}

bool DecodeWith(Codec codec, const Bytes& file, Image& target, Scratch& scratch)
{
    // Both of our formats share Decode, which tells them apart by the file's start.
    return codec == kZlib ? ZlibDecode(file, target, scratch) : Decode(file, target);
}

void BM_Encode(benchmark::State& state, Codec codec, std::size_t index)
{
    const Image& image = Images()[index];
    Scratch scratch;
    // An untimed first pass grows the scratch buffers, so the timed passes don't pay for
    // allocation.
    std::size_t size = EncodeWith(codec, image, scratch);
    for (auto _ : state) {
        size = EncodeWith(codec, image, scratch);
        benchmark::DoNotOptimize(scratch.out.data());
    }
    // Counts raw pixel bytes, not file bytes, so throughputs of codecs with different compression
    // can be compared.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.RawBytes()));
    state.counters["file_bytes"] = static_cast<double>(size);
}

void BM_Decode(benchmark::State& state, Codec codec, std::size_t index)
{
    const Image& image = Images()[index];
    const Bytes file = EncodedFile(codec, image);
    Image target = Blank(image.name, image.width, image.height);
    Scratch scratch;
    // Untimed, to size the scratch buffer and touch the memory. Its result is not needed here,
    // since the timed loop checks each decode.
    DecodeWith(codec, file, target, scratch);
    for (auto _ : state) {
        if (!DecodeWith(codec, file, target, scratch))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(target.pixels.data());
    }
    // Checked once, outside the timing. A run marked with an error is skipped by RatioReporter, so
    // it contributes no time to any figure.
    if (target.pixels != image.pixels)
        state.SkipWithError("decoded pixels differ");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.RawBytes()));
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

// The figures' reporter, which also keeps each benchmark's file size.
class CodecReporter : public bench::RatioReporter {
public:
    // Stores sizes under the same names the base class uses for times, so PrintSummary can look up
    // both with Reported. The base call must stay: it records the times and prints the table.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto it = run.counters.find("file_bytes");
            if (run.run_type == Run::RT_Iteration && it != run.counters.end())
                fileBytes[run.benchmark_name()] = it->second.value;
        }
        bench::RatioReporter::ReportRuns(runs);
    }
    std::map<std::string, double> fileBytes;
};

// Gives for example "encode/BMPV/photo 1".
std::string Name(const char* what, Codec codec, std::size_t index)
{
    return std::string(what) + "/" + kCodecNames[codec] + "/" + Images()[index].name;
}

// The name the library reports for a benchmark timed in real time.
std::string Reported(const char* what, Codec codec, std::size_t index)
{
    // The suffix comes from UseRealTime in main. If the two disagree, Median finds nothing and
    // returns 0, and the summary rows and figures vanish.
    return Name(what, codec, index) + "/real_time";
}

// Throughputs and sizes from the medians; ratios are zlib's time over ours.
void PrintSummary(const CodecReporter& reporter)
{
    std::printf("\nSummary (MB/s of raw 24-bit pixels, medians; ratios: zlib's time over ours)\n");
    std::printf("%-26s %-5s %9s %9s %11s %11s %9s %9s\n", "picture", "codec", "enc MB/s", "dec MB/s",
                "file bytes", "vs zlib", "enc x", "dec x");
    for (std::size_t i = 0; i < Images().size(); ++i) {
        const Image& image = Images()[i];
        const double mb = image.RawBytes() / 1e6;
        // Sizes are looked up under the encode runs only, and are 0 when that run was filtered
        // out.
        auto bytes = [&](Codec c) {
            auto it = reporter.fileBytes.find(Reported("encode", c, i));
            return it == reporter.fileBytes.end() ? 0.0 : it->second;
        };
        for (Codec c : {kBmpv, kBmpr, kZlib}) {
            // The runs are registered in milliseconds, so dividing by 1e3 gives seconds. The flat
            // artwork is 3.136 MB; encoded in 10 ms, that is 313.6 MB/s.
            const double enc = reporter.Median(Reported("encode", c, i)) / 1e3;  // milliseconds
            const double dec = reporter.Median(Reported("decode", c, i)) / 1e3;
            // A row needs both directions; a filter that leaves out either one drops it.
            if (enc <= 0 || dec <= 0)
                continue;
            // The columns read in opposite ways: below 1 in "vs zlib" means a smaller file, above
            // 1 in the last two means faster than zlib.
            std::printf("%-26s %-5s %9.1f %9.1f %11.0f %10.3fx %8.2fx %8.2fx\n", image.name.c_str(),
                        kCodecNames[c], mb / enc, mb / dec, bytes(c), bytes(kZlib) > 0 ? bytes(c) / bytes(kZlib) : 0.0,
                        reporter.Ratio(Reported("encode", kZlib, i), Reported("encode", c, i)),
                        reporter.Ratio(Reported("decode", kZlib, i), Reported("decode", c, i)));
        }
    }
    std::printf("\n");
    std::vector<std::pair<std::string, std::string>> decodePhotos, encodePhotos;
    for (std::size_t i = 0; i < Images().size(); ++i) {
        // Matches only names that begin with "photo", so "generated photo-like 1" is not counted.
        // Without real photos the lists stay empty, Minimum returns 0 and Print leaves both
        // figures out.
        if (Images()[i].name.rfind("photo", 0) != 0)
            continue;
        decodePhotos.emplace_back(Reported("decode", kZlib, i), Reported("decode", kBmpv, i));
        encodePhotos.emplace_back(Reported("encode", kZlib, i), Reported("encode", kBmpv, i));
    }
    // The slowest photo against zlib decides each figure, and one missing run is enough to
    // suppress it.
    reporter.Print("bmpv.decode.photo.min", reporter.Minimum(decodePhotos));
    reporter.Print("bmpv.encode.photo.min", reporter.Minimum(encodePhotos));
    for (std::size_t i = 0; i < Images().size(); ++i) {
        if (Images()[i].name != "flat artwork")
            continue;
        reporter.PrintRatio("bmpv.decode.flat", Reported("decode", kZlib, i), Reported("decode", kBmpv, i));
        reporter.PrintRatio("bmpv.encode.flat", Reported("encode", kZlib, i), Reported("encode", kBmpv, i));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Names and indices come from Images(), so all pictures are loaded or generated here, even
    // those a filter then leaves out.
    for (std::size_t i = 0; i < Images().size(); ++i)
        for (Codec c : {kBmpv, kBmpr, kZlib}) {
            // PrintSummary relies on both settings: the unit for its conversion to seconds, and
            // real time for the name suffix.
            benchmark::RegisterBenchmark(Name("encode", c, i).c_str(), BM_Encode, c, i)->Unit(benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark(Name("decode", c, i).c_str(), BM_Decode, c, i)->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    CodecReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
