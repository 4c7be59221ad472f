// The two camera controls as windows of the program: the device control,
// which opens the camera and counts its pictures, and the picture control,
// which writes one picture or its thumbnail as a JPEG file and fires its
// progress event while a full picture is transferred. Each is a hidden child
// window standing for the control; the calls go to the camera layer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/window/Wnd.h"

namespace camera {
class DeviceControl;
class PictureControl;
}

class CCamDevice : public CWnd {
public:
    static constexpr const char* kRuntimeClassName = "CCamDevice";
    static constexpr const char* kClassId = "{7D2E5A40-9B31-4C8F-A6D2-51E7F0C3B9A4}";

    CCamDevice();
    ~CCamDevice() override;

    virtual const char* GetRuntimeClassName() const { return kRuntimeClassName; }
    static CWnd* CreateObject() { return new CCamDevice; }

    // Creates the control's window; false when the camera control is not
    // installed (no camera drivers on this system) or the window cannot be made.
    virtual BOOL Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        void* persist = nullptr, BOOL storage = FALSE);

    short GetPictureCount();
    short Close();
    // A negative result: the camera is not available.
    short Open(long mode, long flags);

private:
    std::unique_ptr<camera::DeviceControl> m_control;
};

class CCamPicture : public CWnd {
public:
    static constexpr const char* kRuntimeClassName = "CCamPicture";
    static constexpr const char* kClassId = "{7D2E5A44-9B31-4C8F-A6D2-51E7F0C3B9A4}";
    // The progress event: one short, the percentage of the transfer done.
    static constexpr int kProgressEvent = 1;
    // What the container's event sink gets: control id, event, argument.
    using EventSink = std::function<void(UINT controlId, int event, short argument)>;

    CCamPicture();
    ~CCamPicture() override;

    virtual const char* GetRuntimeClassName() const { return kRuntimeClassName; }
    static CWnd* CreateObject() { return new CCamPicture; }

    virtual BOOL Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        void* persist = nullptr, BOOL storage = FALSE);
    void SetEventSink(EventSink sink) { m_sink = std::move(sink); }

    void SetPictureNumber(short number);
    long GetPictureTime();
    short EndThumbnail();
    // Mode 0 the full picture, 1 its thumbnail; returns when the file is complete.
    short SavePicture(short mode, const std::string& path);

    UINT GetControlId() const { return m_id; }

private:
    std::unique_ptr<camera::PictureControl> m_control;
    EventSink m_sink;
    UINT m_id { 0 };
};
