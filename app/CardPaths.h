// Where the data pictures, templates and frames lie. Every path is composed from
// the data-folder keys of the settings record: the program folder P (the
// installation folder), the CD-ROM root C (a directory: the disc's mount point or
// a copy of its content; a relative value is taken inside P) and the data root R
// (P for a standard installation, else C). Paths into R or C are tested before
// use: a file that cannot be opened brings the insert-CD error and the drive
// dialog until it opens or the user quits, which ends the process at once.
// Names are found without regard to case. A root chosen in the prompt is kept
// for the rest of the run, so the prompt does not return for every file.
#pragma once

#include <map>
#include <string>

class CCardSettings;

class CCardPaths {
public:
    explicit CCardPaths(const CCardSettings& settings);

    // Pictures: R + K + "Screen/" (or "Message/") + name + ".dat", tested; the
    // "Minimum" pictures lie under P and are never tested.
    std::string GetScreenPicturePath(const std::string& name);
    std::string GetMessagePicturePath(const std::string& name);
    std::string GetMinimumPicturePath(const std::string& name);
    // K: CountryDataPath + Country + separator (relative).
    std::string GetCountryDataFolder() const;

    // Template files of card kind `kind` (0 or 1, folder "01" or "02"); each
    // tests one file and returns whether the prompt changed the root.
    bool EnsureTemplateThumb(int kind, const std::string& templateFile);  // R, base name + ".sum"
    bool EnsureTemplateZoom(int kind, const std::string& templateFile);   // C, base name + ".zom"
    bool EnsureTemplateBody(int kind, const std::string& templateFile);   // C, the file name as it is
    std::string GetTemplateThumbFolder(int kind);
    std::string GetTemplateZoomFolder(int kind);
    std::string GetTemplateBodyFolder(int kind);

    std::string GetPhotoFrameThumbFolder();
    std::string GetPhotoFrameBodyFolder();
    std::string GetPhotoFrameThumbFile(const std::string& name);  // tested
    std::string GetPhotoFrameMaskFile(const std::string& name);   // tested
    std::string GetPhotoFrameBodyFile(const std::string& name);   // tested
    std::string GetDesignFrameThumbFolder();
    std::string GetDesignFrameBodyFolder();
    std::string GetDesignFrameThumbFile(const std::string& name);  // tested
    std::string GetDesignFrameBodyFile(const std::string& name);   // tested

    // Under P, never tested (the user's own files).
    std::string GetUserClipFolder() const;
    std::string GetUserClipFile(const std::string& name) const;
    std::string GetImageFolder() const;
    std::string GetImageFile(const std::string& name) const;
    // A new installation has neither user folder: each is made when a file is
    // first written into it. False when the folder cannot be made.
    bool EnsureUserClipFolder() const;
    bool EnsureImageFolder() const;

    // The CD-ROM root as configured (the prompt never changes the setting).
    std::string GetCdromRoot() const;
    // The file name of a path without folder and extension.
    static std::string GetBaseName(const std::string& path);

    // P, ending in '/'.
    std::string GetProgramFolder() const;
    // The root in use: the one chosen in the prompt, else the configured one (ending in '/').
    std::string GetCdRootInUse() const;
    std::string GetDataRootInUse() const;

    // The check: tries root + relative until it opens, prompting for the disc in
    // between; `root` receives the root that worked. Returns whether the prompt
    // changed it. Quitting the prompt ends the process with exit code 0 at once:
    // no settings are written.
    bool WaitForCdFile(std::string& root, const std::string& relative);
    static bool CanOpenForRead(const std::string& path);

private:
    std::string ConfiguredCdRoot() const;
    std::string ConfiguredDataRoot() const;
    std::string RootInUse(const std::string& configured) const;
    // Tests root-in-use + relative and returns the full path with the root that worked.
    std::string Tested(const std::string& configuredRoot, const std::string& relative, bool* changed = nullptr);
    std::string Untested(const std::string& root, const std::string& relative) const;

    const CCardSettings& m_settings;
    std::map<std::string, std::string> m_rootsChosen;  // configured root -> root that worked after a prompt
};

// The paths of the running program, built from `settings` (the application's
// record). Until a record is bound, one is read from the program folder's
// "Tessera.ini".
void BindDataPaths(const CCardSettings* settings);
CCardPaths& DataPaths();
