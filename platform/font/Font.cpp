// Logical fonts on fontconfig and FreeType. The difficulty is to give the text
// code the metrics it was written for: a negative height is the em height, a
// width is the average character width (so the horizontal scale is set from the
// face's average width), the cell is the face's Windows ascent plus descent, and
// the ABC widths, the advances used for drawing and the ink drawn all come from
// the same hinted outline, so that what is measured is what is drawn.
#include "platform/font/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/codepage/CodePage.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxPpem = 4096;
// A cell height, not an em height: Sized converts it like a positive lfHeight.
constexpr int kDefaultCellHeight = 16;  // lfHeight 0
constexpr double kObliqueShear = 0.2126;  // about 12 degrees, for synthesised italics
constexpr std::size_t kSizeCacheCapacity = 48;

enum class Generic { Sans, Serif, Mono };

const char* GenericName(Generic g)
{
    switch (g) {
    case Generic::Serif: return "serif";
    case Generic::Mono: return "monospace";
    default: return "sans-serif";
    }
}

// Face names as written by Windows programs and data, folded by FoldFaceName.
struct FaceAlias {
    // Has to be spelt as FoldFaceName returns it, in lower case and without spaces, because
    // FindAlias compares for equality: "MS Gothic" here would match nothing, "msgothic" does.
    const char* folded;   // folded form of the Windows name
    // With null the alias still works for lookups but is left out of EnumScalableFontFamilies, so
    // a name spelt in two scripts is listed once.
    const char* display;  // the Windows name as a Japanese system lists it (UTF-8), or null
    const char* target;   // installed family
    Generic generic;
    bool japanese;
};

const FaceAlias kAliases[] = {
    { "msp明朝", "ＭＳ Ｐ明朝", "IPAPMincho", Generic::Serif, true },
    { "mspmincho", nullptr, "IPAPMincho", Generic::Serif, true },
    { "ms明朝", "ＭＳ 明朝", "IPAMincho", Generic::Serif, true },
    { "msmincho", nullptr, "IPAMincho", Generic::Serif, true },
    { "mspゴシック", "ＭＳ Ｐゴシック", "IPAPGothic", Generic::Sans, true },
    { "mspgothic", nullptr, "IPAPGothic", Generic::Sans, true },
    { "msゴシック", "ＭＳ ゴシック", "IPAGothic", Generic::Sans, true },
    { "msgothic", nullptr, "IPAGothic", Generic::Sans, true },
    { "msuiゴシック", nullptr, "IPAPGothic", Generic::Sans, true },
    { "msuigothic", nullptr, "IPAPGothic", Generic::Sans, true },
    { "メイリオ", nullptr, "IPAPGothic", Generic::Sans, true },
    { "meiryo", nullptr, "IPAPGothic", Generic::Sans, true },
    { "游ゴシック", nullptr, "IPAPGothic", Generic::Sans, true },
    { "yugothic", nullptr, "IPAPGothic", Generic::Sans, true },
    { "游明朝", nullptr, "IPAPMincho", Generic::Serif, true },
    { "yumincho", nullptr, "IPAPMincho", Generic::Serif, true },
    { "arial", "Arial", "Liberation Sans", Generic::Sans, false },
    { "arialnarrow", nullptr, "Liberation Sans Narrow", Generic::Sans, false },
    { "helvetica", nullptr, "Liberation Sans", Generic::Sans, false },
    { "timesnewroman", "Times New Roman", "Liberation Serif", Generic::Serif, false },
    { "times", nullptr, "Liberation Serif", Generic::Serif, false },
    { "century", nullptr, "Liberation Serif", Generic::Serif, false },
    { "couriernew", "Courier New", "Liberation Mono", Generic::Mono, false },
    { "courier", nullptr, "Liberation Mono", Generic::Mono, false },
    { "tahoma", nullptr, "DejaVu Sans", Generic::Sans, false },
    { "verdana", nullptr, "DejaVu Sans", Generic::Sans, false },
    { "mssansserif", nullptr, "DejaVu Sans", Generic::Sans, false },
    { "microsoftsansserif", nullptr, "DejaVu Sans", Generic::Sans, false },
    { "segoeui", nullptr, "DejaVu Sans", Generic::Sans, false },
    { "comicsansms", nullptr, "DejaVu Sans", Generic::Sans, false },
    { "msserif", nullptr, "DejaVu Serif", Generic::Serif, false },
    { "georgia", nullptr, "DejaVu Serif", Generic::Serif, false },
    { "lucidaconsole", nullptr, "DejaVu Sans Mono", Generic::Mono, false },
    { "consolas", nullptr, "DejaVu Sans Mono", Generic::Mono, false },
};

// Full-width ASCII to ASCII, ASCII lower case, spaces (also the ideographic space) removed.
std::string FoldFaceName(const std::string& utf8)
{
    // Folding lets different spellings meet: "ＭＳ Ｐ明朝" becomes "msp明朝", since Ｍ (U+FF2D) maps to M
    // (0x4D) and then to m, and the space is dropped. Names have to be folded on both sides before
    // they are compared.
    std::u32string wide;
    // Decode UTF-8 by hand; broken sequences pass as single bytes.
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        int n = 1;
        // The bounds tests keep the reads inside the string. For 明, the bytes E6 98 8E give 0x6000
        // | 0x600 | 0x0E = U+660E with n = 3.
        if (c >= 0xF0 && i + 3 < utf8.size()) {
            cp = ((c & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) | (utf8[i + 3] & 0x3F);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < utf8.size()) {
            cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < utf8.size()) {
            cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            n = 2;
        }
        i += n;
        // Full-width U+FF01 to U+FF5E run parallel to ASCII 0x21 to 0x7E. This comes before the
        // case test, so that a full-width capital is lowered by the same code as a plain one.
        if (cp >= 0xFF01 && cp <= 0xFF5E)
            cp = cp - 0xFF01 + 0x21;
        if (cp == 0x20 || cp == 0x3000 || cp == '\t')
            continue;
        if (cp >= 'A' && cp <= 'Z')
            cp = cp - 'A' + 'a';
        wide += cp;
    }
    return Utf32ToUtf8(wide);
}

const FaceAlias* FindAlias(const std::string& folded)
{
    for (const FaceAlias& alias : kAliases)
        if (folded == alias.folded)
            return &alias;
    return nullptr;
}

Generic GuessGeneric(const std::string& folded)
{
    // "sansserif" contains "serif", so a hit is checked again: "mssansserif" gives Sans. Serif
    // words go before the mono ones, so a name with both "roman" and "mono" comes out as Serif. An
    // empty name gives Sans.
    for (const char* serif : { "mincho", "明朝", "serif", "times", "roman", "century" })
        if (folded.find(serif) != std::string::npos)
            return folded.find("sansserif") != std::string::npos ? Generic::Sans : Generic::Serif;
    for (const char* mono : { "mono", "courier", "console" })
        if (folded.find(mono) != std::string::npos)
            return Generic::Mono;
    return Generic::Sans;
}

const char* LangForCharset(int charset)
{
    switch (charset & 0xFF) {
    case SHIFTJIS_CHARSET: return "ja";
    case HANGUL_CHARSET: return "ko";
    case GB2312_CHARSET: return "zh-cn";
    case CHINESEBIG5_CHARSET: return "zh-tw";
    default: return nullptr;
    }
}

// LOGFONTA holds the name as code-page bytes while fontconfig wants UTF-8. Resolve and
// ResolveFaceFamily both decode it here, so they look for the same name.
std::string FaceNameUtf8(const char* faceName)
{
    // The field may lack its terminator: read at most LF_FACESIZE - 1 bytes.
    std::size_t n = 0;
    while (n < LF_FACESIZE - 1 && faceName[n] != '\0')
        ++n;
    return DecodeToUtf8(kAnsiCodePage, std::string_view(faceName, n));
}

// The outcome of choosing a face, before any size is set. The face is borrowed from FontSystem's
// m_faces and must not be closed through this struct; a null face means that nothing usable was
// found.
struct Resolved {
    FT_Face face { nullptr };
    std::string family;
    std::string file;
    bool synthBold { false };
    bool synthItalic { false };
    Generic generic { Generic::Sans };
    std::string matchedName;  // folded name asked for, when an installed family has it; else empty
};

// Where a glyph comes from: 0 the font's own face, k the k-th face that
// stands in for characters the own face lacks.
struct GlyphRef {
    int source { 0 };
    FT_UInt glyph { 0 };
};

}  // namespace

// One face at the size of a font: the font's own face or one that stands in for it.
struct FaceAtSize {
    FT_Face face { nullptr };
    FT_Size size { nullptr };
    bool synthBold { false };
    bool synthItalic { false };
};

// Underline and strikeout: the top of the line below the baseline (negative:
// above it) and its thickness, pixels.
struct TextLine {
    int top { 0 };
    int thickness { 1 };
};

// One face at one size, with its metrics and glyph caches. Fonts with the same face, scale and
// synthesis share it, so its caches are filled under FontSystem's mutex. Pass it by reference or
// shared_ptr: a copy would release the same FT_Size twice.
struct SizedFace {
    FT_Face face { nullptr };
    FT_Size size { nullptr };
    std::string family;
    std::string file;
    bool synthBold { false };
    bool synthItalic { false };
    bool wantBold { false };
    bool wantItalic { false };
    Generic generic { Generic::Sans };
    FT_Pos boldStrength { 0 };  // 26.6, added to every advance when bold is synthesised
    FT_Pos synthBoldStrength { 0 };  // the same for any face of this size that is emboldened
    double ppemX { 0 };
    double ppemY { 0 };
    FT_F26Dot6 charWidth26 { 0 };
    FT_F26Dot6 charHeight26 { 0 };
    TEXTMETRICA metrics {};
    TextLine underline;
    TextLine strikeout;
    std::vector<FaceAtSize> standIns;                // source k is standIns[k - 1]
    // Also remembers characters that no face has, as glyph 0, so the installed fonts are not
    // searched for them again.
    std::unordered_map<char32_t, GlyphRef> standInByChar;
    std::unordered_map<std::uint64_t, ABC> abcByGlyph;  // source << 32 | glyph
    // By code page; the tables themselves are kept for the whole program (KerningTable).
    std::map<int, std::shared_ptr<const std::vector<KERNINGPAIR>>> kerningByCodePage;

    FaceAtSize Source(int source) const
    {
        // Source 0 is the own face, and an index beyond the list falls back to it instead of
        // reading past the vector. The FT_Size in the result still belongs to this object.
        if (source <= 0 || source > static_cast<int>(standIns.size()))
            return FaceAtSize { face, size, synthBold, synthItalic };
        return standIns[static_cast<std::size_t>(source - 1)];
    }

    // FT_Done_Size changes the face's list of sizes, so the last reference has to be dropped under
    // FontSystem's mutex. The faces themselves stay open.
    ~SizedFace()
    {
        for (FaceAtSize& standIn : standIns)
            if (standIn.size)
                FT_Done_Size(standIn.size);
        if (size)
            FT_Done_Size(size);
    }
};

namespace {

// The face's own underline (its position is the line's centre) and strikeout
// (OS/2: the top of the stroke); a face without strikeout metrics gets one the
// underline's thickness across the middle of its x-height.
void SetTextLines(SizedFace& sized, const TT_OS2* os2, double scaleY)
{
    // Needs tmDescent to be set already, as it limits the underline. With 1000 units per em at 20
    // pixels, position -100 and thickness 50 give a thickness of 1 pixel, a centre 2 pixels down
    // and a top of round(1.5) = 2.
    FT_Face face = sized.face;
    const int upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    const double underlineUnits = face->underline_thickness > 0 ? face->underline_thickness : upem / 14.0;
    const int thickness = std::max(1, static_cast<int>(std::lround(underlineUnits * scaleY)));
    const double centre = -face->underline_position * scaleY;
    int top = static_cast<int>(std::lround(centre - thickness / 2.0));
    // The line stays inside the character cell, as the cell is all a caller clears.
    top = std::clamp(top, 1, std::max(1, static_cast<int>(sized.metrics.tmDescent) - thickness));
    sized.underline = { top, thickness };

    if (os2 && os2->yStrikeoutSize > 0) {
        const int strike = std::max(1, static_cast<int>(std::lround(os2->yStrikeoutSize * scaleY)));
        sized.strikeout = { -static_cast<int>(std::lround(os2->yStrikeoutPosition * scaleY)), strike };
        return;
    }
    // The OS/2 table has sxHeight only from version 2 on. Failing that, the top of the letter x is
    // measured in font units, and without an x half an em is taken.
    double xHeight = os2 && os2->version >= 2 && os2->sxHeight > 0 ? os2->sxHeight : 0;
    if (xHeight <= 0) {
        if (FT_UInt x = FT_Get_Char_Index(face, 'x'); x && FT_Load_Glyph(face, x, FT_LOAD_NO_SCALE) == 0) {
            FT_BBox box;
            FT_Outline_Get_CBox(&face->glyph->outline, &box);
            xHeight = static_cast<double>(box.yMax);
        }
    }
    if (xHeight <= 0)
        xHeight = upem / 2.0;
    // Half the x-height plus half the thickness centres the stroke: an x-height of 10 pixels and a
    // thickness of 1 give round(5.5) = 6, so the top is -6.
    sized.strikeout = { -static_cast<int>(std::lround(xHeight * scaleY / 2 + thickness / 2.0)), thickness };
}

// A request for a scalable face of a family (or generic name), language and
// style, with fontconfig's substitutions applied; the caller destroys it.
FcPattern* RequestPattern(const std::string& family, const char* lang, bool bold, bool italic)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (lang)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // The configured rules go first, then the defaults fill what is still open. fontconfig expects
    // both steps before the pattern is given to FcFontMatch or FcFontSort.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// Holds the fontconfig and FreeType state of the program. A request goes through Resolve, from
// name and style to an open face, and then Sized, from face and height to a SizedFace. Its methods
// do not lock: callers take the mutex around a whole operation, and as it is not recursive,
// locking again on the same thread would hang.
class FontSystem {
public:
    static FontSystem& Get()
    {
        // Never destroyed: fonts may be released during static destruction.
        static FontSystem* system = new FontSystem();
        return *system;
    }

    // Also guards the SizedFace caches and the glyph slots: a load overwrites the face's slot, and
    // fonts of different sizes can share one face.
    std::mutex mutex;

    bool Ready() const { return m_library != nullptr; }

    // Caller holds the mutex.
    const Resolved* Resolve(const LOGFONTA& lf)
    {
        std::string name = FaceNameUtf8(lf.lfFaceName);
        // Weights fall into two classes: 600 and 700 share an entry, 500 counts as regular. Sized
        // and SetSynthesis use the same limit.
        bool bold = lf.lfWeight >= 600;
        bool italic = lf.lfItalic != 0;
        auto key = std::make_tuple(name, static_cast<int>(lf.lfCharSet), bold, italic);
        auto it = m_resolved.find(key);
        // An entry with a null face is a remembered failure, so fontconfig is not asked again.
        // Pointers handed out stay valid, because a map does not move its entries and none are
        // erased.
        if (it != m_resolved.end())
            return it->second.face ? &it->second : nullptr;
        Resolved& resolved = m_resolved[key];
        resolved = Match(name, lf.lfCharSet, bold, italic);
        return resolved.face ? &resolved : nullptr;
    }

    // Caller holds the mutex.
    std::shared_ptr<SizedFace> Sized(const Resolved& resolved, const LOGFONTA& lf)
    {
        FT_Face face = resolved.face;
        int upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        // The Windows ascent and descent are used as a pair; if both are 0, FreeType's values
        // serve instead, where the descender is negative below the baseline, hence the sign
        // change. The cell is kept at 1 unit or more because it is a divisor below.
        double winAscent = os2 && (os2->usWinAscent + os2->usWinDescent) > 0 ? os2->usWinAscent : face->ascender;
        double winDescent = os2 && (os2->usWinAscent + os2->usWinDescent) > 0 ? os2->usWinDescent : -face->descender;
        double cellUnits = std::max(1.0, winAscent + winDescent);
        double avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2.0;
        double maxAdvanceUnits = hhea ? hhea->advance_Width_Max : face->max_advance_width;

        long long height = lf.lfHeight;
        double ppemY;
        // Negative is the em height itself, positive a cell height to convert. With 2048 units per
        // em and a cell of 2560, lfHeight -20 gives 20 pixels per em and lfHeight 20 gives 20 *
        // 2048 / 2560 = 16.
        if (height < 0)
            ppemY = static_cast<double>(-height);
        else
            ppemY = std::round(static_cast<double>(height > 0 ? height : kDefaultCellHeight) * upem / cellUnits);
        ppemY = std::clamp(ppemY, 1.0, static_cast<double>(kMaxPpem));
        long long width = lf.lfWidth;
        // A width of 8 with an average of 1024 units in an em of 2048 gives 16 horizontal pixels
        // per em. Zero keeps the face's own proportions.
        double ppemX = width == 0 ? ppemY : static_cast<double>(width < 0 ? -width : width) * upem / avgUnits;
        ppemX = std::clamp(ppemX, 1.0 / 64, static_cast<double>(kMaxPpem) * 4);
        // The horizontal size may be fractional but not 0, which FreeType would read as "same as
        // the height". ppemY is a whole number by now, so the cast for y26 loses nothing.
        FT_F26Dot6 x26 = std::max<FT_F26Dot6>(1, static_cast<FT_F26Dot6>(std::lround(ppemX * 64)));
        FT_F26Dot6 y26 = static_cast<FT_F26Dot6>(ppemY) * 64;

        auto key = std::make_tuple(face, x26, y26, resolved.synthBold, resolved.synthItalic);
        for (auto it = m_sizes.begin(); it != m_sizes.end(); ++it) {
            if (it->first == key) {
                // A hit moves to the front, so the list stays in order of last use. splice relinks
                // the node without copying it, and the iterator stays valid.
                m_sizes.splice(m_sizes.begin(), m_sizes, it);
                return it->second;
            }
        }

        auto sized = std::make_shared<SizedFace>();
        if (FT_New_Size(face, &sized->size) != 0)
            return nullptr;
        // FT_Set_Char_Size acts on the face's active size, so without this it would rescale a size
        // that belongs to another font. At 72 dpi a point is a pixel. If scaling fails, ~SizedFace
        // releases the new size.
        FT_Activate_Size(sized->size);
        if (FT_Set_Char_Size(face, x26, y26, 72, 72) != 0)
            return nullptr;
        sized->face = face;
        sized->family = resolved.family;
        sized->file = resolved.file;
        sized->synthBold = resolved.synthBold;
        sized->synthItalic = resolved.synthItalic;
        sized->ppemX = x26 / 64.0;
        sized->ppemY = ppemY;
        sized->charWidth26 = x26;
        sized->charHeight26 = y26;
        sized->wantBold = lf.lfWeight >= 600;
        sized->wantItalic = lf.lfItalic != 0;
        sized->generic = resolved.generic;
        // In whole pixels, at least one, so that emboldened advances stay on the pixel grid: 20
        // pixels per em give round(0.83) = 1, 48 give 2, stored as 64 and 128.
        sized->synthBoldStrength = std::max<FT_Pos>(1, std::lround(ppemY / 24)) * 64;
        if (resolved.synthBold)
            sized->boldStrength = sized->synthBoldStrength;

        double scaleX = sized->ppemX / upem;
        double scaleY = ppemY / upem;
        TEXTMETRICA& tm = sized->metrics;
        // Rounded up so that the cell is not shorter than the scaled values; the 1e-6 keeps
        // floating-point noise from turning an exact 12 into 13.
        tm.tmAscent = static_cast<LONG>(std::ceil(winAscent * scaleY - 1e-6));
        tm.tmDescent = static_cast<LONG>(std::ceil(winDescent * scaleY - 1e-6));
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(ppemY));
        if (hhea) {
            // The gap counts only as far as the Windows cell does not already cover it: gap 200,
            // cell 1100 and ascender minus descender 1000 leave 200 - 100 = 100 units. A negative
            // rest becomes 0.
            double gap = hhea->Line_Gap - (cellUnits - (hhea->Ascender - hhea->Descender));
            tm.tmExternalLeading = std::max<LONG>(0, static_cast<LONG>(std::lround(gap * scaleY)));
        }
        tm.tmAveCharWidth = width != 0 ? static_cast<LONG>(std::min<long long>(width < 0 ? -width : width, 0x7FFFFFFF))
                                       : static_cast<LONG>(std::lround(avgUnits * scaleX));
        tm.tmMaxCharWidth = static_cast<LONG>(std::ceil(maxAdvanceUnits * scaleX - 1e-6)) + static_cast<LONG>(sized->boldStrength / 64);
        tm.tmOverhang = 0;
        tm.tmDigitizedAspectX = kScreenLogPixelsX;
        tm.tmDigitizedAspectY = kScreenLogPixelsY;
        tm.tmFirstChar = 0x1E;
        tm.tmLastChar = 0xFF;
        tm.tmDefaultChar = 0x1F;
        tm.tmBreakChar = 0x20;
        // Despite its name, TMPF_FIXED_PITCH is set in Windows metrics for variable-pitch fonts,
        // so it is added when the face is not fixed-width.
        tm.tmPitchAndFamily = static_cast<BYTE>(TMPF_VECTOR | TMPF_TRUETYPE | (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH));
        SetTextLines(*sized, os2, scaleY);

        // Entered only when complete, so a failed size is not cached. Dropping an old entry frees
        // it only if no CFont still holds it.
        m_sizes.emplace_front(key, sized);
        while (m_sizes.size() > kSizeCacheCapacity)
            m_sizes.pop_back();
        return sized;
    }

    // Caller holds the mutex. Installed scalable families: first (English) name, every name with its language, languages.
    struct Family {
        std::string primary;
        std::vector<std::pair<std::string, std::string>> names;  // (name, familylang)
        std::set<std::string> langs;
        bool japanese { false }, korean { false }, chineseSimplified { false }, chineseTraditional { false };
    };
    std::vector<Family> Families()
    {
        // Fonts that share a first family name, such as a regular and a bold file, are merged into
        // one Family. Strings are copied because those in a pattern go away with the font set.
        std::vector<Family> families;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_LANG, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        std::map<std::string, std::size_t> index;
        if (set) {
            for (int i = 0; i < set->nfont; ++i) {
                FcPattern* font = set->fonts[i];
                FcChar8* first = nullptr;
                if (FcPatternGetString(font, FC_FAMILY, 0, &first) != FcResultMatch)
                    continue;
                std::string primary = reinterpret_cast<const char*>(first);
                auto [it, inserted] = index.emplace(primary, families.size());
                if (inserted)
                    families.push_back(Family { primary, {}, {}, false, false, false, false });
                Family& family = families[it->second];
                // Names and their languages are parallel lists: entry n of one belongs to entry n
                // of the other. Without a language the text stays empty.
                for (int n = 0;; ++n) {
                    FcChar8* name = nullptr;
                    if (FcPatternGetString(font, FC_FAMILY, n, &name) != FcResultMatch)
                        break;
                    FcChar8* lang = nullptr;
                    std::string langText;
                    if (FcPatternGetString(font, FC_FAMILYLANG, n, &lang) == FcResultMatch)
                        langText = reinterpret_cast<const char*>(lang);
                    std::pair<std::string, std::string> entry(reinterpret_cast<const char*>(name), langText);
                    if (std::find(family.names.begin(), family.names.end(), entry) == family.names.end())
                        family.names.push_back(entry);
                }
                FcLangSet* langs = nullptr;
                if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch) {
                    auto has = [&](const char* l) {
                        // Only an exact match counts. For the same language in another territory
                        // fontconfig gives a different answer, so a zh-tw font is not taken for a
                        // zh-cn one.
                        return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(l)) == FcLangEqual;
                    };
                    family.japanese |= has("ja");
                    family.korean |= has("ko");
                    family.chineseSimplified |= has("zh-cn");
                    family.chineseTraditional |= has("zh-tw");
                }
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return families;
    }

    // Caller holds the mutex. A face, other than `own`, that has a glyph for
    // `c`: fontconfig's choice for the character, Japanese forms first (the
    // texts are Japanese), of the same kind and style as the font. Null when
    // no installed face has one.
    Resolved StandIn(char32_t c, Generic generic, bool bold, bool italic, FT_Face own)
    {
        // The sorted list is made once for each mix of kind, bold and italic, then walked for each
        // new character. A failed sort leaves null in the map and is tried again next time.
        Resolved found;
        auto key = std::make_tuple(static_cast<int>(generic), bold, italic);
        FcFontSet*& sorted = m_standInOrder[key];
        if (!sorted) {
            FcPattern* pattern = RequestPattern(GenericName(generic), "ja", bold, italic);
            FcResult result = FcResultNoMatch;
            // FcFalse keeps fonts that add no characters to those before them; they are the next
            // choice when an earlier font cannot be opened.
            sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
            FcPatternDestroy(pattern);
            if (!sorted)
                return found;
        }
        for (int i = 0; i < sorted->nfont; ++i) {
            FcPattern* font = sorted->fonts[i];
            FcCharSet* chars = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, c))
                continue;
            FcBool scalable = FcFalse;
            if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
                continue;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FT_Face face = OpenFace(reinterpret_cast<const char*>(file), index);
            // Pointers are enough to recognise the own face, as OpenFace returns the same FT_Face
            // for the same file and index.
            if (!face || face == own || FT_Get_Char_Index(face, c) == 0)
                continue;
            found.face = face;
            found.file = reinterpret_cast<const char*>(file);
            SetSynthesis(found, bold, italic);
            return found;
        }
        return found;
    }

private:
    // Ask the face itself: fontconfig reports the requested style for faces it would embolden.
    static void SetSynthesis(Resolved& resolved, bool bold, bool italic)
    {
        // Synthesis fills the gap between request and face: bold asked of an upright face of
        // weight 400 sets synthBold, asked of one of weight 700 it does not. A heavy face found
        // for a regular request is left as it is.
        FT_Face face = resolved.face;
        if (!face)
            return;
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        bool faceBold = (face->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->usWeightClass >= 600);
        bool faceItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        resolved.synthBold = bold && !faceBold;
        resolved.synthItalic = italic && !faceItalic;
    }

    FontSystem()
    {
        if (!FcInit())
            return;
        if (FT_Init_FreeType(&m_library) != 0)
            m_library = nullptr;
    }

    FT_Face OpenFace(const std::string& file, int index)
    {
        // Failures are kept as null, so a file that does not open is tried once. Faces in this map
        // are not closed again, which lets m_sizes use the pointer as a key and SizedFace hold it
        // without owning it.
        auto key = std::make_pair(file, index);
        auto it = m_faces.find(key);
        if (it != m_faces.end())
            return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(m_library, file.c_str(), index, &face) != 0)
            face = nullptr;
        if (face && !FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            face = nullptr;
        }
        // A symbol font may have no Unicode map, so its MS Symbol map is selected instead.
        // GlyphIndex reads the active map's encoding to tell the two kinds apart.
        if (face && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
            FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
        m_faces[key] = face;
        return face;
    }

    static bool HasFamily(FcPattern* font, const std::string& folded)
    {
        for (int n = 0;; ++n) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(font, FC_FAMILY, n, &name) != FcResultMatch)
                return false;
            if (FoldFaceName(reinterpret_cast<const char*>(name)) == folded)
                return true;
        }
    }

    static FcPattern* MatchPattern(const std::string& family, const char* lang, bool bold, bool italic)
    {
        FcPattern* pattern = RequestPattern(family, lang, bold, italic);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        return match;
    }

    Resolved Match(const std::string& name, int charset, bool bold, bool italic)
    {
        // For "ＭＳ Ｐゴシック" the folded name is "mspゴシック", the target IPAPGothic and the kind Sans. If
        // IPAPGothic is installed, it is used and noted in matchedName; if not, a sans-serif face
        // for the character set's language is used and matchedName stays empty.
        Resolved resolved;
        if (!m_library)
            return resolved;
        std::string folded = FoldFaceName(name);
        const FaceAlias* alias = FindAlias(folded);
        std::string family = alias ? alias->target : name;
        Generic generic = alias ? alias->generic : GuessGeneric(folded);
        const char* lang = LangForCharset(charset);

        FcPattern* match = nullptr;
        if (!family.empty()) {
            match = MatchPattern(family, lang, bold, italic);
            // fontconfig answers with its nearest font even when the family is not installed.
            // Without this check an unknown serif name could end in an unrelated default face
            // instead of a serif one.
            if (match && !HasFamily(match, FoldFaceName(family))) {
                FcPatternDestroy(match);
                match = nullptr;
            }
            if (match)
                resolved.matchedName = FoldFaceName(family);
        }
        // Unknown face: a face of the same kind that can write the character set's script.
        if (!match)
            match = MatchPattern(GenericName(generic), lang, bold, italic);
        if (!match)
            return resolved;

        FcChar8* file = nullptr;
        int index = 0;
        FcChar8* matchedFamily = nullptr;
        // These calls lend pointers into match, so the strings are copied before it is destroyed.
        // A match without a file leaves the face null, which Resolve reports as a failure.
        FcPatternGetString(match, FC_FILE, 0, &file);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily);
        if (file) {
            resolved.file = reinterpret_cast<const char*>(file);
            resolved.face = OpenFace(resolved.file, index);
        }
        if (matchedFamily)
            resolved.family = reinterpret_cast<const char*>(matchedFamily);
        resolved.generic = generic;
        SetSynthesis(resolved, bold, italic);
        FcPatternDestroy(match);
        return resolved;
    }

    FT_Library m_library { nullptr };
    std::map<std::pair<std::string, int>, FT_Face> m_faces;
    std::map<std::tuple<std::string, int, bool, bool>, Resolved> m_resolved;
    std::list<std::pair<std::tuple<FT_Face, FT_F26Dot6, FT_F26Dot6, bool, bool>, std::shared_ptr<SizedFace>>> m_sizes;
    std::map<std::tuple<int, bool, bool>, FcFontSet*> m_standInOrder;  // kept for the process's life

public:
    // Kerning survives the size cache: a layout that creates its font again
    // finds its pairs here. Keyed by face file and index, the scales of the
    // size and the code page; the glyph pairs with any kerning at all are
    // found once per face and code page. Caller holds the mutex.
    std::map<std::tuple<std::string, FT_Long, FT_Fixed, FT_Fixed, int>, std::shared_ptr<const std::vector<KERNINGPAIR>>> kerningTables;
    std::map<std::tuple<std::string, FT_Long, int>, std::vector<std::pair<KERNINGPAIR, std::pair<FT_UInt, FT_UInt>>>> kernedGlyphPairs;
};

// The glyph of a character code of the texts' code page. A character the
// face lacks comes from a face that has it, so a Western face still writes
// the Japanese of a text. Single bytes of a symbol font are its own codes.
GlyphRef GlyphIndex(SizedFace& sized, int codePage, unsigned code)
{
    FT_Face face = sized.face;
    const bool symbol = face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL;
    if (symbol && code < 0x100) {
        if (FT_UInt g = FT_Get_Char_Index(face, 0xF000 + code))
            return { 0, g };
        return { 0, FT_Get_Char_Index(face, code) };
    }
    const char32_t c = DecodeChar(codePage, code);
    if (FT_UInt g = symbol ? 0 : FT_Get_Char_Index(face, c))
        return { 0, g };
    // Control characters end here as the missing glyph, before the search through the installed
    // fonts.
    if (c < 0x20)
        return { 0, 0 };
    auto known = sized.standInByChar.find(c);
    if (known != sized.standInByChar.end())
        return known->second;
    GlyphRef ref;
    Resolved standIn = FontSystem::Get().StandIn(c, sized.generic, sized.wantBold, sized.wantItalic, face);
    if (standIn.face) {
        int source = 0;
        // A face that already stands in for another character is reused, so a run of Japanese text
        // needs one more FT_Size, not one for each character.
        for (std::size_t k = 0; k < sized.standIns.size(); ++k)
            if (sized.standIns[k].face == standIn.face)
                source = static_cast<int>(k) + 1;
        if (source == 0) {
            FaceAtSize at { standIn.face, nullptr, standIn.synthBold, standIn.synthItalic };
            if (FT_New_Size(standIn.face, &at.size) == 0) {
                FT_Activate_Size(at.size);
                if (FT_Set_Char_Size(standIn.face, sized.charWidth26, sized.charHeight26, 72, 72) == 0) {
                    sized.standIns.push_back(at);
                    source = static_cast<int>(sized.standIns.size());
                } else {
                    FT_Done_Size(at.size);
                }
            }
        }
        if (source != 0)
            ref = { source, FT_Get_Char_Index(standIn.face, c) };
    }
    sized.standInByChar.emplace(c, ref);
    return ref;
}

// Loads the hinted outline of a glyph into its face's slot (with that face's
// size active), with the synthesised italic and bold applied. Caller holds the
// mutex. Returns the face whose slot holds it.
FT_Face LoadOutline(const SizedFace& sized, GlyphRef ref, bool hinted)
{
    // The next load on the same face overwrites the slot, so the caller has to finish with the
    // outline first. Null means that neither the glyph nor glyph 0 could be loaded, or that the
    // result is not an outline.
    const FaceAtSize at = sized.Source(ref.source);
    // One face serves several sizes, so its size is activated before each load; otherwise the
    // glyph would come out at the size used last.
    FT_Activate_Size(at.size);
    // Mono hinting fits the outline to the pixel grid for the one-bit rendering in RenderMask;
    // GetTextPath asks for unhinted ones. Embedded bitmaps are refused because the later steps
    // need an outline.
    FT_Int32 flags = FT_LOAD_NO_BITMAP | (hinted ? FT_LOAD_TARGET_MONO : FT_LOAD_NO_HINTING);
    FT_Set_Transform(at.face, nullptr, nullptr);
    if (FT_Load_Glyph(at.face, ref.glyph, flags) != 0 && FT_Load_Glyph(at.face, 0, flags) != 0)
        return nullptr;
    FT_GlyphSlot slot = at.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return nullptr;
    if (at.synthItalic) {
        // Shifts x by 0.2126 of the height above the baseline: a point 100 pixels up moves right
        // by about 21, one on the baseline stays.
        FT_Matrix shear { 0x10000, static_cast<FT_Fixed>(kObliqueShear * 0x10000), 0, 0x10000 };
        FT_Outline_Transform(&slot->outline, &shear);
    }
    if (at.synthBold && slot->outline.n_points > 0) {
        FT_Outline_EmboldenXY(&slot->outline, sized.synthBoldStrength, 0);
        // Keep the left side bearing where it was: the extra width goes to the right.
        FT_Outline_Translate(&slot->outline, sized.synthBoldStrength / 2, 0);
    }
    return at.face;
}

FT_Pos HintedAdvance(const SizedFace& sized, FT_Face face, bool synthBold)
{
    // Reads the slot, so LoadOutline must just have run for this glyph. The advance is rounded to
    // a whole pixel: 690 (10.78 pixels) becomes (690 + 32) & ~63 = 704, which is 11.
    FT_Pos advance = face->glyph->advance.x;
    advance = (advance + 32) & ~63;
    return advance + (synthBold ? sized.synthBoldStrength : 0);
}

// Caller holds the mutex.
ABC GlyphABC(SizedFace& sized, GlyphRef ref)
{
    // Glyph numbers of different faces overlap, so the source goes into the upper half: source 2,
    // glyph 5 is 0x200000005.
    const std::uint64_t key = static_cast<std::uint64_t>(ref.source) << 32 | ref.glyph;
    auto it = sized.abcByGlyph.find(key);
    if (it != sized.abcByGlyph.end())
        return it->second;
    // The answer when no outline can be loaded: no ink and an average advance, so that the text
    // still moves on.
    ABC abc { 0, 0, static_cast<int>(sized.metrics.tmAveCharWidth) };
    if (FT_Face face = LoadOutline(sized, ref, true)) {
        int advance = static_cast<int>(HintedAdvance(sized, face, sized.Source(ref.source).synthBold) / 64);
        FT_Outline& outline = face->glyph->outline;
        if (outline.n_points == 0) {
            // A space has no ink; its advance goes into abcC, so A + B + C is still the advance.
            abc = { 0, 0, advance };
        } else {
            FT_BBox box;
            FT_Outline_Get_CBox(&outline, &box);
            // Left rounds down and right rounds up, so the box covers the outline: xMin 70 and
            // xMax 600 give 1 and 10, so B is 9. With an advance of 11, C = 11 - 1 - 9 = 1. A or C
            // is negative where ink overhangs.
            int left = static_cast<int>(std::floor(box.xMin / 64.0));
            int right = static_cast<int>(std::ceil(box.xMax / 64.0));
            abc.abcA = left;
            abc.abcB = static_cast<UINT>(std::max(0, right - left));
            abc.abcC = advance - left - static_cast<int>(abc.abcB);
        }
    }
    sized.abcByGlyph.emplace(key, abc);
    return abc;
}

struct PlacedChar {
    GlyphRef glyph;
    double x;  // pen position, device pixels, y downward
    double y;
};

// A text laid out on its baseline: every character's pen position, and the
// baseline's start, direction and length for the underline and strikeout.
struct PlacedText {
    std::vector<PlacedChar> chars;
    double originX { 0 }, originY { 0 };  // where the baseline starts
    double c { 1 }, s { 0 };              // baseline direction (c, -s); downward (s, c)
    double extent { 0 };
};

// Pen positions of every character of a text drawn at (x, y) with `align`.
PlacedText Place(SizedFace& sized, int codePage, int escapement, int x, int y, std::string_view text,
    const TextOutOptions& options)
{
    // Works in two passes because alignment needs the total width: the first finds glyphs and
    // advances, the second walks the pen. GetTextExtent adds up the same A + B + C + charExtra, so
    // the two have to change together.
    PlacedText result;
    std::vector<PlacedChar>& placed = result.chars;
    std::vector<int> advances;
    long long extent = 0;
    int n = 0;
    for (std::size_t i = 0; i < text.size(); i += n) {
        unsigned code = CharCodeAt(codePage, text, i, &n);
        GlyphRef glyph = GlyphIndex(sized, codePage, code);
        ABC abc = GlyphABC(sized, glyph);
        int advance = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC + options.charExtra;
        placed.push_back({ glyph, 0, 0 });
        advances.push_back(advance);
        extent += advance;
    }
    const TEXTMETRICA& tm = sized.metrics;
    double along = 0;
    // TA_CENTER includes the bit of TA_RIGHT, so it is tested first and as a whole mask. The
    // integer division keeps the start on a whole pixel: extent 7 starts at -3.
    if ((options.align & TA_CENTER) == TA_CENTER)
        along = -static_cast<double>(extent / 2);
    else if (options.align & TA_RIGHT)
        along = -static_cast<double>(extent);
    double up = 0;  // baseline's distance above the reference point
    // TA_BASELINE includes the bit of TA_BOTTOM, hence the same order of tests. By default y is
    // the top of the cell, and the baseline lies tmAscent below it.
    if ((options.align & TA_BASELINE) == TA_BASELINE)
        up = 0;
    else if (options.align & TA_BOTTOM)
        up = tm.tmDescent;
    else
        up = -tm.tmAscent;

    // Brings the angle into 0 to 3599 tenths of a degree: -900 becomes 2700, 4500 becomes 900.
    int turn = ((escapement % 3600) + 3600) % 3600;
    double c = 1, s = 0;
    // Quarter turns use exact values: a computed cosine of 90 degrees is not quite 0, and the
    // floor in RenderMask could then land one pixel off.
    if (turn == 900) {
        c = 0, s = 1;
    } else if (turn == 1800) {
        c = -1, s = 0;
    } else if (turn == 2700) {
        c = 0, s = -1;
    } else if (turn != 0) {
        c = std::cos(turn * kPi / 1800);
        s = std::sin(turn * kPi / 1800);
    }
    // Baseline direction (c, -s) and upward direction (-s, -c) on a y-down device.
    double pen = along;
    // At (100, 200), turned by 900, with top alignment and an ascent of 12, up is -12: the first
    // pen is at (112, 200), and after an advance of 10 the next is at (112, 190).
    for (std::size_t k = 0; k < placed.size(); ++k) {
        placed[k].x = x + pen * c + up * -s;
        placed[k].y = y + pen * -s + up * -c;
        pen += advances[k];
    }
    result.originX = x + along * c + up * -s;
    result.originY = y + along * -s + up * -c;
    result.c = c;
    result.s = s;
    result.extent = static_cast<double>(extent);
    return result;
}

// The corners of the underline and strikeout of a placed text that the font
// asks for, each line as four points around it.
std::vector<std::array<std::pair<double, double>, 4>> TextLineQuads(const SizedFace& sized, const LOGFONTA& lf,
    const PlacedText& placed)
{
    std::vector<std::array<std::pair<double, double>, 4>> quads;
    // An empty text, or a negative charExtra that eats up the advances, gets no line.
    if (placed.extent <= 0)
        return quads;
    // Maps u pixels along and v pixels below the baseline to the device, so lines turn with the
    // text. Unturned from (10, 50), with extent 30, top 2 and thickness 1, the corners are (10,
    // 53), (10, 52), (40, 52) and (40, 53).
    auto at = [&](double u, double v) {
        return std::pair { placed.originX + u * placed.c + v * placed.s, placed.originY - u * placed.s + v * placed.c };
    };
    for (auto [wanted, line] : { std::pair { lf.lfUnderline != 0, sized.underline },
                                 std::pair { lf.lfStrikeOut != 0, sized.strikeout } }) {
        if (!wanted)
            continue;
        const double top = line.top, bottom = line.top + line.thickness;
        // Bottom-left, top-left, top-right, bottom-right: clockwise as the eye sees it.
        quads.push_back({ at(0, bottom), at(0, top), at(placed.extent, top), at(placed.extent, bottom) });
    }
    return quads;
}

// A two-valued mask of the pixels whose centres lie inside a convex quad.
GlyphMask QuadMask(const std::array<std::pair<double, double>, 4>& quad)
{
    // The mask is the quad's bounding box: corners from (10, 52) to (40, 53) give left 10, top 52
    // and 30 by 1 pixels.
    double minX = quad[0].first, maxX = minX, minY = quad[0].second, maxY = minY;
    for (const auto& [px, py] : quad) {
        minX = std::min(minX, px), maxX = std::max(maxX, px);
        minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
    GlyphMask mask;
    mask.left = static_cast<int>(std::floor(minX));
    mask.top = static_cast<int>(std::floor(minY));
    mask.width = static_cast<int>(std::ceil(maxX)) - mask.left;
    mask.height = static_cast<int>(std::ceil(maxY)) - mask.top;
    mask.pixels.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
    for (int row = 0; row < mask.height; ++row) {
        for (int col = 0; col < mask.width; ++col) {
            const double cx = mask.left + col + 0.5, cy = mask.top + row + 0.5;
            int positive = 0, negative = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                const auto& [ax, ay] = quad[k];
                const auto& [bx, by] = quad[(k + 1) % 4];
                // The sign tells on which side of the edge the pixel's centre lies. Inside a
                // convex quad the signs do not mix, whichever way the corners run; a centre on an
                // edge gives 0 and does not exclude the pixel.
                const double cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
                positive += cross > 0;
                negative += cross < 0;
            }
            if (positive == 0 || negative == 0)
                mask.pixels[static_cast<std::size_t>(row) * mask.width + col] = 255;
        }
    }
    return mask;
}

FT_Matrix RotationMatrix(int escapement)
{
    // FreeType's y points up, so a positive angle turns counter-clockwise: 900 gives c = 0 and s =
    // 0x10000, which takes the point (64, 0) to (0, 64).
    double angle = escapement * kPi / 1800;
    FT_Fixed c = static_cast<FT_Fixed>(std::lround(std::cos(angle) * 0x10000));
    FT_Fixed s = static_cast<FT_Fixed>(std::lround(std::sin(angle) * 0x10000));
    return FT_Matrix { c, -s, s, c };
}

// Renders one placed character as a two-valued mask; caller holds the mutex.
bool RenderMask(const SizedFace& sized, int escapement, const PlacedChar& pc, GlyphMask& mask)
{
    FT_Face face = LoadOutline(sized, pc.glyph, true);
    if (!face)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // A space ends here: false is no error, it only tells RenderText to add no mask.
    if (slot->outline.n_points == 0)
        return false;
    if (escapement % 3600 != 0) {
        FT_Matrix rotation = RotationMatrix(escapement);
        FT_Outline_Transform(&slot->outline, &rotation);
    }
    // Bitmaps sit on whole pixels, so the fraction of the pen position is moved into the outline:
    // x 10.25 gives ix 10 and a shift of 16/64. The y shift is negated because outlines count
    // upward.
    double ix = std::floor(pc.x);
    double iy = std::floor(pc.y);
    FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>(std::lround((pc.x - ix) * 64)),
        -static_cast<FT_Pos>(std::lround((pc.y - iy) * 64)));
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    // FreeType measures bitmap_top upward from the baseline, so it is subtracted: pen row 50 with
    // bitmap_top 12 starts at row 38. The pixels are then copied, because the slot is reused by
    // later loads.
    mask.left = static_cast<int>(ix) + slot->bitmap_left;
    mask.top = static_cast<int>(iy) - slot->bitmap_top;
    mask.width = static_cast<int>(bitmap.width);
    mask.height = static_cast<int>(bitmap.rows);
    mask.pixels.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
    for (int row = 0; row < mask.height; ++row) {
        const unsigned char* src = bitmap.pitch >= 0 ? bitmap.buffer + row * bitmap.pitch
                                                     : bitmap.buffer + (mask.height - 1 - row) * -bitmap.pitch;
        BYTE* dst = mask.pixels.data() + static_cast<std::size_t>(row) * mask.width;
        for (int col = 0; col < mask.width; ++col) {
            // Eight pixels to a byte, the leftmost in the highest bit: column 10 is bit 0x20 of
            // byte 1.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[col] = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
            else
                dst[col] = src[col] >= 128 ? 255 : 0;
        }
    }
    return true;
}

}  // namespace

// The face must not be null. Measures come from the shared SizedFace, while weight, styles and
// character set repeat the request, even where the face is a substitute or its style is
// synthesised.
CFont::CFont(const LOGFONTA& logFont, std::shared_ptr<SizedFace> face)
    : m_log_font(logFont)
    , m_code_page(kAnsiCodePage)
    , m_face(std::move(face))
{
    m_log_font.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_metrics = m_face->metrics;
    m_metrics.tmWeight = logFont.lfWeight == 0 ? FW_NORMAL : logFont.lfWeight;
    m_metrics.tmItalic = logFont.lfItalic ? 1 : 0;
    m_metrics.tmUnderlined = logFont.lfUnderline ? 1 : 0;
    m_metrics.tmStruckOut = logFont.lfStrikeOut ? 1 : 0;
    m_metrics.tmCharSet = logFont.lfCharSet;
}

CFont::~CFont()
{
    // Dropping the last reference runs ~SizedFace, so m_face is reset while the lock is held; the
    // member's own destruction would come after it. A CFont must therefore not be destroyed by
    // code that already holds the mutex.
    std::lock_guard lock(FontSystem::Get().mutex);
    m_face.reset();
}

std::unique_ptr<CFont> CFont::CreateFontIndirect(const LOGFONTA& logFont)
{
    FontSystem& system = FontSystem::Get();
    std::lock_guard lock(system.mutex);
    if (!system.Ready())
        return nullptr;
    // The pointer leads into the system's map, so it is used under the same lock. Callers have to
    // expect null: no face may be found, or the face may refuse the size.
    const Resolved* resolved = system.Resolve(logFont);
    if (!resolved)
        return nullptr;
    std::shared_ptr<SizedFace> sized = system.Sized(*resolved, logFont);
    if (!sized)
        return nullptr;
    return std::unique_ptr<CFont>(new CFont(logFont, std::move(sized)));
}

std::unique_ptr<CFont> CFont::CreatePointFontIndirect(const LOGFONTA& logFont, int logPixelsY)
{
    LOGFONTA lf = logFont;
    // lfHeight is in tenths of a point, 720 to the inch: 90 at 96 pixels per inch is 96 * 90 / 720
    // = 12, passed on as -12, an em height. The fraction is cut off, so 95 gives 12 too. A result
    // of 0 gets the default cell height.
    long long pixels = static_cast<long long>(logPixelsY) * logFont.lfHeight / 720;
    pixels = std::clamp<long long>(pixels < 0 ? -pixels : pixels, 0, 0x7FFFFFFF);
    lf.lfHeight = static_cast<LONG>(-pixels);
    return CreateFontIndirect(lf);
}

std::unique_ptr<CFont> CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
    BYTE pitchAndFamily, const char* faceName)
{
    // Zero-filling supplies the name's terminator, as strncpy copies at most LF_FACESIZE - 1
    // bytes. Without a name a generic sans-serif face is chosen for the character set. Precision,
    // quality and pitch are stored but play no part in that choice.
    LOGFONTA lf {};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(lf);
}

std::unique_ptr<CFont> CFont::WithEscapement(int escapement) const
{
    // The angle matters only when text is placed and rendered, so the new font shares this one's
    // SizedFace and its caches, and nothing is resolved again.
    LOGFONTA lf = m_log_font;
    lf.lfEscapement = escapement;
    std::shared_ptr<SizedFace> face;
    {
        std::lock_guard lock(FontSystem::Get().mutex);
        face = m_face;
    }
    return std::unique_ptr<CFont>(new CFont(lf, std::move(face)));
}

bool CFont::GetCharABCWidths(UINT first, UINT last, ABC* widths) const
{
    // The array needs room for last - first + 1 entries; codes are those of the code page, not
    // Unicode.
    if (!widths || last < first)
        return false;
    std::lock_guard lock(FontSystem::Get().mutex);
    for (UINT code = first; code <= last; ++code) {
        widths[code - first] = GlyphABC(*m_face, GlyphIndex(*m_face, m_code_page, code));
        // With last at 0xFFFFFFFF, ++code would wrap to 0 and the loop would not end.
        if (code == 0xFFFFFFFFu)
            break;
    }
    return true;
}

ABC CFont::GetCharABC(UINT code) const
{
    std::lock_guard lock(FontSystem::Get().mutex);
    return GlyphABC(*m_face, GlyphIndex(*m_face, m_code_page, code));
}

namespace {

// The code page's single-byte characters that have a glyph. Caller holds the mutex.
std::vector<std::pair<unsigned, FT_UInt>> KerningCandidates(SizedFace& sized, int codePage)
{
    // Codes are added in rising order, on which the order of the kerning tables rests. Lead bytes
    // are skipped because alone they are only half a character.
    std::vector<std::pair<unsigned, FT_UInt>> chars;
    for (unsigned code = 0x20; code <= 0xFF; ++code) {
        if (IsLeadByte(codePage, static_cast<unsigned char>(code)))
            continue;
        // Pairs are the own face's: a stand-in's glyphs are not kerned against it.
        const GlyphRef glyph = GlyphIndex(sized, codePage, code);
        if (glyph.source == 0 && glyph.glyph != 0)
            chars.emplace_back(code, glyph.glyph);
    }
    return chars;
}

KERNINGPAIR ScaledKerning(const SizedFace& sized, unsigned first, unsigned second, FT_UInt left, FT_UInt right)
{
    // FreeType scales by the active size, so callers activate sized.size first. The value is in
    // 26.6: -64 is one pixel closer. An error counts as no kerning, and callers drop such pairs.
    FT_Vector delta {};
    if (FT_Get_Kerning(sized.face, left, right, FT_KERNING_DEFAULT, &delta) != 0)
        return { static_cast<WORD>(first), static_cast<WORD>(second), 0 };
    return { static_cast<WORD>(first), static_cast<WORD>(second), static_cast<int>(std::lround(delta.x / 64.0)) };
}

// Every pair of candidates asked at the font's size, in (first, second) order. Caller holds the mutex.
std::vector<KERNINGPAIR> ReadAllKerningPairs(SizedFace& sized, int codePage)
{
    std::vector<KERNINGPAIR> pairs;
    if (!FT_HAS_KERNING(sized.face))
        return pairs;
    FT_Activate_Size(sized.size);
    auto chars = KerningCandidates(sized, codePage);
    for (const auto& [first, left] : chars)
        for (const auto& [second, right] : chars) {
            KERNINGPAIR pair = ScaledKerning(sized, first, second, left, right);
            if (pair.iKernAmount != 0)
                pairs.push_back(pair);
        }
    return pairs;
}

// The same pairs, asking the size only for pairs whose unscaled kerning is not
// 0 (scaling keeps 0 at 0), and kept for the whole program. Caller holds the mutex.
std::shared_ptr<const std::vector<KERNINGPAIR>> KerningTable(FontSystem& system, SizedFace& sized, int codePage)
{
    // Three levels: this size's own map, the program's table for file, scales and code page, and
    // the face's unscaled pairs. A size built again after leaving the cache misses the first but
    // finds the second.
    auto& cached = sized.kerningByCodePage[codePage];
    if (cached)
        return cached;
    const FT_Size_Metrics& metrics = sized.size->metrics;
    auto key = std::make_tuple(sized.file, sized.face->face_index, metrics.x_scale, metrics.y_scale, codePage);
    auto& table = system.kerningTables[key];
    if (!table) {
        std::vector<KERNINGPAIR> pairs;
        if (FT_HAS_KERNING(sized.face)) {
            auto faceKey = std::make_tuple(sized.file, sized.face->face_index, codePage);
            auto kerned = system.kernedGlyphPairs.find(faceKey);
            if (kerned == system.kernedGlyphPairs.end()) {
                std::vector<std::pair<KERNINGPAIR, std::pair<FT_UInt, FT_UInt>>> found;
                auto chars = KerningCandidates(sized, codePage);
                for (const auto& [first, left] : chars)
                    for (const auto& [second, right] : chars) {
                        FT_Vector delta {};
                        // Unscaled values do not depend on a size, so this search over each pair
                        // of candidates serves the other sizes of the face too.
                        if (FT_Get_Kerning(sized.face, left, right, FT_KERNING_UNSCALED, &delta) == 0 && delta.x != 0)
                            found.push_back({ { static_cast<WORD>(first), static_cast<WORD>(second), 0 }, { left, right } });
                    }
                kerned = system.kernedGlyphPairs.emplace(faceKey, std::move(found)).first;
            }
            // An earlier call may have left another size of this face active, and the scaled
            // amounts would then be that size's.
            FT_Activate_Size(sized.size);
            for (const auto& [codes, glyphs] : kerned->second) {
                KERNINGPAIR pair = ScaledKerning(sized, codes.wFirst, codes.wSecond, glyphs.first, glyphs.second);
                // Small amounts can still round to 0 at this size and are left out. Filtering
                // keeps the (first, second) order that GetKerningAmount's search needs.
                if (pair.iKernAmount != 0)
                    pairs.push_back(pair);
            }
        }
        table = std::make_shared<const std::vector<KERNINGPAIR>>(std::move(pairs));
    }
    cached = table;
    return cached;
}

}  // namespace

std::vector<KERNINGPAIR> CFont::GetKerningPairs() const
{
    std::lock_guard lock(FontSystem::Get().mutex);
    return *KerningTable(FontSystem::Get(), *m_face, m_code_page);
}

std::vector<KERNINGPAIR> CFont::ReadKerningPairsUncached() const
{
    std::lock_guard lock(FontSystem::Get().mutex);
    return ReadAllKerningPairs(*m_face, m_code_page);
}

int CFont::GetKerningAmount(UINT first, UINT second) const
{
    if (first > 0xFFFF || second > 0xFFFF)
        return 0;
    std::lock_guard lock(FontSystem::Get().mutex);
    // The returned shared_ptr ends with this statement, but the caches still hold the table, so
    // the reference stays valid.
    const std::vector<KERNINGPAIR>& pairs = *KerningTable(FontSystem::Get(), *m_face, m_code_page);
    // Finds the first pair not below the key. That can be a different pair, so both codes are
    // compared afterwards.
    auto it = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(first, second), [](const KERNINGPAIR& p, const std::pair<UINT, UINT>& key) {
        return p.wFirst != key.first ? p.wFirst < key.first : p.wSecond < key.second;
    });
    return it != pairs.end() && it->wFirst == first && it->wSecond == second ? it->iKernAmount : 0;
}

SIZE CFont::GetTextExtent(std::string_view text, int charExtra) const
{
    std::lock_guard lock(FontSystem::Get().mutex);
    // charExtra follows each character, the last one too: two characters of 8 with charExtra 1
    // give 18. The sum is in 64 bits and clamped at the end. An empty text has width 0 but the
    // full cell height.
    long long width = 0;
    int n = 0;
    for (std::size_t i = 0; i < text.size(); i += n) {
        ABC abc = GlyphABC(*m_face, GlyphIndex(*m_face, m_code_page, CharCodeAt(m_code_page, text, i, &n)));
        width += abc.abcA + static_cast<long long>(abc.abcB) + abc.abcC + charExtra;
    }
    return SIZE { static_cast<LONG>(std::clamp<long long>(width, -0x7FFFFFFF, 0x7FFFFFFF)), m_metrics.tmHeight };
}

std::vector<GlyphMask> CFont::RenderText(int x, int y, std::string_view text, const TextOutOptions& options) const
{
    std::lock_guard lock(FontSystem::Get().mutex);
    // Gives one mask for each character with ink, in text order, then the underline and strikeout.
    // Masks are in device pixels and not clipped; Blit does that. The lock is taken here, so
    // callers must not hold it.
    std::vector<GlyphMask> masks;
    const PlacedText placed = Place(*m_face, m_code_page, m_log_font.lfEscapement, x, y, text, options);
    for (const PlacedChar& pc : placed.chars) {
        GlyphMask mask;
        if (RenderMask(*m_face, m_log_font.lfEscapement, pc, mask))
            masks.push_back(std::move(mask));
    }
    for (const auto& quad : TextLineQuads(*m_face, m_log_font, placed))
        masks.push_back(QuadMask(quad));
    return masks;
}

namespace {
// Calls put(pixel) for every ink pixel of the masks that lies inside the view.
template <typename Put>
void Blit(const std::vector<GlyphMask>& masks, BYTE* bits, int width, int height, int stride, int bytesPerPixel,
    bool bottomUp, Put put)
{
    if (!bits || width <= 0 || height <= 0)
        return;
    for (const GlyphMask& mask : masks) {
        // Clips in the mask's own rows and columns: a top of -3 starts at row 3, and a 10-row mask
        // at top 95 of a view 100 high stops before row 5. A mask wholly outside leaves an empty
        // range.
        int rowFrom = std::max(0, -mask.top);
        int rowTo = std::min(mask.height, height - mask.top);
        int colFrom = std::max(0, -mask.left);
        int colTo = std::min(mask.width, width - mask.left);
        for (int row = rowFrom; row < rowTo; ++row) {
            int deviceRow = mask.top + row;
            BYTE* line = bits + static_cast<std::ptrdiff_t>(bottomUp ? height - 1 - deviceRow : deviceRow) * stride;
            const BYTE* src = mask.pixels.data() + static_cast<std::size_t>(row) * mask.width;
            for (int col = colFrom; col < colTo; ++col)
                if (src[col])
                    put(line + static_cast<std::ptrdiff_t>(mask.left + col) * bytesPerPixel);
        }
    }
}
}  // namespace

void CFont::TextOut(const CBitmap8View& target, int x, int y, std::string_view text, const TextOutOptions& options) const
{
    Blit(RenderText(x, y, text, options), target.bits, target.width, target.height, target.stride, 1, target.bottomUp,
        [&](BYTE* p) { *p = options.ink; });
}

void CFont::TextOut(const CBitmapView& target, int x, int y, std::string_view text, COLORREF colour, const TextOutOptions& options) const
{
    if (target.bytesPerPixel != 3 && target.bytesPerPixel != 4)
        return;
    Blit(RenderText(x, y, text, options), target.bits, target.width, target.height, target.stride, target.bytesPerPixel,
        target.bottomUp, [&](BYTE* p) {
            // Bytes go in as blue, green, red, the order of Windows bitmaps; a four-byte pixel
            // keeps its last byte.
            p[0] = static_cast<BYTE>(GetBValue(colour));
            p[1] = static_cast<BYTE>(GetGValue(colour));
            p[2] = static_cast<BYTE>(GetRValue(colour));
        });
}

std::vector<PathElement> CFont::GetTextPath(int x, int y, std::string_view text, const TextOutOptions& options) const
{
    std::lock_guard lock(FontSystem::Get().mutex);
    std::vector<PathElement> path;
    // FreeType passes each callback one untyped pointer; Sink carries the output and the
    // character's pen position through it. Points are 26.6 with y upward: (128, 64) with the pen
    // at (10, 50) becomes (12, 49).
    struct Sink {
        std::vector<PathElement>* path;
        double x, y;
        PathElement Point(PathElement::Kind kind, const FT_Vector* to) const
        {
            PathElement e;
            e.kind = kind;
            e.x = x + to->x / 64.0;
            e.y = y - to->y / 64.0;
            return e;
        }
    };
    // Zeroed so that shift and delta are 0 and points arrive unchanged. The lambdas capture
    // nothing, so they convert to C function pointers; they return 0 because another value would
    // stop the decomposition.
    FT_Outline_Funcs funcs {};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* sink = static_cast<Sink*>(user);
        sink->path->push_back(sink->Point(PathElement::MoveTo, to));
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        auto* sink = static_cast<Sink*>(user);
        sink->path->push_back(sink->Point(PathElement::LineTo, to));
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* sink = static_cast<Sink*>(user);
        PathElement e = sink->Point(PathElement::QuadTo, to);
        e.x1 = sink->x + control->x / 64.0;
        e.y1 = sink->y - control->y / 64.0;
        sink->path->push_back(e);
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* sink = static_cast<Sink*>(user);
        PathElement e = sink->Point(PathElement::CubicTo, to);
        e.x1 = sink->x + c1->x / 64.0;
        e.y1 = sink->y - c1->y / 64.0;
        e.x2 = sink->x + c2->x / 64.0;
        e.y2 = sink->y - c2->y / 64.0;
        sink->path->push_back(e);
        return 0;
    };
    int escapement = m_log_font.lfEscapement;
    // Positions come from hinted widths although the outlines are unhinted, so the path's
    // characters stand where TextOut draws them. Place has finished its own glyph loads before the
    // first LoadOutline here, so the two do not compete for the slot.
    for (const PlacedChar& pc : Place(*m_face, m_code_page, escapement, x, y, text, options).chars) {
        FT_Face face = LoadOutline(*m_face, pc.glyph, false);
        if (!face)
            continue;
        FT_Outline& outline = face->glyph->outline;
        if (escapement % 3600 != 0) {
            FT_Matrix rotation = RotationMatrix(escapement);
            FT_Outline_Transform(&outline, &rotation);
        }
        Sink sink { &path, pc.x, pc.y };
        FT_Outline_Decompose(&outline, &funcs, &sink);
    }
    return path;
}

std::vector<PathElement> CFont::GetTextLinePath(int x, int y, std::string_view text, const TextOutOptions& options) const
{
    std::lock_guard lock(FontSystem::Get().mutex);
    std::vector<PathElement> path;
    const PlacedText placed = Place(*m_face, m_code_page, m_log_font.lfEscapement, x, y, text, options);
    for (const auto& quad : TextLineQuads(*m_face, m_log_font, placed)) {
        // Five elements for four corners: index 4 wraps to corner 0 and draws the closing side.
        for (std::size_t k = 0; k <= quad.size(); ++k) {
            PathElement e;
            e.kind = k == 0 ? PathElement::MoveTo : PathElement::LineTo;
            e.x = quad[k % quad.size()].first;
            e.y = quad[k % quad.size()].second;
            path.push_back(e);
        }
    }
    return path;
}

std::string CFont::GetResolvedFamily() const
{
    // Read without the lock, because the name is set before the SizedFace is shared and not
    // changed later. It is the family found, which may differ from the one asked for.
    return m_face->family;
}

std::string CFont::GetResolvedFile() const
{
    return m_face->file;
}

std::vector<FontFamilyEntry> EnumScalableFontFamilies(bool includeWindowsAliases)
{
    FontSystem& system = FontSystem::Get();
    std::vector<FontSystem::Family> families;
    {
        std::lock_guard lock(system.mutex);
        if (!system.Ready())
            return {};
        families = system.Families();
    }
    std::vector<FontFamilyEntry> entries;
    std::set<std::string> seen;
    auto add = [&](const std::string& utf8, const std::string& family, BYTE charset, bool alias) {
        bool lossless = true;
        std::string bytes = EncodeFromUtf8(kAnsiCodePage, utf8, &lossless);
        // Refuses names a LOGFONTA could not carry: not encodable, empty, or too long for the
        // field with its terminator. insert comes last, so a name refused for those reasons is not
        // marked as seen.
        if (!lossless || bytes.empty() || bytes.size() >= LF_FACESIZE || !seen.insert(bytes).second)
            return false;
        entries.push_back({ bytes, family, charset, TRUETYPE_FONTTYPE, alias });
        return true;
    };
    std::set<std::string> installed;
    for (const FontSystem::Family& family : families) {
        for (const auto& name : family.names)
            installed.insert(FoldFaceName(name.first));
        // The first script that fits wins: a font for both Japanese and Korean is listed once, as
        // Japanese.
        BYTE charset = family.japanese ? SHIFTJIS_CHARSET
            : family.korean            ? HANGUL_CHARSET
            : family.chineseSimplified ? GB2312_CHARSET
            : family.chineseTraditional ? CHINESEBIG5_CHARSET
                                        : ANSI_CHARSET;
        bool added = false;
        if (charset == SHIFTJIS_CHARSET) {
            // A Japanese font goes under the first Japanese name that add accepts; if none is
            // accepted, its first family name is tried.
            for (const auto& [name, lang] : family.names)
                if (lang == "ja" && (added = add(name, family.primary, charset, false)))
                    break;
        }
        if (!added)
            add(family.primary, family.primary, charset, false);
    }
    // Sorting comes before the aliases are added, so installed families stand first, ordered by
    // their encoded bytes, and the aliases follow in table order.
    std::sort(entries.begin(), entries.end(), [](const FontFamilyEntry& a, const FontFamilyEntry& b) { return a.faceName < b.faceName; });
    if (includeWindowsAliases) {
        // An alias is offered only if the family behind it is installed, so that choosing it does
        // not end in a generic substitute. If its name is already listed, add drops it and the
        // installed font keeps the entry.
        for (const FaceAlias& alias : kAliases)
            if (alias.display && installed.count(FoldFaceName(alias.target)))
                add(alias.display, alias.target, alias.japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET, true);
    }
    return entries;
}

std::string ResolveFaceFamily(const char* faceName, BYTE charSet)
{
    if (!faceName || !*faceName)
        return {};
    LOGFONTA lf {};
    std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    lf.lfCharSet = charSet;
    FontSystem& system = FontSystem::Get();
    std::lock_guard lock(system.mutex);
    if (!system.Ready())
        return {};
    const Resolved* resolved = system.Resolve(lf);
    if (!resolved)
        return {};
    // Resolve also succeeds with a generic substitute, so the family really matched is compared
    // with the one wanted. "Arial" succeeds when Liberation Sans is installed; when it is not,
    // matchedName is empty and so is the result.
    const std::string folded = FoldFaceName(FaceNameUtf8(lf.lfFaceName));
    const FaceAlias* alias = FindAlias(folded);
    const std::string wanted = FoldFaceName(alias ? alias->target : FaceNameUtf8(lf.lfFaceName));
    return resolved->matchedName == wanted ? resolved->family : std::string();
}
