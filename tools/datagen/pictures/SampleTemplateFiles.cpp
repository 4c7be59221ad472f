// The sample templates of both card kinds, made by the template writer: per
// template a ".Tem" container on the disc, its ".Sum" thumbnail under the data
// root and its ".Zom" preview on the disc. The first kind has more than a
// page of them (a short second page), both kinds have both orientations, and
// the marks cover both previews (the letter 'E' has one text set).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <mutex>

#include "tools/datagen/DataSetRegistry.h"
#include "tools/temwriter/TemWriter.h"

namespace {

struct SampleFiles {
    std::vector<std::uint8_t> tem, sum, zom;
};

std::vector<std::uint8_t> ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Written once per process into a scratch folder and kept: the set is asked
// for three files per template, and tests write the set more than once.
const SampleFiles& FilesOf(const SampleTemplate& sample)
{
    static std::mutex lock;
    static std::map<std::string, SampleFiles> cache;
    const std::lock_guard<std::mutex> guard(lock);
    const std::string name = SampleTemplateName(sample);
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second;
    SampleFiles files;
    QTemporaryDir scratch;
    if (scratch.isValid()) {
        const std::string folder = QDir(scratch.path()).absolutePath().toStdString() + "/";
        if (WriteSampleTemplate(sample, folder, folder, folder)) {
            const QString base = QString::fromStdString(folder + name);
            files.tem = ReadAll(base + ".Tem");
            files.sum = ReadAll(base + ".Sum");
            files.zom = ReadAll(base + ".Zom");
        }
    }
    return cache.emplace(name, std::move(files)).first->second;
}

struct Sample {
    int number;
    bool landscape;
    char mark;
};

// Card kind 0 (folder "01") and card kind 1 (folder "02").
const Sample kKind0[] = {
    { 1, true, 'F' }, { 2, false, 'G' }, { 3, true, 'S' }, { 4, true, 'I' }, { 5, false, 'P' },
    { 6, true, 'C' }, { 7, true, 'E' }, { 8, false, 'K' }, { 9, true, 'T' },
};
const Sample kKind1[] = { { 1, true, 'F' }, { 2, false, 'E' }, { 3, false, 'S' }, { 4, true, 'G' } };

// The folders of the sample settings (TempThumbPath, TempZoomPath, TempBodyPath).
void AddKind(DataSetRegistry& set, int kind, std::span<const Sample> samples)
{
    const std::string folder = kind == 0 ? "01/" : "02/";
    for (const Sample& s : samples) {
        SampleTemplate sample;
        sample.kind = kind + 1;
        sample.number = s.number;
        sample.landscape = s.landscape;
        sample.mark = s.mark;
        const std::string name = SampleTemplateName(sample);
        set.AddFile(DataRoot::Cdrom, "Template/Tem/" + folder + name + ".Tem", [sample] { return FilesOf(sample).tem; });
        set.AddFile(DataRoot::Data, "Template/Sum/" + folder + name + ".Sum", [sample] { return FilesOf(sample).sum; });
        set.AddFile(DataRoot::Cdrom, "Template/Zom/" + folder + name + ".Zom", [sample] { return FilesOf(sample).zom; });
    }
}

}  // namespace

TESSERA_DATA_SET(SampleTemplateFiles)
{
    AddKind(set, 0, kKind0);
    AddKind(set, 1, kKind1);
}
