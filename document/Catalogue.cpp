// Directory listings for the template and saved-card screens. The folder names
// come from the settings (either separator, any case); the listing itself is a
// plain scan of one folder, so a missing folder is just an empty list.
#include "document/Catalogue.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/SavedCardFile.h"
#include "imaging/GvDib24.h"
#include "imaging/GvLibBase.h"
#include "imaging/files/GvImageFile.h"
#include "platform/codepage/CodePage.h"
#include "platform/system/Paths.h"

namespace {

// ASCII case folding: the names the program lists are its own ASCII names and
// those of its data; bytes above 0x7F are compared as they are, so a
// double-byte name never has half a character folded.
int CompareNoCase(const std::string& a, const std::string& b)
{
    // The shared length is compared first and length decides only a tie: "Card" against "card2"
    // folds equal over four bytes, then 4 < 5 gives -1. Zero therefore needs equal length as well
    // as equal folded bytes.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EndsWithNoCase(const std::string& name, const char* suffix)
{
    // The length test must come first, because size() - n is unsigned and would wrap for a name
    // shorter than the suffix.
    const std::size_t n = std::strlen(suffix);
    if (name.size() < n)
        return false;
    return CompareNoCase(name.substr(name.size() - n), suffix) == 0;
}

// The folder as the file system knows it: native separators, and the case of
// an existing folder when the settings spell it differently.
std::string NativeFolder(const std::string& folder)
{
    if (folder.empty())
        return folder;
    std::string native = ResolvePathNoCase(ToNativeSeparators(folder));
    // The closing separator lets callers build a path by plain concatenation of folder and file
    // name.
    if (!native.empty() && native.back() != '/')
        native += '/';
    return native;
}

bool IsRegularFile(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file counts, while a folder named like a
    // card or thumbnail does not.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

constexpr char kSavedCardMagic[] = "J6-CCardSaveData";
// The length of the text above without its terminating zero, which is not part of the comparison.
constexpr std::size_t kMagicBytes = 16;

bool HasSavedCardMagic(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    char head[kMagicBytes] {};
    in.read(head, kMagicBytes);
    // A file shorter than 16 bytes fails on the count, before its zero-filled remainder is
    // compared.
    return in.gcount() == static_cast<std::streamsize>(kMagicBytes) &&
           std::memcmp(head, kSavedCardMagic, kMagicBytes) == 0;
}

// A hidden part file of a save, ".Card" + six characters + ".tmp", of this
// user, older than any running save could leave it: its save has ended
// without giving it a name (the process was killed). Never listed, never read.
void RemoveStaleCardParts(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    // The descriptor belongs to dir and is closed by closedir, so it must not be closed
    // separately. The calls below use it to resolve names in the folder that was opened.
    const int fd = ::dirfd(dir);
    const std::time_t now = std::time(nullptr);
    while (dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        // 5 + 6 + 4 = 15 characters: the prefix fills 0 to 4, the suffix starts at 11, and
        // whatever stands in 5 to 10 is accepted. The size test keeps both compare positions in
        // range.
        if (name.size() != 15 || name.compare(0, 5, ".Card") != 0 || name.compare(11, 4, ".tmp") != 0)
            continue;
        struct stat st {};
        // A symbolic link is judged as itself, so it fails the regular-file test and stays. At 899
        // seconds of age a file is kept, at 900 it goes; a modification time in the future gives a
        // negative age and also keeps it.
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::getuid() || now - st.st_mtime < kStaleCardPartSeconds)
            continue;
        ::unlinkat(fd, name.c_str(), 0);
    }
    ::closedir(dir);
}

PackedDib* LoadPictureFile(const char* path)
{
    CGvImageFile reader;
    return reader.Load(path);
}

}  // namespace

std::string CatalogueFolderPart(const std::string& path)
{
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos)
        return std::string();
    return path.substr(0, cut + 1);
}

CCatalogueList::~CCatalogueList() = default;

const char* CCatalogueList::GetName(int index) const
{
    // The pointer refers to the entry's own string, so it holds only until the list is next
    // scanned.
    return IsIndex(index) ? m_entries[static_cast<std::size_t>(index)].name.c_str() : nullptr;
}

// Appends to the list without clearing it, which lets several folders share one list; folderIndex
// records where each entry came from. The template body lives in this source file, so its callers
// must too.
template <typename Accept>
void CCatalogueList::Collect(const std::string& folder, const char* extension, Accept accept, std::size_t folderIndex)
{
    if (folder.empty())
        return;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const std::size_t extLength = std::strlen(extension);
    while (dirent* item = ::readdir(dir)) {
        // The limit counts entries from earlier folders as well. It applies in the order the
        // directory yields names, before sorting, so the entries kept are not necessarily the
        // first by name.
        if (GetCount() >= kCatalogueMaxEntries)
            break;
        const std::string file = item->d_name;
        // With <=, a file called just ".Sum" is passed over, since its plain name would be empty.
        if (file.size() <= extLength || !EndsWithNoCase(file, extension))
            continue;
        const std::string path = folder + file;
        // The file type is tested first, so accept, which may open the path, is only given regular
        // files.
        if (!IsRegularFile(path) || !accept(path))
            continue;
        // The name must leave room for the extension in a 260-byte path field.
        if (file.size() >= static_cast<std::size_t>(kCataloguePathBytes))
            continue;
        // "Rose.sum" is split into "Rose" and ".sum"; joining the two again gives the exact name
        // on disk.
        m_entries.push_back(
            Entry { file.substr(0, file.size() - extLength), file.substr(file.size() - extLength), folderIndex });
    }
    ::closedir(dir);
    // The whole list is sorted again after each folder. Because the sort is stable, equal names
    // from an earlier folder stay ahead of those from a later one.
    Sort();
}

void CCatalogueList::Sort()
{
    // Ascending, and names that compare equal keep the order they were found in.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return CompareNoCase(a.name, b.name) < 0; });
}

void CCatalogueList::CopyOut(const std::string& text, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    // The terminating zero needs a byte too: a 260-byte buffer takes at most 259 characters.
    if (text.size() >= static_cast<std::size_t>(size)) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

// ---- templates ----

CTemplateCatalog::CTemplateCatalog() = default;
CTemplateCatalog::~CTemplateCatalog() = default;

int CTemplateCatalog::Scan(const char* thumbnailPath, const char* zoomPath)
{
    Clear();
    m_thumbnailFolder = NativeFolder(CatalogueFolderPart(thumbnailPath ? thumbnailPath : ""));
    m_zoomFolder = NativeFolder(CatalogueFolderPart(zoomPath ? zoomPath : ""));
    // Every name that matches is listed without a look at its content, so an undecodable thumbnail
    // shows up only when it is loaded.
    Collect(m_thumbnailFolder, ".Sum", [](const std::string&) { return true; });
    return GetCount();
}

PackedDib* CTemplateCatalog::LoadThumbnail(int index)
{
    if (!IsIndex(index))
        return nullptr;
    const Entry& entry = m_entries[static_cast<std::size_t>(index)];
    return LoadPictureFile((m_thumbnailFolder + entry.name + entry.extension).c_str());
}

PackedDib* CTemplateCatalog::LoadZoom(int index)
{
    // With an empty zoom folder the path would be a bare file name, looked up in the current
    // directory.
    if (!IsIndex(index) || m_zoomFolder.empty())
        return nullptr;
    // Only the thumbnail's extension was seen on disk, so the spelling of the zoom file has to be
    // resolved here.
    const std::string path = ResolvePathNoCase(m_zoomFolder + m_entries[static_cast<std::size_t>(index)].name + ".Zom");
    return LoadPictureFile(path.c_str());
}

void CTemplateCatalog::GetTemplateFileName(int index, char* buffer, int bufferSize) const
{
    if (!IsIndex(index)) {
        CopyOut(std::string(), buffer, bufferSize);
        return;
    }
    CopyOut(m_entries[static_cast<std::size_t>(index)].name + ".Tem", buffer, bufferSize);
}

// ---- saved cards ----

CSavedCardCatalog::CSavedCardCatalog() = default;
CSavedCardCatalog::~CSavedCardCatalog() = default;

int CSavedCardCatalog::Scan(const char* saveFolder)
{
    return Scan(std::vector<std::string> { saveFolder ? saveFolder : "" });
}

int CSavedCardCatalog::Scan(const std::vector<std::string>& folders)
{
    Clear();
    // Entries hold indexes into m_folders, so both lists are emptied together.
    m_folders.clear();
    for (const std::string& given : folders) {
        // Only the part up to the last separator is used: "save/cards/" lists that folder, but
        // "save/cards" lists "save/".
        const std::string folder = NativeFolder(CatalogueFolderPart(given));
        // Duplicates are looked for after normalising, so two spellings that resolve to one folder
        // do not list its cards twice.
        if (folder.empty() || std::find(m_folders.begin(), m_folders.end(), folder) != m_folders.end())
            continue;
        RemoveStaleCardParts(folder);
        m_folders.push_back(folder);
        // The folder must already be in m_folders, because its index is taken as size() - 1.
        Collect(folder, ".DAT", [](const std::string& path) { return HasSavedCardMagic(path); }, m_folders.size() - 1);
    }
    return GetCount();
}

void CSavedCardCatalog::GetFilePath(int index, char* buffer, int bufferSize) const
{
    if (!IsIndex(index)) {
        CopyOut(std::string(), buffer, bufferSize);
        return;
    }
    const Entry& entry = m_entries[static_cast<std::size_t>(index)];
    CopyOut(m_folders[entry.folder] + entry.name + entry.extension, buffer, bufferSize);
}

bool CSavedCardCatalog::ReadCard(int index, CSavedCardFile& card) const
{
    char path[kCataloguePathBytes];
    GetFilePath(index, path);
    // An empty path means a bad index or a path too long for the buffer, and nothing is read then.
    // The magic is tested again because the file may have been replaced since the scan.
    return path[0] != '\0' && card.Read(path) && card.HasMagic();
}

PackedDib* CSavedCardCatalog::LoadInfo(int index, int* orientation, char* title, int* year, int* month, int* day,
                                       int titleSize)
{
    // The outputs are reset before the read, so every early return leaves defined values. Each
    // pointer may be null when the caller does not want that field.
    if (orientation != nullptr)
        *orientation = 0;
    if (year != nullptr)
        *year = 0;
    if (month != nullptr)
        *month = 0;
    if (day != nullptr)
        *day = 0;
    if (title != nullptr && titleSize > 0)
        title[0] = '\0';
    CSavedCardFile card;
    if (!ReadCard(index, card))
        return nullptr;
    const SavedCardHeader& header = card.GetHeader();
    if (orientation != nullptr)
        *orientation = header.orientation;
    if (year != nullptr)
        *year = header.year;
    if (month != nullptr)
        *month = header.month;
    if (day != nullptr)
        *day = header.day;
    if (title != nullptr && titleSize > 0)
        CopyTextField(title, static_cast<std::size_t>(titleSize), header.title, kAnsiCodePage);
    // The fields are already filled in here, so a null picture can still come with a valid title
    // and date.
    return card.LoadPicture(card.GetThumbnailRecord());
}

PackedDib* CSavedCardCatalog::LoadPreview(int index)
{
    CSavedCardFile card;
    if (!ReadCard(index, card))
        return nullptr;
    return card.LoadPicture(card.GetPreviewRecord());
}

PackedDib* CSavedCardCatalog::LoadSlotThumbnail(int index)
{
    CSavedCardFile card;
    if (!ReadCard(index, card))
        return nullptr;
    PackedDib* block = card.LoadPicture(card.GetThumbnailRecord());
    if (block == nullptr)
        return nullptr;
    CGvDib24 thumbnail;
    if (!thumbnail.Attach(block, 1))
        return nullptr;
    // Every portrait card is turned, whatever non-zero value marks it.
    if (card.GetOrientation() != 0 && !thumbnail.Rotate(270))
        return nullptr;
    // Scaling follows the turn, so a portrait card is landscape before it is fitted to 140 x 84;
    // the other order would end at 84 x 140.
    CGvDib24 slot;
    if (!slot.CreateScaled(&thumbnail, 140, 84))
        return nullptr;
    // The block is taken out of the local surface so that it outlives it and passes to the caller.
    return slot.Detach();
}
