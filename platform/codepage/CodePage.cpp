// Decoding goes through one table per code page, filled lazily by iconv (a row
// of 256 trail bytes per lead byte), so drawing and measuring a character costs
// a table look-up instead of an iconv call.
#include "platform/codepage/CodePage.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Converts between code page bytes and Unicode, and tells how many bytes each character takes.
// Decoding cuts the text into character codes with CharCodeAt, and DecodeChar looks each one up in
// the DecodeTable that TableFor keeps for the code page. Encoding bypasses the tables and runs
// iconv over the whole text. The tables are shared by all threads under locks, while the code page
// chosen by CCodePageScope belongs to one thread.
const char* IconvName(int codePage)
{
    switch (codePage) {
    case 437: return "CP437";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    default: return "CP1252";
    }
}

using Row = std::array<char32_t, 256>;

class DecodeTable {
public:
    explicit DecodeTable(int codePage) : m_code_page(codePage)
    {
        // The byte order is named because plain UTF-32 output would begin with a byte order mark,
        // which Convert would take for the character. A failed open is kept as -1, and Convert
        // then answers with its fallback.
        m_cd = iconv_open("UTF-32LE", IconvName(codePage));
    }
    ~DecodeTable()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }

    char32_t Decode(unsigned code)
    {
        // The lock covers both the lazily filled rows and the conversion state in m_cd, which
        // every row of this table shares.
        std::lock_guard lock(m_mutex);
        // Code 0x82A0 gives row 0x82, entry 0xA0; a single byte such as 0x41 has lead 0 and uses
        // row 0.
        unsigned lead = code >> 8;
        if (lead > 0xFF)
            return 0xFFFD;
        std::unique_ptr<Row>& row = m_rows[lead];
        if (!row)
            row = BuildRow(lead);
        return (*row)[code & 0xFF];
    }

private:
    // Row 0 holds the single bytes and is converted from one-byte input; the other rows put the
    // lead byte in front. The fallback differs too: a lone byte without a mapping keeps its value,
    // so 0x81 in code page 932 becomes U+0081, while an unmapped pair becomes U+FFFD.
    std::unique_ptr<Row> BuildRow(unsigned lead)
    {
        auto row = std::make_unique<Row>();
        for (unsigned b = 0; b < 256; ++b) {
            char in[2];
            std::size_t inLen = 0;
            if (lead != 0)
                in[inLen++] = static_cast<char>(lead);
            in[inLen++] = static_cast<char>(b);
            (*row)[b] = Convert(in, inLen, lead == 0 ? b : 0xFFFD);
        }
        return row;
    }

    char32_t Convert(char* in, std::size_t inLen, char32_t fallback)
    {
        // Symbol text has no Unicode mapping here: a single byte is its own value, and iconv is
        // never asked.
        if (m_code_page == kSymbolCodePage)
            return inLen == 1 ? static_cast<unsigned char>(in[0]) : fallback;
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return fallback;
        // Clears what an earlier failed or incomplete conversion may have left in the descriptor,
        // so that each code is converted independently.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char32_t out[4] = {};
        char* dst = reinterpret_cast<char*>(out);
        std::size_t dstLeft = sizeof out;
        char* src = in;
        std::size_t srcLeft = inLen;
        std::size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
        // Code pages with combining marks may hold a character back until flushed.
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        // An unchanged dstLeft means that nothing was written even after the flush, so out[0]
        // would be only its initial zero.
        if (r == static_cast<std::size_t>(-1) || srcLeft != 0 || dstLeft == sizeof out)
            return fallback;
        return out[0];
    }

    int m_code_page;
    iconv_t m_cd;
    std::mutex m_mutex;
    std::array<std::unique_ptr<Row>, 256> m_rows;
};

// The lock guards only the map. The returned reference stays valid after it is released, because
// each table sits behind its own pointer and is never removed; Decode then takes the table's own
// lock.
DecodeTable& TableFor(int codePage)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<DecodeTable>> tables;
    std::lock_guard lock(mutex);
    auto& table = tables[codePage];
    if (!table)
        table = std::make_unique<DecodeTable>(codePage);
    return *table;
}

thread_local int t_multibyte_code_page = kAnsiCodePage;

void AppendUtf8(std::string& out, char32_t c)
{
    // Surrogates and values above U+10FFFF have no valid UTF-8 form, so they are written as
    // U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+3042 becomes E3 81 82.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

int CodePageForCharset(int charset)
{
    // Only the low byte counts, so a character set held in a signed char still matches: -1 is read
    // as 255.
    switch (charset & 0xFF) {
    case 0: return 1252;
    case 1: return kAnsiCodePage;
    case 2: return kSymbolCodePage;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 1252;
    }
}

bool IsDoubleByteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

bool IsLeadByte(int codePage, unsigned char b)
{
    switch (codePage) {
    // The gap from 0xA0 to 0xDF holds the half-width katakana, which are single bytes in this code
    // page.
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    case 1361: return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default: return false;
    }
}

int CharByteLength(int codePage, std::string_view text, std::size_t index)
{
    if (index >= text.size())
        return 0;
    if (IsLeadByte(codePage, static_cast<unsigned char>(text[index])) && index + 1 < text.size() && text[index + 1] != '\0')
        return 2;
    return 1;
}

// For the bytes 82 A0 in code page 932 the result is 0x82 x 256 + 0xA0 = 0x82A0, the form
// DecodeChar expects. An index at or past the end gives code 0 and length 0, which differs from a
// real NUL byte only by the length.
unsigned CharCodeAt(int codePage, std::string_view text, std::size_t index, int* length)
{
    int n = CharByteLength(codePage, text, index);
    if (length)
        *length = n;
    if (n == 0)
        return 0;
    unsigned code = static_cast<unsigned char>(text[index]);
    if (n == 2)
        code = code * 256 + static_cast<unsigned char>(text[index + 1]);
    return code;
}

int CountChars(int codePage, std::string_view text)
{
    int count = 0;
    // CharByteLength is at least 1 for any index inside the text, so the loop always advances and
    // ends.
    for (std::size_t i = 0; i < text.size(); i += CharByteLength(codePage, text, i))
        ++count;
    return count;
}

char32_t DecodeChar(int codePage, unsigned code)
{
    return TableFor(codePage).Decode(code);
}

std::u32string DecodeToUnicode(int codePage, std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    int n = 0;
    for (std::size_t i = 0; i < text.size(); i += n)
        out += DecodeChar(codePage, CharCodeAt(codePage, text, i, &n));
    return out;
}

std::string Utf32ToUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

std::string DecodeToUtf8(int codePage, std::string_view text)
{
    return Utf32ToUtf8(DecodeToUnicode(codePage, text));
}

// Converts through a fixed buffer, replacing what the code page lacks and carrying on. Without a
// converter the UTF-8 bytes come back unchanged and lossless is false.
std::string EncodeFromUtf8(int codePage, std::string_view utf8, bool* lossless)
{
    if (lossless)
        *lossless = true;
    iconv_t cd = iconv_open(IconvName(codePage), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (lossless)
            *lossless = false;
        return std::string(utf8);
    }
    std::string out;
    std::string input(utf8);
    char* src = input.data();
    std::size_t srcLeft = input.size();
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        // E2BIG only means that the buffer is full; its bytes are already appended, and the next
        // round continues from src with an empty buffer. Any other error leaves src at the
        // character that could not be converted.
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // Skip one UTF-8 character the code page cannot hold.
            unsigned char c = static_cast<unsigned char>(*src);
            // The first byte tells the length of the character, so a three-byte one becomes a
            // single '?' instead of three. A stray continuation byte counts as 1, and the clamp
            // below keeps a cut-off character from running past the end.
            std::size_t skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (skip > srcLeft)
                skip = srcLeft;
            src += skip;
            srcLeft -= skip;
            out += '?';
            if (lossless)
                *lossless = false;
        }
    }
    // Writes out anything the converter still holds back once the input is used up.
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    iconv_close(cd);
    return out;
}

bool CodePageHolds(int codePage, std::string_view utf8)
{
    bool lossless = true;
    EncodeFromUtf8(codePage, utf8, &lossless);
    return lossless;
}

// m_previous must be read before the body overwrites the thread's value. Scopes therefore have to
// end in reverse order, on the thread that opened them, or the wrong code page is restored.
CCodePageScope::CCodePageScope(int charset)
    : m_code_page(CodePageForCharset(charset))
    , m_previous(t_multibyte_code_page)
{
    t_multibyte_code_page = m_code_page;
}

CCodePageScope::~CCodePageScope()
{
    t_multibyte_code_page = m_previous;
}

int GetMultibyteCodePage()
{
    return t_multibyte_code_page;
}
