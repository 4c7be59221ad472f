// The registry of the sample data set. A source file in tools/datagen/pictures/
// adds the files of one dialog or screen:
//
//   #include "screens/<stage>/FooLayout.h"
//   TESSERA_DATA_SET(FooPictures)
//   {
//       set.AddCuts(foo_layout::kCuts);                               // what the code cuts
//       set.AddPicture(DataFolder::Screen, "foo", [] { return DrawFoo(); });
//   }
//
// Pictures are checked against every cut registered for them when they are
// drawn, so a table and its picture cannot drift apart unnoticed.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/layouts/PictureCut.h"

// Roots of other data files (templates, frames): the program folder P, the data
// root R and the CD-ROM root C.
enum class DataRoot { Program, Data, Cdrom };

struct GeneratedPicture {
    DataFolder folder;
    std::string name;                  // without ".dat"
    std::function<QImage()> draw;
};

struct GeneratedFile {
    DataRoot root;
    std::string relativePath;          // below the root, '/' separators
    std::function<std::vector<std::uint8_t>()> bytes;
};

class DataSetRegistry {
public:
    using Source = void (*)(DataSetRegistry&);

    // Called once per source file at static initialisation; returns true.
    static bool Register(const char* name, Source source);
    // Every source has run by the time this returns.
    static DataSetRegistry& Instance();

    void AddPicture(DataFolder folder, std::string name, std::function<QImage()> draw);
    void AddFile(DataRoot root, std::string relativePath, std::function<std::vector<std::uint8_t>()> bytes);
    void AddCuts(std::span<const PictureCut> cuts);

    const std::vector<GeneratedPicture>& Pictures() const { return m_pictures; }
    const std::vector<GeneratedFile>& Files() const { return m_files; }
    const std::vector<PictureCut>& Cuts() const { return m_cuts; }
    const GeneratedPicture* FindPicture(DataFolder folder, const std::string& name) const;

    // Draws a picture and checks that it covers every cut registered for it;
    // `problem` says what is wrong when the result is a null image.
    QImage DrawChecked(const GeneratedPicture& picture, std::string* problem) const;

private:
    std::vector<GeneratedPicture> m_pictures;
    std::vector<GeneratedFile> m_files;
    std::vector<PictureCut> m_cuts;
};

#define TESSERA_DATA_SET(function)                                                                        \
    static void function(DataSetRegistry& set);                                                           \
    [[maybe_unused]] static const bool function##Registered = DataSetRegistry::Register(#function, &function); \
    static void function(DataSetRegistry& set)
