/*
 * Runs the LZ file calls over plain files, compressed files and damaged ones. WriteFile puts each
 * input in the temporary folder under a fixed name, so a later case overwrites an earlier one.
 * SampleData supplies the bytes, the SZDD encoder packs them, and ReadAll collects what LZRead
 * delivers for comparison with the original. Positions and lengths count expanded bytes, so a
 * caller sees no difference between a packed file and a plain one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/lzfile/LzFile.h"
#include "platform/system/Paths.h"
#include "tests/imagefiles/SzddEncoder.h"

namespace {

std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::string path = GetTempFolder() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// Reads from the handle's current position, so a caller that has seeked to the end must seek back
// first. An error code ends the loop just as the end of data does and shows up only as missing
// bytes.
std::vector<std::uint8_t> ReadAll(int handle)
{
    std::vector<std::uint8_t> out;
    char buffer[1000];
    for (;;) {
        int n = LZRead(handle, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

// The fixed seed repeats the same data on each run, so a failure can be reproduced.
std::vector<std::uint8_t> SampleData(std::size_t n)
{
    // Runs, repeats and noise, so literals and back references both occur.
    std::vector<std::uint8_t> data;
    std::mt19937 random(7);
    while (data.size() < n) {
        switch (random() % 3) {
        case 0:
            data.insert(data.end(), 20 + random() % 40, static_cast<std::uint8_t>(random()));
            break;
        case 1:
            for (int k = 0; k < 30; ++k)
                data.push_back(static_cast<std::uint8_t>(random()));
            break;
        default:
            // With 101 bytes present, `from` lies between 1 and 100. It may be the last byte, and
            // then data[from + 1] is the byte pushed one round before. With fewer bytes this pass
            // adds nothing and the loop draws again.
            if (data.size() > 100) {
                std::size_t from = data.size() - 1 - random() % 100;
                for (int k = 0; k < 25; ++k)
                    data.push_back(data[from + k % 10]);
            }
        }
    }
    // The last piece may overshoot, so the length is cut to exactly n.
    data.resize(n);
    return data;
}

TEST(LzFile, CompressedAndPlainFilesReadTheSame)
{
    // Without matches the encoder writes literals only; with them it also writes back references.
    for (bool matches : { false, true }) {
        std::vector<std::uint8_t> data = SampleData(9000);
        std::string plain = WriteFile("lz-plain.bin", data);
        std::string packed = WriteFile("lz-packed.bi_", testing_szdd::Encode(data, matches));
        EXPECT_FALSE(LzIsCompressed(plain.c_str()));
        EXPECT_TRUE(LzIsCompressed(packed.c_str()));
        for (const std::string& path : { plain, packed }) {
            int h = LZOpenFileA(path.c_str(), OF_READ);
            ASSERT_GE(h, 0) << path;
            EXPECT_EQ(LZSeek(h, 0, LZ_SEEK_END), static_cast<LONG>(data.size()));
            EXPECT_EQ(LZSeek(h, 0, LZ_SEEK_SET), 0);
            EXPECT_EQ(ReadAll(h), data) << path;
            EXPECT_EQ(LZSeek(h, 100, LZ_SEEK_SET), 100);
            char c = 0;
            EXPECT_EQ(LZRead(h, &c, 1), 1);
            EXPECT_EQ(static_cast<std::uint8_t>(c), data[100]);
            // The one-byte read moved the position from 100 to 101, so one back is 100. Going 200
            // back from there would be -100, which is refused.
            EXPECT_EQ(LZSeek(h, -1, LZ_SEEK_CUR), 100);
            EXPECT_EQ(LZSeek(h, -200, LZ_SEEK_CUR), LZERROR_BADVALUE);
            LZClose(h);
            EXPECT_EQ(LZRead(h, &c, 1), LZERROR_BADINHANDLE);
        }
    }
}

TEST(LzFile, ShortAndEmptyPlainFilesPassThrough)
{
    // All three sizes are below the 14 header bytes the encoder writes, so looking for a header
    // must cope with a short read.
    for (std::size_t n : { 0u, 3u, 13u }) {
        std::vector<std::uint8_t> data(n, 'x');
        std::string path = WriteFile("lz-short.bin", data);
        int h = LZOpenFileA(path.c_str(), OF_READ);
        ASSERT_GE(h, 0);
        EXPECT_EQ(ReadAll(h), data);
        LZClose(h);
    }
}

TEST(LzFile, DamagedCompressedFilesFailAtOpen)
{
    std::vector<std::uint8_t> data = SampleData(3000);
    std::vector<std::uint8_t> packed = testing_szdd::Encode(data);

    std::vector<std::uint8_t> cut(packed.begin(), packed.end() - 10);  // data ends early
    std::vector<std::uint8_t> longer = packed;                       // header claims more
    // Byte 10 is the low byte of the length. 3000 is 0x0BB8, so one up or down changes only this
    // byte and needs no carry.
    longer[10] = static_cast<std::uint8_t>(longer[10] + 1);
    std::vector<std::uint8_t> shorter = packed;                      // header claims less
    shorter[10] = static_cast<std::uint8_t>(shorter[10] - 1);
    std::vector<std::uint8_t> huge = packed;                         // 4 GB claimed
    huge[10] = huge[11] = huge[12] = huge[13] = 0xFF;
    // The eight signature bytes survive, so this counts as a broken compressed file and not as a
    // short plain one.
    std::vector<std::uint8_t> headerOnly(packed.begin(), packed.begin() + 9);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int error;
    } cases[] = {
        { "cut", cut, LZERROR_READ },
        { "longer", longer, LZERROR_READ },
        { "shorter", shorter, LZERROR_READ },
        { "huge", huge, LZERROR_GLOBALLOC },
        { "header only", headerOnly, LZERROR_READ },
    };
    for (const Case& c : cases) {
        std::string path = WriteFile("lz-damaged.bi_", c.bytes);
        EXPECT_EQ(LZOpenFileA(path.c_str(), OF_READ), c.error) << c.name;
    }
}

TEST(LzFile, MissingFileAndBadArguments)
{
    EXPECT_EQ(LZOpenFileA((GetTempFolder() + "no-such-file").c_str(), OF_READ), LZERROR_BADINHANDLE);
    EXPECT_EQ(LZOpenFileA(GetTempFolder().c_str(), OF_READ), LZERROR_BADINHANDLE);  // a folder
    std::string path = WriteFile("lz-args.bin", { 1, 2, 3 });
    EXPECT_EQ(LZOpenFileA(path.c_str(), 2), LZERROR_BADVALUE);
    int h = LZOpenFileA(path.c_str(), OF_READ);
    ASSERT_GE(h, 0);
    EXPECT_EQ(LZSeek(h, 0, 7), LZERROR_BADVALUE);
    EXPECT_EQ(LZRead(h, nullptr, 1), LZERROR_BADVALUE);
    // Seeking past the end of this three-byte file is allowed; the read that follows gives 0
    // bytes, not an error.
    EXPECT_EQ(LZSeek(h, 10, LZ_SEEK_SET), 10);
    char c;
    EXPECT_EQ(LZRead(h, &c, 1), 0);
    LZClose(h);
}

}  // namespace
