/*
 * Reads the settings file into fixed-size text fields and integers, serves them to the rest of the
 * program, and writes the changeable ones back. Load must run first: it locates the file, reads
 * the keys, picks a folder that can take saved cards, then lists clip files, phrases and image
 * files. From then on setters and list edits mostly change memory, and Save puts the result in the
 * file through one update. The folder-key setters are the exception and write at once. The
 * destructor writes the phrases once more, but only for a record that was loaded.
 */
#include "app/CardSettings.h"

#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/profile/ProfileDocument.h"
#include "platform/system/Paths.h"

namespace {

constexpr const char* kSection = "Tessera";

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Ascending, case-insensitive for ASCII letters, stable for names that compare
// equal (the order the catalogues use as well).
void SortNames(std::vector<std::string>& names)
{
    // Bytes are compared as unsigned, so the double-byte lead bytes from 0x80 up sort after ASCII
    // instead of before it. When one name is a prefix of the other the shorter comes first: "ab"
    // precedes "ABC".
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            unsigned char ca = static_cast<unsigned char>(UpperAscii(a[i]));
            unsigned char cb = static_cast<unsigned char>(UpperAscii(b[i]));
            if (ca != cb)
                return ca < cb;
        }
        return a.size() < b.size();
    });
}

bool EndsWithNoCase(const std::string& name, std::string_view suffix)
{
    // A name equal to the suffix is refused too, so a file called just ".clp" is not listed and at
    // least one character is left once the extension is cut off. The test also keeps the
    // subtraction below from wrapping around.
    if (name.size() <= suffix.size())
        return false;
    return ProfileNamesEqual(std::string_view(name).substr(name.size() - suffix.size()), suffix);
}

// Regular files of a folder whose names end in `extension` (any case).
std::vector<std::string> FilesWithExtension(const std::string& folder, std::string_view extension)
{
    // The folder must end in a separator, because names are appended to it directly. A folder that
    // cannot be opened gives an empty list, the same as a folder with no matches.
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!EndsWithNoCase(name, extension))
            continue;
        // stat follows symbolic links, so a link to a regular file is listed, while a folder named
        // like a clip or a dangling link is skipped.
        struct stat st {};
        if (stat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    closedir(dir);
    // readdir returns entries in no defined order; sorting here gives the callers stable indexes
    // and decides which names survive their limits.
    SortNames(names);
    return names;
}

// Creating a file in a folder takes both write and search permission, hence the two access bits.
bool IsWritableFolder(const std::string& folder)
{
    return DirectoryExists(folder) && access(folder.c_str(), W_OK | X_OK) == 0;
}

// Accepts both separators because the configured text may be written with backslashes. Empty text
// has no separator.
bool EndsWithSeparator(const char* text)
{
    size_t n = std::strlen(text);
    return n > 0 && (text[n - 1] == '\\' || text[n - 1] == '/');
}

// Empty input becomes "/", the file system root, so ResolveSavePath tests for an empty text before
// it builds a path.
std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

}  // namespace

// Indexed by LayoutText, so both lists must keep the same order: entry 6 is DefTopMargin in each.
// Swapping two names here would load one measure into another's field without any compiler
// message.
const char* const CCardSettings::kLayoutKeys[LayoutTextCount] = {
    "TopMargin",       "LeftMargin",       "CardWidth",       "CardHeight",       "GapTopMargin",
    "GapLeftMargin",   "DefTopMargin",     "DefLeftMargin",   "DefCardWidth",     "DefCardHeight",
    "DefGapTopMargin", "DefGapLeftMargin", "MinTopMargin",    "MaxTopMargin",     "MinLeftMargin",
    "MaxLeftMargin",   "MinCardWidth",     "MaxCardWidth",    "MinCardHeight",    "MaxCardHeight",
    "MinGapTopMargin", "MaxGapTopMargin",  "MinGapLeftMargin", "MaxGapLeftMargin",
};

CCardSettings::CCardSettings() = default;

CCardSettings::~CCardSettings()
{
    // A record that never read the file (a second start) writes nothing.
    if (m_loaded)
        WritePhrases();
}

// Every text field is filled through this or m_ini.GetString. Null counts as empty text, and the
// result always ends in a zero byte. `size` is the whole field, so a 16-byte layout field keeps at
// most 15 bytes.
void CCardSettings::CopyText(char* field, int size, const char* text)
{
    std::string_view t = text ? text : "";
    size_t n = FitAnsiText(t, static_cast<size_t>(size) - 1);
    // memmove rather than memcpy, since a caller may pass a pointer into the very field being set,
    // for instance one obtained from its getter.
    std::memmove(field, t.data(), n);
    field[n] = '\0';
}

// False means that the folder is unknown and m_programFolder is empty; Load goes on regardless.
bool CCardSettings::FindProgramFolder()
{
    CopyText(m_programFolder, kPathSize, ::GetProgramFolder().c_str());
    return m_programFolder[0] != '\0';
}

bool CCardSettings::Load(const char* fileName)
{
    FindProgramFolder();
    std::string name = fileName ? fileName : "";
    // Any slash marks the argument as a path to be used as it stands. A bare "Tessera.ini" is
    // appended directly to the program folder, which therefore has to end in a separator.
    std::string path = name.find('/') != std::string::npos ? name : std::string(m_programFolder) + name;
    CopyText(m_settingsFilePath, kPathSize, path.c_str());
    m_ini.SetPath(m_settingsFilePath);
    // The order matters: ReadIni fills the folder keys that ListUserClips and ListImages search,
    // and m_loaded comes last because it is what permits Save and the destructor to write.
    ReadIni();
    ListUserClips();
    ReadPhrases();
    ListImages();
    m_loaded = true;
    return true;
}

bool CCardSettings::Save()
{
    if (!m_loaded)
        return false;
    // The result is kept before Close so that the file is closed whether or not the update
    // succeeded.
    bool written = WriteIni();
    m_ini.Close();
    return written;
}

void CCardSettings::ReadIni()
{
    m_ini.GetString(kSection, "Install", m_install, kInstallSize);
    // The comparison is exact, including case: "standard" does not count as a standard install.
    m_standardInstall = std::strcmp(m_install, "Standard") == 0;
    m_ini.GetString(kSection, "Country", m_country, kPathSize);
    m_ini.GetString(kSection, "TempThumbPath", m_tempThumbPath, kPathSize);
    m_ini.GetString(kSection, "TempZoomPath", m_tempZoomPath, kPathSize);
    m_ini.GetString(kSection, "TempBodyPath", m_tempBodyPath, kPathSize);
    m_ini.GetString(kSection, "PhotoFrameThumbPath", m_photoFrameThumbPath, kPathSize);
    m_ini.GetString(kSection, "PhotoFrameBodyPath", m_photoFrameBodyPath, kPathSize);
    CopyText(m_photoFrameMaskPath, kPathSize, m_photoFrameBodyPath);
    m_ini.GetString(kSection, "DesignFrameThumbPath", m_designFrameThumbPath, kPathSize);
    m_ini.GetString(kSection, "DesignFrameBodyPath", m_designFrameBodyPath, kPathSize);
    m_ini.GetString(kSection, "UserClipPath", m_userClipPath, kPathSize);
    m_ini.GetString(kSection, "ImageManagerPath", m_imageManagerPath, kPathSize);

    // The text goes into its own field because ResolveSavePath may put a different folder in
    // m_savePath, while WriteIni has to return the configured text. Counting comes last since it
    // needs the resolved folders.
    m_ini.GetString(kSection, "SavePath", m_savePathAsRead, kPathSize);
    ResolveSavePath();
    CountSavedCards();

    m_ini.GetString(kSection, "CDROM", m_cdrom, kPathSize);
    m_ini.GetString(kSection, "CountryDataPath", m_countryFolder, kPathSize);
    // m_countryFolder first holds the bare CountryDataPath, then is replaced by the full folder:
    // "Data/" with country "XX" becomes "Data/XX/". Country must already have been read, and
    // CountryDataPath must bring its own separator.
    std::string folder = std::string(m_countryFolder) + m_country + "/";
    CopyText(m_countryFolder, kPathSize, folder.c_str());

    m_printScale = m_ini.GetInt(kSection, "PrintScale");
    m_localIcon = m_ini.GetInt(kSection, "LocalIcon");

    // The file lists the defaults first, then the current values, then the bounds.
    for (int i : { DefTopMargin, DefLeftMargin, DefCardWidth, DefCardHeight, DefGapTopMargin, DefGapLeftMargin,
                   TopMargin, LeftMargin, CardWidth, CardHeight, GapTopMargin, GapLeftMargin })
        m_ini.GetString(kSection, kLayoutKeys[i], m_layout[i], kLayoutSize);
    // Relies on the bounds being the last consecutive block of LayoutText; a new entry placed
    // between them is read here as well.
    for (int i = MinTopMargin; i <= MaxGapLeftMargin; ++i)
        m_ini.GetString(kSection, kLayoutKeys[i], m_layout[i], kLayoutSize);

    m_ini.GetString(kSection, "ScanWidth", m_scanWidth, kLayoutSize);
    m_ini.GetString(kSection, "ScanHeight", m_scanHeight, kLayoutSize);

    char key[32];
    for (int i = 0; i < kCustomColors; ++i) {
        // Two digits with a leading zero: the keys run from StringColor00 to StringColor15. An
        // absent key leaves -1, which marks an unused slot.
        std::snprintf(key, sizeof key, "%s%02d", "StringColor", i);
        m_stringColors[i] = m_ini.GetInt(kSection, key);
    }
    for (int i = 0; i < kCustomColors; ++i) {
        std::snprintf(key, sizeof key, "%s%02d", "PaintColor", i);
        m_paintColors[i] = m_ini.GetInt(kSection, key);
    }

    m_minImageWidth = m_ini.GetInt(kSection, "MinImageWidth");
    m_minImageHeight = m_ini.GetInt(kSection, "MinImageHeight");
    m_maxImageWidth = m_ini.GetInt(kSection, "MaxImageWidth");
    m_maxImageHeight = m_ini.GetInt(kSection, "MaxImageHeight");
    // Any non-zero value, an absent key too, sets the flag; nothing reads it.
    m_clickBeep = m_ini.GetInt(kSection, "ClickBeep") != 0;
    m_ini.GetString(kSection, "TextFaces", m_textFaces, kPathSize);
}

std::string CCardSettings::FallbackSaveFolder()
{
    // Candidates are in order of preference: the user's documents folder, then the per-user data
    // folder. The first that can be written wins.
    std::vector<std::string> candidates;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        candidates.push_back(documents.toStdString() + "/Tessera/");
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        candidates.push_back(data.toStdString() + "/Tessera/Cards/");
    for (const std::string& folder : candidates) {
        std::error_code ec;
        // Creates the folder as a side effect of asking. The error code is ignored, and only
        // serves to prevent an exception, because the check below decides whether the folder is
        // usable.
        std::filesystem::create_directories(folder, ec);
        if (folder.size() < kPathSize && IsWritableFolder(folder))
            return folder;
    }
    // Never a temporary folder: a card saved there is gone at the next start.
    return std::string();
}

// Leaves m_savePath, m_saveFallback and m_listedConfigured in agreement. It runs at load and again
// for each SetSavePath, so all earlier results are reset first.
void CCardSettings::ResolveSavePath()
{
    // The configured folder when it can take cards; otherwise a per-user folder,
    // never the root of the file system. The configured text stays in the file.
    m_saveFallback = SaveFolderFallback::None;
    // A new choice of folder that falls back again has to be announced again.
    m_saveFallbackTold = false;
    m_listedConfigured.clear();
    std::string configured;
    if (m_savePathAsRead[0] != '\0') {
        configured = m_savePathAsRead;
        if (!EndsWithSeparator(m_savePathAsRead))
            configured += '/';
        configured = WithSlash(ResolvePathNoCase(ToNativeSeparators(configured)));
        // The length test keeps CopyText from cutting the path, since a shortened path would name
        // a different folder. 259 bytes is the longest that fits.
        if (configured.size() < kPathSize && IsWritableFolder(configured)) {
            CopyText(m_savePath, kPathSize, configured.c_str());
            return;
        }
    }
    const std::string fallback = FallbackSaveFolder();
    if (fallback.empty()) {
        // Nothing can take a card: saving fails where the user said.
        CopyText(m_savePath, kPathSize, configured.empty() ? "" : configured.c_str());
        // m_saveFallback stays None here, so no notice is given: there is no other folder to tell
        // the user about.
        return;
    }
    CopyText(m_savePath, kPathSize, fallback.c_str());
    // With nothing configured there is no choice to report as overridden. The two can be equal
    // when FallbackSaveFolder has just created the configured folder, which then works as asked.
    if (configured.empty() || configured == fallback)
        return;
    const bool exists = DirectoryExists(configured);
    m_saveFallback = exists ? SaveFolderFallback::NotWritable : SaveFolderFallback::Missing;
    // Read permission lets the folder be listed and search permission lets its files be opened.
    // With both, cards already stored there remain visible although new ones go elsewhere.
    if (exists && configured.size() < kPathSize && access(configured.c_str(), R_OK | X_OK) == 0)
        m_listedConfigured = configured;
}

// Changes memory only; the new text reaches the file with WriteIni.
void CCardSettings::SetSavePath(const char* path)
{
    CopyText(m_savePathAsRead, kPathSize, path);
    ResolveSavePath();
    CountSavedCards();
}

std::vector<std::string> CCardSettings::GetSavedCardFolders() const
{
    // The two entries differ, because ResolveSavePath sets m_listedConfigured only when the
    // configured folder is not the fallback. No card folder is therefore counted twice.
    std::vector<std::string> folders;
    if (m_savePath[0] != '\0')
        folders.push_back(m_savePath);
    if (!m_listedConfigured.empty())
        folders.push_back(m_listedConfigured);
    return folders;
}

bool CCardSettings::TakeSaveFolderNotice()
{
    if (m_saveFallback == SaveFolderFallback::None || m_saveFallbackTold)
        return false;
    // Only the notice is used up; GetSaveFolderFallback keeps giving the reason.
    m_saveFallbackTold = true;
    return true;
}

int CCardSettings::CountSavedCards()
{
    // A negative result from the counter is stored as 0. Connecting a counter does not recount by
    // itself, so this has to be called afterwards if Load ran before.
    m_savedCardCount = m_savedCardCounter ? std::max(0, m_savedCardCounter(GetSavedCardFolders())) : 0;
    return m_savedCardCount;
}

bool CCardSettings::WriteIni()
{
    // One replace of the file for every key, so the file is never half written.
    if (!m_ini.BeginUpdate())
        return false;
    // The configured text is written, not the folder in use. If a drive was absent during this
    // run, its folder is tried again at the next start.
    const char* savePath = m_savePathAsRead;
    m_ini.WriteString(kSection, "SavePath", savePath);
    m_ini.WriteString(kSection, "CDROM", m_cdrom);
    // Covers just the six current values at the front of LayoutText. Defaults and bounds are read
    // but not written back.
    for (int i = TopMargin; i <= GapLeftMargin; ++i)
        m_ini.WriteString(kSection, kLayoutKeys[i], m_layout[i]);
    m_ini.WriteString(kSection, "SavePath", savePath);
    m_ini.WriteString(kSection, "ScanWidth", m_scanWidth);
    m_ini.WriteString(kSection, "ScanHeight", m_scanHeight);
    char key[32];
    for (int i = 0; i < kCustomColors; ++i) {
        std::snprintf(key, sizeof key, "%s%02d", "StringColor", i);
        m_ini.WriteInt(kSection, key, m_stringColors[i]);
    }
    for (int i = 0; i < kCustomColors; ++i) {
        std::snprintf(key, sizeof key, "%s%02d", "PaintColor", i);
        m_ini.WriteInt(kSection, key, m_paintColors[i]);
    }
    // All 20 slots are written so that deleted phrases disappear from the file: with 3 phrases,
    // UCText03 to UCText19 become empty.
    for (int i = 0; i < kMaxPhrases; ++i) {
        std::snprintf(key, sizeof key, "UCText%02d", i);
        m_ini.WriteString(kSection, key, i < m_phraseCount ? m_phrases[i] : "");
    }
    return m_ini.CommitUpdate();
}

// Uses an update of its own, separate from WriteIni, so the destructor can store the phrases
// without touching other keys. It writes the slots in use only.
bool CCardSettings::WritePhrases()
{
    if (!m_ini.BeginUpdate())
        return false;
    char key[32];
    for (int i = 0; i < m_phraseCount; ++i) {
        std::snprintf(key, sizeof key, "UCText%02d", i);
        m_ini.WriteString(kSection, key, m_phrases[i]);
    }
    return m_ini.CommitUpdate();
}

void CCardSettings::ReadPhrases()
{
    // Every slot is read and empty ones are skipped: a gap left by hand-editing
    // must not lose the phrases after it when the list is written back.
    m_phraseCount = 0;
    char key[32];
    for (int i = 0; i < kMaxPhrases; ++i) {
        std::snprintf(key, sizeof key, "UCText%02d", i);
        char text[kPhraseSize];
        // The list closes up as it is read: with only UCText00 and UCText02 filled, the phrases
        // get indexes 0 and 1, and are written back as UCText00 and UCText01.
        if (m_ini.GetString(kSection, key, text, kPhraseSize) > 0)
            CopyText(m_phrases[m_phraseCount++], kPhraseSize, text);
    }
    // Clears whatever an earlier read left behind the new end of the list.
    for (int i = m_phraseCount; i < kMaxPhrases; ++i)
        m_phrases[i][0] = '\0';
}

// Treats the key's text as relative to the program folder. The result ends in '/', so callers
// append a file name directly.
std::string CCardSettings::FolderOnDisk(const char* relative) const
{
    return WithSlash(ResolvePathNoCase(ToNativeSeparators(std::string(m_programFolder) + relative)));
}

void CCardSettings::ListUserClips()
{
    std::vector<std::string> names = FilesWithExtension(FolderOnDisk(m_userClipPath), ".clp");
    // The names are already sorted when the limit applies: of 12 clip files the first 10 in order
    // are kept, and the other two stay on disk unlisted.
    m_userClipCount = static_cast<int>(std::min<size_t>(names.size(), kMaxUserClips));
    for (int i = 0; i < kMaxUserClips; ++i)
        CopyText(m_userClipNames[i], kPathSize, i < m_userClipCount ? names[i].c_str() : "");
}

void CCardSettings::ListImages()
{
    // The thumbnails define the list, so a picture without its ".ims" file does not appear.
    std::vector<std::string> names = FilesWithExtension(FolderOnDisk(m_imageManagerPath), ".ims");
    m_imageCount = static_cast<int>(std::min<size_t>(names.size(), kMaxImages));
    for (int i = 0; i < kMaxImages; ++i) {
        // 4 is the length of ".ims": "Rose.ims" is stored as "Rose". EndsWithNoCase has ensured
        // that the base is not empty.
        std::string base = i < m_imageCount ? names[i].substr(0, names[i].size() - 4) : std::string();
        CopyText(m_imageNames[i], kPathSize, base.c_str());
    }
}

const char* CCardSettings::GetUserClipName(int i) const
{
    return (i >= 0 && i < m_userClipCount) ? m_userClipNames[i] : "";
}

// Appends at the end without sorting and creates no file; the name takes its sorted place when
// ListUserClips next runs.
int CCardSettings::AddUserClip(const char* name)
{
    if (m_userClipCount >= kMaxUserClips)
        return 0;
    CopyText(m_userClipNames[m_userClipCount++], kPathSize, name);
    return m_userClipCount;
}

int CCardSettings::DeleteUserClip(int i)
{
    if (i < 0 || i >= m_userClipCount)
        return m_userClipCount;
    // The file is removed before the names move up, since afterwards slot i holds the next clip's
    // name.
    unlink((FolderOnDisk(m_userClipPath) + m_userClipNames[i]).c_str());
    // Closes the gap so indexes stay contiguous: deleting 1 from A, B, C moves C to slot 1, clears
    // slot 2 and returns 2. A pointer obtained earlier from GetUserClipName then shows the moved
    // name.
    for (int k = i; k + 1 < m_userClipCount; ++k)
        std::memcpy(m_userClipNames[k], m_userClipNames[k + 1], kPathSize);
    m_userClipNames[--m_userClipCount][0] = '\0';
    return m_userClipCount;
}

const char* CCardSettings::GetPhrase(int i) const
{
    return (i >= 0 && i < m_phraseCount) ? m_phrases[i] : "";
}

int CCardSettings::AddPhrase(const char* text)
{
    // An empty phrase would end the list when the file is read again.
    if (m_phraseCount < kMaxPhrases && text && *text)
        CopyText(m_phrases[m_phraseCount++], kPhraseSize, text);
    return m_phraseCount;
}

// Works in memory only, and later phrases move down by one index. An invalid index changes nothing
// and returns the current count.
int CCardSettings::DeletePhrase(int i)
{
    if (i < 0 || i >= m_phraseCount)
        return m_phraseCount;
    for (int k = i; k + 1 < m_phraseCount; ++k)
        std::memcpy(m_phrases[k], m_phrases[k + 1], kPhraseSize);
    m_phrases[--m_phraseCount][0] = '\0';
    return m_phraseCount;
}

int CCardSettings::SetPhrase(int i, const char* text)
{
    // Empty text is refused and the old phrase stays, which keeps every phrase below m_phraseCount
    // non-empty. The returned count is the same either way, so it does not tell whether the text
    // was taken.
    if (i >= 0 && i < m_phraseCount && text && *text)
        CopyText(m_phrases[i], kPhraseSize, text);
    return m_phraseCount;
}

// Returns a bare file name in a buffer that the next call overwrites, so copy it before asking for
// another. An invalid index gives an empty text.
const char* CCardSettings::GetImageThumbName(int i)
{
    std::string name = (i >= 0 && i < m_imageCount) ? std::string(m_imageNames[i]) + ".ims" : std::string();
    CopyText(m_imageThumbName, kPathSize, name.c_str());
    return m_imageThumbName;
}

// Has a buffer separate from the thumbnail's, so one name of each sort can be held at the same
// time.
const char* CCardSettings::GetImageBodyName(int i)
{
    std::string name = (i >= 0 && i < m_imageCount) ? std::string(m_imageNames[i]) + ".img" : std::string();
    CopyText(m_imageBodyName, kPathSize, name.c_str());
    return m_imageBodyName;
}

// `base` must come without an extension, as the name getters and DeleteImage append ".img" and
// ".ims" themselves. The files are the caller's business.
int CCardSettings::AddImage(const char* base)
{
    if (m_imageCount >= kMaxImages)
        return -1;
    CopyText(m_imageNames[m_imageCount++], kPathSize, base);
    return m_imageCount;
}

int CCardSettings::DeleteImage(int i)
{
    if (i < 0 || i >= m_imageCount)
        return m_imageCount;
    // Both files are removed while slot i still holds their base name; only then does the list
    // close up.
    std::string folder = FolderOnDisk(m_imageManagerPath);
    unlink((folder + m_imageNames[i] + ".img").c_str());
    unlink((folder + m_imageNames[i] + ".ims").c_str());
    for (int k = i; k + 1 < m_imageCount; ++k)
        std::memcpy(m_imageNames[k], m_imageNames[k + 1], kPathSize);
    m_imageNames[--m_imageCount][0] = '\0';
    return m_imageCount;
}

int CCardSettings::IsWideTemplate(const char* name)
{
    // The length test guards the access to name[4]. Null and shorter names count as wide: "AB01v"
    // gives 0, "AB01" gives 1.
    if (!name || std::strlen(name) < 5)
        return 1;
    return UpperAscii(name[4]) == 'V' ? 0 : 1;
}

int CCardSettings::GetTemplateMarkCode(const char* name)
{
    // Null or fewer than six characters falls into the same group as an unknown letter: "AB01VG"
    // gives 1, "AB01Vk" gives 5, "AB01V" gives 6.
    if (!name || std::strlen(name) < 6)
        return 6;
    switch (UpperAscii(name[5])) {
    case 'F': return 0;
    case 'G': return 1;
    case 'S': return 2;
    case 'I': return 3;
    case 'P': return 4;
    case 'C':
    case 'K':
    case 'T': return 5;
    // This is the one negative code, so test for it before using the result as an index.
    case 'E': return -1;
    default: return 6;
    }
}

// Paint and text colours have separate dialog objects and separate sets of 16 custom colours, so a
// choice in one leaves the other alone. The picked colour is fetched afterwards with
// GetChosenPaintColor.
int CCardSettings::ChoosePaintColor()
{
    return m_paintDialog.DoModal(m_paintColors);
}

int CCardSettings::ChooseStringColor()
{
    return m_stringDialog.DoModal(m_stringColors);
}

int CCardSettings::GetPaintColor(int i) const
{
    // -1 is also the value of an unused slot, so a caller cannot tell a bad index from an empty
    // one.
    return (i >= 0 && i < kCustomColors) ? m_paintColors[i] : -1;
}

int CCardSettings::GetStringColor(int i) const
{
    return (i >= 0 && i < kCustomColors) ? m_stringColors[i] : -1;
}

// A bad index is ignored. The colour stays in memory until WriteIni stores it.
void CCardSettings::SetPaintColor(int i, int color)
{
    if (i >= 0 && i < kCustomColors)
        m_paintColors[i] = color;
}

void CCardSettings::SetStringColor(int i, int color)
{
    if (i >= 0 && i < kCustomColors)
        m_stringColors[i] = color;
}

// WriteIni does not include these folder keys, so this is where they reach the file. Load must
// have run before, because it gives m_ini its path. The file receives the full text, while the
// field keeps at most 259 bytes.
void CCardSettings::SetFolderKey(char* field, const char* key, const char* path)
{
    m_ini.WriteString(kSection, key, path);
    CopyText(field, kPathSize, path);
}

void CCardSettings::SetTempThumbPath(const char* path) { SetFolderKey(m_tempThumbPath, "TempThumbPath", path); }
void CCardSettings::SetTempZoomPath(const char* path) { SetFolderKey(m_tempZoomPath, "TempZoomPath", path); }
void CCardSettings::SetTempBodyPath(const char* path) { SetFolderKey(m_tempBodyPath, "TempBodyPath", path); }
void CCardSettings::SetPhotoFrameThumbPath(const char* path)
{
    SetFolderKey(m_photoFrameThumbPath, "PhotoFrameThumbPath", path);
}
void CCardSettings::SetPhotoFrameBodyPath(const char* path)
{
    SetFolderKey(m_photoFrameBodyPath, "PhotoFrameBodyPath", path);
}
void CCardSettings::SetDesignFrameThumbPath(const char* path)
{
    SetFolderKey(m_designFrameThumbPath, "DesignFrameThumbPath", path);
}
void CCardSettings::SetDesignFrameBodyPath(const char* path)
{
    SetFolderKey(m_designFrameBodyPath, "DesignFrameBodyPath", path);
}
// The clip names in memory are still those of the previous folder until ListUserClips is called.
void CCardSettings::SetUserClipPath(const char* path) { SetFolderKey(m_userClipPath, "UserClipPath", path); }
void CCardSettings::SetImageManagerPath(const char* path)
{
    // As with the clips, the image list is not read again here; ListImages does that.
    SetFolderKey(m_imageManagerPath, "ImageManagerPath", path);
}
