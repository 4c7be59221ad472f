/*
 * Splits an INI file into lines that keep their own line ends, and parses a line again whenever
 * its meaning is needed, so the stored text is the only state to keep right. Find, Set and the
 * removals first locate a section header, then search for the key between it and the next header.
 * ParseLine decides what counts as a header or a key for all of them, and ValidName and
 * EncodeValue hold new text to what ParseLine and Unquote can read back. Bytes joins the lines
 * again, which restores unedited input exactly.
 */
#include "platform/profile/ProfileDocument.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Takes off one pair of matching quotes only; a lone quote or a mismatched pair stays.
std::string_view Unquote(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// What a line is: a section header (name set), a key (name and value set) or
// anything else (comment, blank, text without '=').
struct Parsed {
    // Other is the default, so the early returns in ParseLine report a line to be ignored.
    enum Kind { Other, Section, Key } kind { Other };
    std::string_view name;
    std::string_view value;  // trimmed, not yet unquoted
};

// The views in the result point into `text` and are valid only as long as it is unchanged.
Parsed ParseLine(std::string_view text)
{
    Parsed p;
    std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';')
        return p;
    // Text after ']' is ignored, and "[abc" without a bracket still opens section abc.
    if (t.front() == '[') {
        std::string_view inner = t.substr(1);
        size_t close = inner.find(']');
        p.kind = Parsed::Section;
        p.name = Trim(close == std::string_view::npos ? inner : inner.substr(0, close));
        return p;
    }
    // The first '=' splits the line, so "a=b=c" is key a with value "b=c". '=' lies below the
    // range of CP932 trail bytes and cannot be half a character.
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return p;
    p.name = Trim(t.substr(0, eq));
    if (p.name.empty())
        return p;
    p.kind = Parsed::Key;
    p.value = Trim(t.substr(eq + 1));
    return p;
}

bool ValidName(std::string_view name, bool section)
{
    // Blanks at either end would be trimmed on reading, and the name would no longer match.
    if (name.empty() || Trim(name) != name)
        return false;
    for (char c : name) {
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
        // These characters would end the name early when the line is parsed again.
        if (section ? c == ']' : c == '=')
            return false;
    }
    // A key that looks like a header or a comment would not be found again.
    return section || (name.front() != '[' && name.front() != ';');
}

}  // namespace

bool ProfileNamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(a[i]);
        if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
        // Trail bytes can have the codes of letters: 0x83 0x41 and 0x83 0x61 are different
        // characters, though 0x41 and 0x61 are 'A' and 'a'.
        if (IsAnsiLeadByte(c) && i + 1 < a.size()) {
            ++i;  // the trail byte is compared exactly: it is not a letter
            if (a[i] != b[i])
                return false;
        }
    }
    return true;
}

// Steps over whole characters and stops before one that would pass the limit: 0x82 0xA0 0x41 fits
// 0 bytes at limit 1, 2 at limit 2. A lead byte at the very end of the text counts as a single
// byte.
size_t FitAnsiText(std::string_view text, size_t maxBytes)
{
    size_t fit = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t step = (IsAnsiLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
        fit = i;
    }
    return fit;
}

// "a\r\nb" becomes "a" with "\r\n" and "b" with no line end. A final line break adds no empty line
// after it, so Bytes does not grow the file.
CProfileDocument::CProfileDocument(std::string_view bytes)
{
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        Line line;
        if (nl == std::string_view::npos) {
            line.text = std::string(bytes.substr(pos));
            pos = bytes.size();
        } else {
            line.text = std::string(bytes.substr(pos, nl - pos));
            line.eol = "\n";
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.eol = "\r\n";
            }
            pos = nl + 1;
        }
        m_lines.push_back(std::move(line));
    }
    // Lines we add follow the file's own line ends; a new file gets CRLF.
    for (const Line& l : m_lines) {
        if (!l.eol.empty()) {
            m_eol = l.eol;
            break;
        }
    }
}

const std::string& CProfileDocument::LineEnd() const
{
    return m_eol;
}

// The first match wins; a later section of the same name is not reached.
int CProfileDocument::FindSectionLine(std::string_view section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        Parsed p = ParseLine(m_lines[i].text);
        if (p.kind == Parsed::Section && ProfileNamesEqual(p.name, section))
            return static_cast<int>(i);
    }
    return -1;
}

// `header` must be an index found by FindSectionLine, not -1. Another header ends the section even
// if its name is empty.
int CProfileDocument::SectionEnd(int header) const
{
    for (size_t i = header + 1; i < m_lines.size(); ++i) {
        if (ParseLine(m_lines[i].text).kind == Parsed::Section)
            return static_cast<int>(i);
    }
    return static_cast<int>(m_lines.size());
}

int CProfileDocument::FindKeyLine(int header, std::string_view key) const
{
    int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        Parsed p = ParseLine(m_lines[i].text);
        if (p.kind == Parsed::Key && ProfileNamesEqual(p.name, key))
            return i;
    }
    return -1;
}

std::optional<std::string> CProfileDocument::Find(std::string_view section, std::string_view key) const
{
    int header = FindSectionLine(section);
    if (header < 0)
        return std::nullopt;
    int line = FindKeyLine(header, key);
    if (line < 0)
        return std::nullopt;
    // Quotes come off after the trimming, so blanks inside them survive.
    return std::string(Unquote(ParseLine(m_lines[line].text).value));
}

std::string CProfileDocument::EncodeValue(std::string_view value)
{
    std::string v(value);
    // Line breaks go first, because one at the end turns into a blank that then needs quotes:
    // "a\n" is stored as "a " in quotes.
    for (char& c : v) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    std::string_view view = v;
    // A value already in quotes gets a second pair, since Unquote removes just one.
    if (Trim(view) != view || Unquote(view) != view)
        return "\"" + v + "\"";
    return v;
}

bool CProfileDocument::Set(std::string_view section, std::string_view key, std::string_view value)
{
    if (!ValidName(section, true) || !ValidName(key, false))
        return false;
    std::string encoded = EncodeValue(value);

    int header = FindSectionLine(section);
    if (header < 0) {
        if (!m_lines.empty()) {
            // Without this, the new text would run on from an unfinished last line.
            if (m_lines.back().eol.empty())
                m_lines.back().eol = LineEnd();
            // One empty line separates the new section, unless the file already ends in a blank
            // line.
            if (!Trim(m_lines.back().text).empty())
                m_lines.push_back({ "", LineEnd() });
        }
        m_lines.push_back({ "[" + std::string(section) + "]", LineEnd() });
        m_lines.push_back({ std::string(key) + "=" + encoded, LineEnd() });
        return true;
    }

    int line = FindKeyLine(header, key);
    if (line >= 0) {
        std::string& text = m_lines[line].text;
        Parsed p = ParseLine(text);
        // Compared without quotes, so a stored "5" in quotes is left alone when 5 is set.
        if (std::string_view(Unquote(p.value)) == value)
            return true;  // same value: the line keeps its own spelling
        // Keep everything up to '=' and the blanks after it.
        size_t eq = text.find('=');
        // In "Name = old", '=' is at 5 and the value starts at 7, giving "Name = new". `p` points
        // into `text` and must not be used after the assignment.
        size_t start = eq + 1;
        while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
            ++start;
        text = text.substr(0, start) + encoded;
        return true;
    }

    // A new key goes after the section's last key (or right after its header).
    int end = SectionEnd(header);
    // Starting at the header covers a section without keys; comments and blank lines after the
    // last key stay below the new line.
    int after = header;
    for (int i = header + 1; i < end; ++i) {
        if (ParseLine(m_lines[i].text).kind == Parsed::Key)
            after = i;
    }
    if (m_lines[after].eol.empty())
        m_lines[after].eol = LineEnd();
    m_lines.insert(m_lines.begin() + after + 1, Line { std::string(key) + "=" + encoded, LineEnd() });
    return true;
}

void CProfileDocument::RemoveKey(std::string_view section, std::string_view key)
{
    int header = FindSectionLine(section);
    if (header < 0)
        return;
    int line = FindKeyLine(header, key);
    // Removes the first match only; a second line with the same key would be found from then on.
    if (line >= 0)
        m_lines.erase(m_lines.begin() + line);
}

void CProfileDocument::RemoveSection(std::string_view section)
{
    int header = FindSectionLine(section);
    if (header < 0)
        return;
    // Comments and blank lines up to the next header go too.
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + SectionEnd(header));
}

std::string CProfileDocument::Bytes() const
{
    std::string out;
    for (const Line& l : m_lines) {
        out += l.text;
        out += l.eol;
    }
    return out;
}
