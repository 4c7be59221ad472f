#include "platform/dialogs/Text.h"

#include <cerrno>
#include <iconv.h>
#include <string>

namespace {
const char* CharsetName(int codePage)
{
    switch (codePage) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    default: return "CP1252";
    }
}

std::string Convert(const char* to, const char* from, const std::string& in, const std::string& replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    std::string out;
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // An unconvertible or broken sequence: replace one byte (or one UTF-8 character) and go on.
            size_t skip = 1;
            if (std::string(from) == "UTF-8") {
                unsigned char c = static_cast<unsigned char>(*src);
                skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                skip = std::min(skip, srcLeft);
            }
            src += skip;
            srcLeft -= skip;
            out += replacement;
        }
    }
    iconv_close(cd);
    return out;
}
}  // namespace

QString DecodeAnsiText(const std::string& bytes, int codePage)
{
    return QString::fromStdString(Convert("UTF-8", CharsetName(codePage), bytes, "\xEF\xBF\xBD"));
}

std::string EncodeAnsiText(const QString& text, int codePage)
{
    return Convert(CharsetName(codePage), "UTF-8", text.toStdString(), "?");
}
