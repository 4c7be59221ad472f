/*
 * Gathers the data set in two phases. During static initialisation Register only notes each source
 * function; the first call of Instance sorts the noted sources by name and runs them on a new
 * registry, which they fill with pictures, files and cuts. A source registered after that call is
 * not run. Pictures are stored as functions, so nothing is drawn until DrawChecked calls one and
 * measures the image against its cuts.
 */
#include "tools/datagen/DataSetRegistry.h"

#include <algorithm>
#include <cstring>

namespace {

struct NamedSource {
    const char* name;
    DataSetRegistry::Source source;
};

std::vector<NamedSource>& Sources()
{
    // A static inside the function is built on first use, so the list exists whichever source
    // file's initialiser runs first.
    static std::vector<NamedSource> sources;
    return sources;
}

}  // namespace

bool DataSetRegistry::Register(const char* name, Source source)
{
    Sources().push_back({ name, source });
    return true;
}

DataSetRegistry& DataSetRegistry::Instance()
{
    static DataSetRegistry registry = [] {
        DataSetRegistry r;
        // Registration order depends on the link order; the set does not.
        std::vector<NamedSource> sources = Sources();
        std::sort(sources.begin(), sources.end(),
                  [](const NamedSource& a, const NamedSource& b) { return std::strcmp(a.name, b.name) < 0; });
        for (const NamedSource& s : sources)
            s.source(r);
        return r;
    }();
    return registry;
}

void DataSetRegistry::AddPicture(DataFolder folder, std::string name, std::function<QImage()> draw)
{
    m_pictures.push_back({ folder, std::move(name), std::move(draw) });
}

void DataSetRegistry::AddFile(DataRoot root, std::string relativePath, std::function<std::vector<std::uint8_t>()> bytes)
{
    m_files.push_back({ root, std::move(relativePath), std::move(bytes) });
}

void DataSetRegistry::AddCuts(std::span<const PictureCut> cuts)
{
    m_cuts.insert(m_cuts.end(), cuts.begin(), cuts.end());
}

const GeneratedPicture* DataSetRegistry::FindPicture(DataFolder folder, const std::string& name) const
{
    // The first match wins if a name was added twice. The pointer leads into m_pictures, so a
    // later AddPicture may invalidate it.
    for (const GeneratedPicture& p : m_pictures) {
        if (p.folder == folder && p.name == name)
            return &p;
    }
    return nullptr;
}

QImage DataSetRegistry::DrawChecked(const GeneratedPicture& picture, std::string* problem) const
{
    QImage image = picture.draw();
    auto fail = [&](const std::string& why) {
        if (problem)
            *problem = std::string(DataFolderName(picture.folder)) + "/" + picture.name + ": " + why;
        return QImage();
    };
    if (image.isNull())
        return fail("drew nothing");
    // Cuts are matched by folder and name together. Right and bottom are exclusive: a cut with
    // right 640 fits an image 640 pixels wide. A picture without cuts passes as soon as it has
    // drawn something.
    for (const PictureCut& cut : m_cuts) {
        if (cut.folder != picture.folder || picture.name != cut.name)
            continue;
        if (cut.rect.left < 0 || cut.rect.top < 0 || cut.rect.right > image.width() || cut.rect.bottom > image.height())
            return fail("is " + std::to_string(image.width()) + " x " + std::to_string(image.height())
                        + ", smaller than a rectangle the code cuts from it");
    }
    return image;
}
