// The INI reader and in-place writer on arbitrary bytes: parsing must give the
// file back byte for byte, a value set must read back, and setting one key must
// not change what any other key reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSeeds.h"
#include "platform/profile/ProfileDocument.h"

namespace {

FuzzSeeds MakeSeeds()
{
    auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    return {
        bytes("[Tessera]\r\nTopMargin=10.00\r\nUCText00=\x82\xa0\x82\xa2\r\n[S]\r\nK=v\r\n"),
        bytes("; comment\n  [ tessera ]  \n topmargin = \"  5 \" \nUCText00='q'\n"),
        bytes("[Tessera]\r\nTopMargin=1\r\n[TESSERA]\r\nTopMargin=2\r\nNoEquals\r\n=x\r\n[S"),
        bytes(std::string("[Tessera]\r\nTopMargin=a\0b\r\n", 23) + std::string("\0new \"value\"\r\n", 15)),
        bytes(""),
    };
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

TESSERA_FUZZ_SEEDS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    // Everything up to the last NUL is the file, the rest a value to set.
    size_t split = input.rfind('\0');
    std::string file = split == std::string::npos ? input : input.substr(0, split);
    std::string value = split == std::string::npos ? std::string("x") : input.substr(split + 1);

    CProfileDocument doc(file);
    Check(doc.Bytes() == file);

    auto other1 = doc.Find("Tessera", "UCText00");
    auto other2 = doc.Find("S", "K");
    (void)doc.Find("tessera", "topmargin");

    Check(doc.Set("Tessera", "TopMargin", value));
    std::string expected = value;
    for (char& c : expected) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    Check(doc.Find("Tessera", "TopMargin").value_or("\x01") == expected ||
          doc.Find("Tessera", "TopMargin").value_or("\x01") == value);

    CProfileDocument again(doc.Bytes());
    Check(again.Bytes() == doc.Bytes());
    Check(again.Find("Tessera", "TopMargin") == doc.Find("Tessera", "TopMargin"));
    Check(again.Find("Tessera", "UCText00") == other1);
    Check(again.Find("S", "K") == other2);

    size_t limit = size % 64;
    size_t fit = FitAnsiText(file, limit);
    Check(fit <= limit && fit <= file.size());
    return 0;
}
