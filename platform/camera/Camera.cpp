/*
 * Reads JPEG pictures from one digital camera through libgphoto2 and saves them, or thumbnails of
 * them, to local files. Opening a device connects the process-wide link, walks the camera's
 * folders once and keeps a numbered list; pictures are then addressed by their 1-based place in
 * it. The device and picture controls hold no connection of their own but go through that shared
 * link, so a picture can be read only between a successful open and the close. Library errors are
 * negative and travel up as they are, narrowed to a short at the outer methods.
 */
#include "platform/camera/Camera.h"

#include <fcntl.h>
#include <unistd.h>

#include <gphoto2/gphoto2.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace camera {

namespace {

std::string& TestModel()
{
    static std::string model;
    return model;
}

std::string& TestPort()
{
    static std::string port;
    return port;
}

// Looks only at what follows the last dot, in any case: "IMG.01.JPG" gives "jpg" and passes, while
// a name without a dot fails.
bool IsJpegName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot + 1);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char may hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == "jpg" || ext == "jpeg" || ext == "jpe";
}

// Tests for the JPEG start marker FF D8 and the FF that begins the next marker. The casts matter:
// where char is signed, 0xFF would read as -1 and never match.
bool IsJpegData(const char* data, unsigned long size)
{
    return size >= 3 && static_cast<unsigned char>(data[0]) == 0xFF && static_cast<unsigned char>(data[1]) == 0xD8 &&
           static_cast<unsigned char>(data[2]) == 0xFF;
}

// Writes `size` bytes to a new file at `path`: whatever lay there before is
// removed first, and a link put in its place is not followed.
bool WriteNewFile(const std::string& path, const char* data, unsigned long size)
{
    ::unlink(path.c_str());
    // O_EXCL makes the open fail if something reappears at the path after the unlink; mode 0600
    // keeps the picture to its owner.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    unsigned long done = 0;
    // A write may take fewer bytes than asked, so the loop goes on from what is done; a failure
    // removes the partial file.
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(path.c_str());
            return false;
        }
        done += static_cast<unsigned long>(n);
    }
    // Some file systems report a failed write only at close, so the file counts as written only
    // once this succeeds.
    if (::close(fd) != 0) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

// The open camera of the process and the list of its pictures.
class CameraLink {
public:
    static CameraLink* Current() { return s_current.get(); }

    static int Open()
    {
        // The old link goes first, so the camera is released before it is claimed again; if
        // connecting then fails, no link is current.
        s_current.reset();
        auto link = std::unique_ptr<CameraLink>(new CameraLink);
        const int rc = link->Connect();
        if (rc < GP_OK)
            return rc;
        // The list is taken once per open, so picture numbers stay fixed until the next one.
        // Folders that cannot be read do not make the open fail.
        link->ListPictures("/");
        s_current = std::move(link);
        return GP_OK;
    }
    static void Close() { s_current.reset(); }

    ~CameraLink()
    {
        // The camera goes before the context, which gp_camera_exit still needs. This also cleans
        // up after a Connect that stopped halfway.
        if (m_camera) {
            if (m_initialised)
                gp_camera_exit(m_camera, m_context);
            gp_camera_unref(m_camera);
        }
        if (m_context)
            gp_context_unref(m_context);
    }

    // Held to 32767 because the count and the numbers leave through a short; the list itself may
    // run longer.
    int Count() const { return static_cast<int>(std::min<std::size_t>(m_pictures.size(), 32767)); }

    // Modification time as the camera reports it; 0 stands for a number out of range, a failed
    // query or a camera that gives no time.
    long Time(int number)
    {
        if (number < 1 || number > Count())
            return 0;
        const Picture& p = m_pictures[static_cast<std::size_t>(number - 1)];
        CameraFileInfo info {};
        if (gp_camera_file_get_info(m_camera, p.folder.c_str(), p.name.c_str(), &info, m_context) < GP_OK)
            return 0;
        if (!(info.file.fields & GP_FILE_INFO_MTIME))
            return 0;
        return static_cast<long>(info.file.mtime);
    }

    // The target is removed before anything is checked, so a failed save does not leave an earlier
    // picture there that looks like the new one.
    int Save(int number, bool thumbnail, const std::string& path, const std::function<void(short)>& progress)
    {
        ::unlink(path.c_str());
        if (number < 1 || number > Count())
            return GP_ERROR_BAD_PARAMETERS;
        const Picture& p = m_pictures[static_cast<std::size_t>(number - 1)];
        CameraFile* file = nullptr;
        if (gp_file_new(&file) < GP_OK)
            return GP_ERROR_NO_MEMORY;
        // Frees the file object on every return. The data pointer points into that object, so it
        // must be used before the object is cleaned or freed.
        std::unique_ptr<CameraFile, int (*)(CameraFile*)> owned(file, gp_file_unref);
        const char* data = nullptr;
        unsigned long size = 0;
        if (thumbnail) {
            // The camera's preview is used only if it really is JPEG data; other formats fall
            // through to the full picture. No progress is reported for thumbnails, as m_progress
            // stays null.
            if (gp_camera_file_get(m_camera, p.folder.c_str(), p.name.c_str(), GP_FILE_TYPE_PREVIEW, file, m_context) >=
                    GP_OK &&
                gp_file_get_data_and_size(file, &data, &size) >= GP_OK && IsJpegData(data, size))
                return WriteNewFile(path, data, size) ? GP_OK : GP_ERROR_IO_WRITE;
            // No thumbnail of the camera's own: one is made from the picture.
            gp_file_clean(file);
            if (gp_camera_file_get(m_camera, p.folder.c_str(), p.name.c_str(), GP_FILE_TYPE_NORMAL, file, m_context) <
                    GP_OK ||
                gp_file_get_data_and_size(file, &data, &size) < GP_OK)
                return GP_ERROR;
            std::string small;
            if (!MakeThumbnailJpeg(reinterpret_cast<const unsigned char*>(data), size, 160, &small))
                return GP_ERROR_CORRUPTED_DATA;
            return WriteNewFile(path, small.data(), small.size()) ? GP_OK : GP_ERROR_IO_WRITE;
        }
        // The pointer refers to the caller's function, so it is set only for the length of this
        // fetch. A zero target silences updates until ProgressStart gives the real one.
        m_progress = &progress;
        m_target = 0;
        const int rc = gp_camera_file_get(m_camera, p.folder.c_str(), p.name.c_str(), GP_FILE_TYPE_NORMAL, file,
                                          m_context);
        m_progress = nullptr;
        if (rc < GP_OK || gp_file_get_data_and_size(file, &data, &size) < GP_OK)
            return rc < GP_OK ? rc : GP_ERROR;
        if (!WriteNewFile(path, data, size))
            return GP_ERROR_IO_WRITE;
        // Sent after the file is on disk, so it also arrives when the driver reported no progress.
        if (progress)
            progress(100);
        return GP_OK;
    }

private:
    struct Picture {
        std::string folder;
        std::string name;
    };

    CameraLink() = default;

    int Connect()
    {
        m_context = gp_context_new();
        if (!m_context || gp_camera_new(&m_camera) < GP_OK)
            return GP_ERROR_NO_MEMORY;
        // The callbacks receive this address, so the object must stay where it is; moving the
        // unique_ptr that owns it does not move it.
        gp_context_set_progress_funcs(m_context, &CameraLink::ProgressStart, &CameraLink::ProgressUpdate, nullptr,
                                      this);
        std::string model = TestModel(), port = TestPort();
        // The environment is read only when both test values are empty; a test model alone leaves
        // the port unset rather than mixing the two sources.
        if (model.empty() && port.empty()) {
            const char* m = std::getenv("TESSERA_CAMERA_MODEL");
            const char* p = std::getenv("TESSERA_CAMERA_PORT");
            model = m ? m : "";
            port = p ? p : "";
        }
        if (!model.empty() || !port.empty()) {
            const int rc = Choose(model, port);
            if (rc < GP_OK)
                return rc;
        }
        // Without a choice, initialising detects the first camera there is.
        const int rc = gp_camera_init(m_camera, m_context);
        if (rc >= GP_OK)
            m_initialised = true;
        return rc;
    }

    // Each step runs only while rc is good, so the first error falls through to the single exit
    // where both lists are freed. An empty model or port is skipped and left to detection.
    int Choose(const std::string& model, const std::string& port)
    {
        CameraAbilitiesList* abilities = nullptr;
        GPPortInfoList* ports = nullptr;
        int rc = gp_abilities_list_new(&abilities);
        if (rc >= GP_OK)
            rc = gp_abilities_list_load(abilities, m_context);
        if (rc >= GP_OK && !model.empty()) {
            const int index = gp_abilities_list_lookup_model(abilities, model.c_str());
            CameraAbilities a;
            // A failed lookup returns a negative index that is itself the error code, so it is
            // passed on as rc.
            rc = index < 0 ? index : gp_abilities_list_get_abilities(abilities, index, &a);
            if (rc >= GP_OK)
                rc = gp_camera_set_abilities(m_camera, a);
        }
        if (rc >= GP_OK && !port.empty()) {
            rc = gp_port_info_list_new(&ports);
            if (rc >= GP_OK)
                rc = gp_port_info_list_load(ports);
            const int index = rc >= GP_OK ? gp_port_info_list_lookup_path(ports, port.c_str()) : rc;
            GPPortInfo info;
            rc = index < 0 ? index : gp_port_info_list_get_info(ports, index, &info);
            if (rc >= GP_OK)
                rc = gp_camera_set_port_info(m_camera, info);
        }
        if (ports)
            gp_port_info_list_free(ports);
        if (abilities)
            gp_abilities_list_free(abilities);
        return rc;
    }

    // Adds a folder's own pictures first, then goes down into its subfolders, both sorted by name,
    // so numbering does not depend on the camera's order. A root with b.jpg, a.jpg and a folder
    // DCIM gives /a.jpg as 1, /b.jpg as 2, then DCIM's pictures.
    void ListPictures(const std::string& folder)
    {
        CameraList* list = nullptr;
        if (gp_list_new(&list) < GP_OK)
            return;
        std::vector<std::string> names;
        if (gp_camera_folder_list_files(m_camera, folder.c_str(), list, m_context) >= GP_OK) {
            for (int i = 0; i < gp_list_count(list); ++i) {
                const char* name = nullptr;
                if (gp_list_get_name(list, i, &name) >= GP_OK && name && IsJpegName(name))
                    names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        for (const std::string& n : names)
            m_pictures.push_back({ folder, n });
        names.clear();
        gp_list_reset(list);
        if (gp_camera_folder_list_folders(m_camera, folder.c_str(), list, m_context) >= GP_OK) {
            for (int i = 0; i < gp_list_count(list); ++i) {
                const char* name = nullptr;
                if (gp_list_get_name(list, i, &name) >= GP_OK && name)
                    names.push_back(name);
            }
        }
        // Freed before the recursion, so nested folders do not each keep a library list open.
        gp_list_free(list);
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            // Checked before each subfolder, not for each file, so one large folder can pass the
            // limit; Count() cuts the excess.
            if (m_pictures.size() >= 32767)
                break;
            // The root already ends in a slash: "/" and "DCIM" give "/DCIM", then "100" below it
            // gives "/DCIM/100".
            ListPictures(folder == "/" ? "/" + n : folder + "/" + n);
        }
    }

    static unsigned int ProgressStart(GPContext*, float target, const char*, void* data)
    {
        auto* self = static_cast<CameraLink*>(data);
        self->m_target = target;
        if (self->m_progress && *self->m_progress)
            (*self->m_progress)(0);
        // The task id handed back to the library; ProgressUpdate ignores it, since only the latest
        // target is kept.
        return 1;
    }

    static void ProgressUpdate(GPContext*, unsigned int, float current, void* data)
    {
        auto* self = static_cast<CameraLink*>(data);
        if (!self->m_progress || !*self->m_progress || self->m_target <= 0)
            return;
        // With a target of 2000, a current value of 500 reports 25. The clamp keeps an overshoot
        // at 100 and the value within a short.
        const float percent = std::clamp(current * 100.0f / self->m_target, 0.0f, 100.0f);
        (*self->m_progress)(static_cast<short>(percent));
    }

    GPContext* m_context { nullptr };
    Camera* m_camera { nullptr };
    bool m_initialised { false };
    std::vector<Picture> m_pictures;
    const std::function<void(short)>* m_progress { nullptr };  // set while a full picture is fetched
    float m_target { 0 };

    static std::unique_ptr<CameraLink> s_current;
};

std::unique_ptr<CameraLink> CameraLink::s_current;

}  // namespace

// Asks whether the library can load at least one camera driver; it does not look for a connected
// camera.
bool CameraDriversInstalled()
{
    CameraAbilitiesList* abilities = nullptr;
    if (gp_abilities_list_new(&abilities) < GP_OK)
        return false;
    GPContext* context = gp_context_new();
    const bool any = gp_abilities_list_load(abilities, context) >= GP_OK && gp_abilities_list_count(abilities) > 0;
    gp_abilities_list_free(abilities);
    if (context)
        gp_context_unref(context);
    return any;
}

// Takes effect at the next open; two empty strings bring back the environment or automatic
// detection.
void SetCameraForTesting(const std::string& model, const std::string& port)
{
    TestModel() = model;
    TestPort() = port;
}

DeviceControl::~DeviceControl()
{
    Close();
}

short DeviceControl::Open(long, long)
{
    m_opened = false;
    const int rc = CameraLink::Open();
    // The lower bound keeps a large negative code negative when narrowed: -40000 becomes -32768
    // instead of wrapping to a positive number.
    if (rc < GP_OK)
        return static_cast<short>(std::max(rc, -32768));
    m_opened = true;
    return 0;
}

short DeviceControl::Close()
{
    // Only a control whose own open succeeded closes the shared link, so destroying an unopened
    // one leaves the camera connected.
    if (m_opened)
        CameraLink::Close();
    m_opened = false;
    return 0;
}

short DeviceControl::GetPictureCount() const
{
    CameraLink* link = m_opened ? CameraLink::Current() : nullptr;
    return link ? static_cast<short>(link->Count()) : 0;
}

long PictureControl::GetPictureTime() const
{
    CameraLink* link = CameraLink::Current();
    return link ? link->Time(m_number) : 0;
}

// Mode 1 saves a thumbnail, any other mode the full picture with progress. Returns 0 on success,
// -1 with no camera open, otherwise the negative error.
short PictureControl::SavePicture(short mode, const std::string& path)
{
    CameraLink* link = CameraLink::Current();
    if (!link) {
        ::unlink(path.c_str());
        return -1;
    }
    const int rc = link->Save(m_number, mode == 1, path, m_progress);
    return rc < GP_OK ? static_cast<short>(std::max(rc, -32768)) : 0;
}

}  // namespace camera
