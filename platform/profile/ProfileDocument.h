// An INI file held in memory as its lines, so that a value can be looked up the
// way the Windows profile functions do (sections and keys without regard to case,
// blanks trimmed, surrounding quotes removed) and replaced in place while every
// other byte of the file, comments and unknown keys included, stays as it was.
// Texts are code-page bytes (CP932): case folding touches ASCII letters only and
// never the second byte of a double-byte character.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CProfileDocument {
public:
    CProfileDocument() = default;
    explicit CProfileDocument(std::string_view bytes);

    // The value of the first matching key in the first matching section,
    // trimmed and unquoted; nothing when the key is absent.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // Sets the key's value: its line is rewritten in place (keeping the key's
    // spelling and the blanks around '='), or a line is added after the section's
    // last key, or the section is appended to the file. A value that would not
    // read back as written (blanks at either end, or enclosed in quotes) is put in
    // double quotes; line breaks inside it become blanks so it cannot add lines.
    // Returns false for a section or key name that could not be read back.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // Removes the key's line; removes a whole section (header to next header).
    void RemoveKey(std::string_view section, std::string_view key);
    void RemoveSection(std::string_view section);

    // The file's bytes: untouched lines exactly as read.
    std::string Bytes() const;

    // What Set writes for a value so that Find returns it unchanged.
    static std::string EncodeValue(std::string_view value);

private:
    struct Line {
        std::string text;  // without its line end
        std::string eol;   // "\r\n", "\n" or "" (last line without one)
    };

    int FindSectionLine(std::string_view section) const;  // -1 when absent
    int SectionEnd(int header) const;                     // index of the next header or the line count
    int FindKeyLine(int header, std::string_view key) const;
    const std::string& LineEnd() const;

    std::vector<Line> m_lines;
    std::string m_eol { "\r\n" };  // line end for lines we add
};

// ASCII-only, double-byte-aware comparison of section and key names.
bool ProfileNamesEqual(std::string_view a, std::string_view b);

// The longest prefix of `text` of at most `maxBytes` bytes that does not end in
// the lead byte of a double-byte character (code page 932).
size_t FitAnsiText(std::string_view text, size_t maxBytes);

// Lead byte of a double-byte character in code page 932.
constexpr bool IsAnsiLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
