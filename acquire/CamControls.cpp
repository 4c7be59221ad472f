/*
 * Wraps the camera layer's device and picture controls in hidden child windows. Create makes the
 * window first and the control object after it, so m_control is null until Create has succeeded.
 * The methods test it and answer 0 or -1, or do nothing, without a control. Progress travels from
 * the picture control through a handler to the sink set by the container.
 */
#include "acquire/CamControls.h"

#include "platform/camera/Camera.h"

namespace {

// Whether the controls are installed does not change while the program runs.
bool ControlsInstalled()
{
    static const bool installed = camera::CameraDriversInstalled();
    return installed;
}

BOOL CreateControlWindow(CWnd& wnd, const char* windowName, DWORD style, const RECT& rect, CWnd* parent)
{
    if (!ControlsInstalled() || !parent)
        return FALSE;
    // The rectangle is given as edges, the window as a size: 1, 1, 80, 61 becomes 79 by 60.
    if (!wnd.CreateEx(0, 0, windowName ? windowName : "", (style & ~WS_VISIBLE) | WS_CHILD, rect.left, rect.top,
                      rect.right - rect.left, rect.bottom - rect.top, parent))
        return FALSE;
    // The controls work unseen: the screen draws the pictures itself.
    wnd.ShowWindow(SW_HIDE);
    return TRUE;
}

}  // namespace

CCamDevice::CCamDevice() = default;

CCamDevice::~CCamDevice()
{
    // Runs also after an explicit Close, as m_control is kept until the object goes.
    if (m_control)
        m_control->Close();
}

BOOL CCamDevice::Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT, void*, BOOL)
{
    if (!CreateControlWindow(*this, windowName, style, rect, parent))
        return FALSE;
    m_control = std::make_unique<camera::DeviceControl>();
    return TRUE;
}

short CCamDevice::GetPictureCount()
{
    return m_control ? m_control->GetPictureCount() : 0;
}

short CCamDevice::Close()
{
    return m_control ? m_control->Close() : 0;
}

short CCamDevice::Open(long mode, long flags)
{
    return m_control ? m_control->Open(mode, flags) : -1;
}

CCamPicture::CCamPicture() = default;
// Defined here because the header only declares the control class, and unique_ptr needs the full
// type to delete it.
CCamPicture::~CCamPicture() = default;

BOOL CCamPicture::Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*, BOOL)
{
    if (!CreateControlWindow(*this, windowName, style, rect, parent))
        return FALSE;
    m_id = id;
    m_control = std::make_unique<camera::PictureControl>();
    // The sink is looked up when the event fires, so it may be set after Create; until then
    // progress is dropped.
    m_control->SetProgressHandler([this](short percent) {
        if (m_sink)
            m_sink(m_id, kProgressEvent, percent);
    });
    return TRUE;
}

void CCamPicture::SetPictureNumber(short number)
{
    if (m_control)
        m_control->SetPictureNumber(number);
}

long CCamPicture::GetPictureTime()
{
    return m_control ? m_control->GetPictureTime() : 0;
}

short CCamPicture::EndThumbnail()
{
    return m_control ? m_control->EndThumbnail() : 0;
}

short CCamPicture::SavePicture(short mode, const std::string& path)
{
    return m_control ? m_control->SavePicture(mode, path) : -1;
}
