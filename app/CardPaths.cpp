/*
 * Composes the paths of pictures, templates, frames and user files from the settings record, and
 * probes those that depend on the data root or the disc. A getter picks a root and a relative
 * part, then goes through Tested, which prompts until the file opens, or Untested, which only
 * resolves the name. A root won from the prompt is remembered in m_rootsChosen, where the folder
 * getters find it too. DataPaths hands out the shared object, built on the record last given to
 * BindDataPaths.
 */
#include "app/CardPaths.h"

#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

#include "app/CardSettings.h"
#include "app/DriveDialog.h"
#include "app/MessageDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Paths.h"

namespace {

// An empty path stays empty; a slash added to it would turn it into the root of the file system.
std::string WithTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

std::string KindFolder(int kind)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d/", kind + 1);
    return text;
}

const CCardSettings* g_bound = nullptr;

}  // namespace

// Keeps a reference, so the record must outlive this object. The configured paths are read afresh
// on each call, and a changed setting takes effect at once.
CCardPaths::CCardPaths(const CCardSettings& settings)
    : m_settings(settings)
{
}

std::string CCardPaths::GetProgramFolder() const
{
    std::string folder = m_settings.GetProgramFolder();
    // The leading :: picks the free function; the bare name would make this method call itself.
    if (folder.empty())
        folder = ::GetProgramFolder();
    return WithTrailingSlash(ToNativeSeparators(folder));
}

std::string CCardPaths::ConfiguredCdRoot() const
{
    std::string root = ToNativeSeparators(m_settings.GetCdromRoot());
    // Only "~" alone or "~/..." is expanded. With HOME set to /home/user, "~/cd" becomes
    // "/home/user/cd", while "~other/cd", or any "~" when HOME is unset or empty, falls through
    // and counts as a relative root.
    if (root.size() >= 1 && root[0] == '~') {
        const char* home = std::getenv("HOME");
        if (home && *home && (root.size() == 1 || root[1] == '/'))
            root = std::string(home) + root.substr(1);
    }
    // A relative root (an empty one too) lies inside the installation folder.
    if (root.empty() || root[0] != '/')
        root = GetProgramFolder() + root;
    return WithTrailingSlash(root);
}

// Without a standard installation both roots are the same string, so they share one entry in
// m_rootsChosen and a single prompt serves both.
std::string CCardPaths::ConfiguredDataRoot() const
{
    return m_settings.IsStandardInstall() ? GetProgramFolder() : ConfiguredCdRoot();
}

std::string CCardPaths::RootInUse(const std::string& configured) const
{
    auto it = m_rootsChosen.find(configured);
    return it == m_rootsChosen.end() ? configured : it->second;
}

std::string CCardPaths::GetCdRootInUse() const
{
    return RootInUse(ConfiguredCdRoot());
}

std::string CCardPaths::GetDataRootInUse() const
{
    return RootInUse(ConfiguredDataRoot());
}

std::string CCardPaths::Untested(const std::string& root, const std::string& relative) const
{
    return ResolvePathNoCase(root + ToNativeSeparators(relative));
}

// WaitForCdFile replaces the local root when the user picks another drive. The choice is stored
// under the configured root, not under the root just tried, because RootInUse looks it up by the
// configured one.
std::string CCardPaths::Tested(const std::string& configuredRoot, const std::string& relative, bool* changed)
{
    std::string root = RootInUse(configuredRoot);
    const bool prompted = WaitForCdFile(root, relative);
    if (prompted)
        m_rootsChosen[configuredRoot] = root;
    if (changed)
        *changed = prompted;
    return Untested(root, relative);
}

bool CCardPaths::CanOpenForRead(const std::string& path)
{
    const int fd = ::open(ResolvePathNoCase(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A folder of that name is not the file.
    struct stat st {};
    const bool file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return file;
}

bool CCardPaths::WaitForCdFile(std::string& root, const std::string& relative)
{
    const std::vector<DiscPlace> places = ListDiscPlaces();
    // The folder part is split off once, from the root passed in, and joined to each drive chosen
    // below, so a second choice does not build on the first.
    const RootParts parts = SplitRoot(root, places);
    std::string tried = root;
    bool changed = false;
    while (!CanOpenForRead(tried + ToNativeSeparators(relative))) {
        ShowInsertCdError(nullptr);
        CDriveDialog dialog(nullptr);
        if (dialog.DoModal() != IDOK) {
            // Quitting the prompt ends the program where it stands: nothing is
            // written, only the temporary folder goes.
            std::fflush(nullptr);
            // Must be called here because _exit runs neither destructors nor atexit handlers; for
            // the same reason the streams are flushed first and the settings handler in
            // CardApp.cpp does not run.
            RemoveTempFolder();
            ::_exit(0);
        }
        tried = WithTrailingSlash(dialog.GetDrive() + parts.folder);
        // Set whenever the dialog is confirmed, even if the same drive is chosen again after the
        // disc was put in.
        changed = true;
    }
    root = tried;
    return changed;
}

std::string CCardPaths::GetScreenPicturePath(const std::string& name)
{
    return Tested(ConfiguredDataRoot(), GetCountryDataFolder() + "Screen/" + name + ".dat");
}

std::string CCardPaths::GetMessagePicturePath(const std::string& name)
{
    return Tested(ConfiguredDataRoot(), GetCountryDataFolder() + "Message/" + name + ".dat");
}

std::string CCardPaths::GetMinimumPicturePath(const std::string& name)
{
    return Untested(GetProgramFolder(), GetCountryDataFolder() + "Minimum/" + name + ".dat");
}

std::string CCardPaths::GetCountryDataFolder() const
{
    return ToNativeSeparators(m_settings.GetCountryDataFolder());
}

// The tested path is thrown away; only the change of root is reported. On true, a folder fetched
// earlier may lie on the old root and has to be fetched again. For kind 0 and "abc.tpl" the file
// tested is "01/abc.sum" under the thumbnail path.
bool CCardPaths::EnsureTemplateThumb(int kind, const std::string& templateFile)
{
    bool changed = false;
    Tested(ConfiguredDataRoot(),
           std::string(m_settings.GetTempThumbPath()) + KindFolder(kind) + GetBaseName(templateFile) + ".sum",
           &changed);
    return changed;
}

bool CCardPaths::EnsureTemplateZoom(int kind, const std::string& templateFile)
{
    bool changed = false;
    Tested(ConfiguredCdRoot(),
           std::string(m_settings.GetTempZoomPath()) + KindFolder(kind) + GetBaseName(templateFile) + ".zom",
           &changed);
    return changed;
}

// Unlike the thumbnail and zoom files, the body keeps its extension: kind 1 and "abc.tpl" give
// "02/abc.tpl" under the body path.
bool CCardPaths::EnsureTemplateBody(int kind, const std::string& templateFile)
{
    bool changed = false;
    Tested(ConfiguredCdRoot(), std::string(m_settings.GetTempBodyPath()) + KindFolder(kind) + templateFile,
           &changed);
    return changed;
}

// Never prompts. It uses the root in use, so calling EnsureTemplateThumb first makes the folder
// follow the root that worked.
std::string CCardPaths::GetTemplateThumbFolder(int kind)
{
    return Untested(GetDataRootInUse(), std::string(m_settings.GetTempThumbPath()) + KindFolder(kind));
}

std::string CCardPaths::GetTemplateZoomFolder(int kind)
{
    return Untested(GetCdRootInUse(), std::string(m_settings.GetTempZoomPath()) + KindFolder(kind));
}

std::string CCardPaths::GetTemplateBodyFolder(int kind)
{
    return Untested(GetCdRootInUse(), std::string(m_settings.GetTempBodyPath()) + KindFolder(kind));
}

std::string CCardPaths::GetPhotoFrameThumbFolder()
{
    return Untested(GetDataRootInUse(), m_settings.GetPhotoFrameThumbPath());
}

std::string CCardPaths::GetPhotoFrameBodyFolder()
{
    return Untested(GetCdRootInUse(), m_settings.GetPhotoFrameBodyPath());
}

std::string CCardPaths::GetPhotoFrameThumbFile(const std::string& name)
{
    // No separator is put between path and name here, so the path from the settings has to end in
    // one. The other frame, clip and image file getters join their parts the same way.
    return Tested(ConfiguredDataRoot(), m_settings.GetPhotoFrameThumbPath() + name);
}

std::string CCardPaths::GetPhotoFrameMaskFile(const std::string& name)
{
    return Tested(ConfiguredCdRoot(), m_settings.GetPhotoFrameMaskPath() + name);
}

std::string CCardPaths::GetPhotoFrameBodyFile(const std::string& name)
{
    return Tested(ConfiguredCdRoot(), m_settings.GetPhotoFrameBodyPath() + name);
}

std::string CCardPaths::GetDesignFrameThumbFolder()
{
    return Untested(GetDataRootInUse(), m_settings.GetDesignFrameThumbPath());
}

std::string CCardPaths::GetDesignFrameBodyFolder()
{
    return Untested(GetCdRootInUse(), m_settings.GetDesignFrameBodyPath());
}

std::string CCardPaths::GetDesignFrameThumbFile(const std::string& name)
{
    return Tested(ConfiguredDataRoot(), m_settings.GetDesignFrameThumbPath() + name);
}

std::string CCardPaths::GetDesignFrameBodyFile(const std::string& name)
{
    return Tested(ConfiguredCdRoot(), m_settings.GetDesignFrameBodyPath() + name);
}

std::string CCardPaths::GetUserClipFolder() const
{
    return Untested(GetProgramFolder(), m_settings.GetUserClipPath());
}

std::string CCardPaths::GetUserClipFile(const std::string& name) const
{
    return Untested(GetProgramFolder(), m_settings.GetUserClipPath() + name);
}

namespace {
bool EnsureFolder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The answer comes from this check, not from create_directories, which also returns false when
    // the folder already exists. A plain file of that name gives false. The error_code forms
    // report failure without throwing.
    return std::filesystem::is_directory(folder, ec);
}
}  // namespace

bool CCardPaths::EnsureUserClipFolder() const
{
    return EnsureFolder(GetUserClipFolder());
}

bool CCardPaths::EnsureImageFolder() const
{
    return EnsureFolder(GetImageFolder());
}

std::string CCardPaths::GetImageFolder() const
{
    return Untested(GetProgramFolder(), m_settings.GetImageManagerPath());
}

std::string CCardPaths::GetImageFile(const std::string& name) const
{
    return Untested(GetProgramFolder(), m_settings.GetImageManagerPath() + name);
}

std::string CCardPaths::GetCdromRoot() const
{
    return m_settings.GetCdromRoot();
}

std::string CCardPaths::GetBaseName(const std::string& path)
{
    // Both separators count, and the folder is cut before the dot is sought, so dots in folder
    // names do no harm. Only the last extension goes: "a.b/card.old.tpl" gives "card.old", and a
    // name such as ".tpl" gives an empty string.
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// Only the pointer is kept, so the record must stay alive while DataPaths is in use. The switch
// happens at the next DataPaths call.
void BindDataPaths(const CCardSettings* settings)
{
    g_bound = settings;
}

CCardPaths& DataPaths()
{
    // One object per record, so a root chosen in the prompt stays for the run.
    static const CCardSettings* current = nullptr;
    static std::unique_ptr<CCardPaths> paths;
    // Stands in while no record is bound; it is loaded once and then kept, so later changes to the
    // file are not seen through it.
    static std::unique_ptr<CCardSettings> ownRecord;
    const CCardSettings* wanted = g_bound;
    if (!wanted) {
        if (!ownRecord) {
            ownRecord = std::make_unique<CCardSettings>();
            ownRecord->Load("Tessera.ini");
        }
        wanted = ownRecord.get();
    }
    // A new record needs a new object, since CCardPaths holds a reference to its record. The swap
    // also forgets the roots chosen so far and ends the life of the old object, so callers should
    // not keep the returned reference across a BindDataPaths.
    if (!paths || current != wanted) {
        paths = std::make_unique<CCardPaths>(*wanted);
        current = wanted;
    }
    return *paths;
}
