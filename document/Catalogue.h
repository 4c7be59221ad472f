// What is on disk: the templates of one card kind (listed by their thumbnail
// files) and the saved cards of the save folder (listed by their files' magic).
// Both keep plain names, sorted without regard to case and stable for names
// that compare equal. Extensions are matched without regard to case, because
// data copied from a disc or another system rarely keeps the case it was
// written with; each entry remembers the extension it was found with, so the
// paths handed out name files that really exist.
#pragma once

#include <string>
#include <vector>

#include "imaging/PackedDib.h"
#include "platform/core/wintypes.h"

class CSavedCardFile;

constexpr int kCatalogueMaxEntries = 1024;  // further matching files are not listed
constexpr int kCataloguePathBytes = 260;
constexpr int kCardTitleBytes = 1024;

// Everything up to and including the last separator ('\\' or '/'); a folder
// that ends in a separator is its own folder part; empty when there is none.
std::string CatalogueFolderPart(const std::string& path);

class CCatalogueList {
public:
    virtual ~CCatalogueList();

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // The plain name (no folder, no extension) of entry i, or null.
    const char* GetName(int index) const;

protected:
    struct Entry {
        std::string name;       // without extension
        std::string extension;  // as found on disk, with its dot
        std::size_t folder { 0 };  // which of the listed folders holds it
    };

    void Clear() { m_entries.clear(); }
    // Files of `folder` whose names end in `extension` (any case), up to the
    // limit, offered to `accept` (the full path) before they are listed.
    template <typename Accept>
    void Collect(const std::string& folder, const char* extension, Accept accept, std::size_t folderIndex = 0);
    void Sort();
    bool IsIndex(int index) const { return index >= 0 && index < GetCount(); }
    // Copies `text` into a buffer of `size` bytes; an empty string when it
    // does not fit (a cut path would name another file).
    static void CopyOut(const std::string& text, char* buffer, int size);

    std::vector<Entry> m_entries;
};

class CTemplateCatalog : public CCatalogueList {
public:
    CTemplateCatalog();
    ~CTemplateCatalog() override;

    // Lists the ".Sum" files of the thumbnail path's folder; remembers the
    // folder parts of both paths. The count (0 when nothing matches or the
    // folder does not exist).
    int Scan(const char* thumbnailPath, const char* zoomPath);
    // Thumbnail folder + name + ".Sum" and zoom folder + name + ".Zom",
    // decoded; null for an index not below the count or a file that cannot be
    // read. The caller owns the block.
    PackedDib* LoadThumbnail(int index);
    PackedDib* LoadZoom(int index);
    // Name + ".Tem", or an empty string for an index not below the count.
    void GetTemplateFileName(int index, char* buffer, int bufferSize = kCataloguePathBytes) const;

private:
    std::string m_thumbnailFolder;
    std::string m_zoomFolder;
};

class CSavedCardCatalog : public CCatalogueList {
public:
    CSavedCardCatalog();
    ~CSavedCardCatalog() override;

    // Lists the ".DAT" files of the folder that begin with the saved-card
    // magic. The count.
    int Scan(const char* saveFolder);
    // The same over several folders, in one list sorted by name. Reading a
    // folder also removes the hidden part files that ended saves left in it.
    int Scan(const std::vector<std::string>& folders);
    // Save folder + name + extension, or an empty string for a bad index.
    void GetFilePath(int index, char* buffer, int bufferSize = kCataloguePathBytes) const;
    // Orientation (offset 20), title, date and the thumbnail of card i. A card
    // that cannot be read gives orientation 0, an empty title, date 0 and null.
    PackedDib* LoadInfo(int index, int* orientation, char* title, int* year, int* month, int* day,
                        int titleSize = kCardTitleBytes);
    PackedDib* LoadPreview(int index);
    // The card's thumbnail for a place of the print sheet: landscape, 140 x 84.
    PackedDib* LoadSlotThumbnail(int index);

private:
    // Card i through a reader of its own; false when the file has gone or is
    // no longer a saved card.
    bool ReadCard(int index, CSavedCardFile& card) const;

    std::vector<std::string> m_folders;
};

// How old a hidden part file of a save (".Card" + six characters + ".tmp") must
// be before a folder's reading removes it: far longer than a running save.
constexpr long long kStaleCardPartSeconds = 15 * 60;
