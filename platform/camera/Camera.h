// The digital camera behind the program's two camera controls, on libgphoto2.
// The device control opens the camera and counts its pictures; the picture
// control writes one picture (or its thumbnail) as a JPEG file and reports the
// transfer's progress. Both controls share the one open camera of the process,
// as the two controls of one camera do.
//
// The camera is the first one libgphoto2 detects, or the model and port named
// by TESSERA_CAMERA_MODEL and TESSERA_CAMERA_PORT (for example "Directory
// Browse" and "disk:/media/card": a folder of photos taken as a camera).
// Pictures are the JPEG files of every folder, folders and files in name
// order, so the numbering follows the camera's own.
#pragma once

#include <functional>
#include <string>

namespace camera {

// False when libgphoto2 offers no camera drivers at all (the controls are
// then "not installed").
bool CameraDriversInstalled();

// Tests: the model and port to open instead of the environment's or the
// detected camera; empty strings restore the default.
void SetCameraForTesting(const std::string& model, const std::string& port);

class DeviceControl {
public:
    DeviceControl() = default;
    ~DeviceControl();

    DeviceControl(const DeviceControl&) = delete;
    DeviceControl& operator=(const DeviceControl&) = delete;

    // 0 when the camera is open; a negative value when no camera is there or
    // it cannot be opened. The two arguments are not used.
    short Open(long mode, long flags);
    short Close();
    bool IsOpen() const { return m_opened; }
    // Pictures in the open camera (at most 32767); 0 when none is open.
    short GetPictureCount() const;

private:
    bool m_opened { false };
};

class PictureControl {
public:
    PictureControl() = default;

    // The 1-based number of the picture the calls below address.
    void SetPictureNumber(short number) { m_number = number; }
    short GetPictureNumber() const { return m_number; }
    // When the picture was taken, seconds since 1970; 0 when the camera has no
    // date for it (or no such picture).
    long GetPictureTime() const;
    // Writes the picture (mode 0) or its thumbnail (mode 1) as a JPEG file at
    // `path`; returns once the file is complete. 0 on success, negative on
    // failure, in which case no file is left at `path`. A camera without
    // thumbnails gets one made from the picture.
    short SavePicture(short mode, const std::string& path);
    short EndThumbnail() { return 0; }

    // Called with the percentage done while a full picture is transferred.
    void SetProgressHandler(std::function<void(short)> handler) { m_progress = std::move(handler); }

private:
    short m_number { 0 };
    std::function<void(short)> m_progress;
};

// Shrinks a JPEG picture to a thumbnail JPEG about `width` pixels wide (the
// decoder's own scaling, so large pictures decode quickly); false when the
// bytes are no readable JPEG.
bool MakeThumbnailJpeg(const unsigned char* data, unsigned long size, int width, std::string* out);

}  // namespace camera
