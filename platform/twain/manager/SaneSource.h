// One open data source: a SANE device behind the protocol's source states
// (4 open, 5 enabled, 6 transfer ready, 7 transferring). Negotiated values are
// kept and applied to the device's options when the scan starts, because the
// device's resolution has to be chosen from the resolution and the scaling
// together: the device scans at the nearest resolution it offers at or above
// the one wanted, and the picture is resampled to the negotiated size.
#pragma once

#include <sane/sane.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/twain/Twain.h"
#include "platform/twain/manager/DeviceThread.h"
#include "platform/twain/manager/SaneImage.h"

namespace twain_manager {

class SourceOptionsDialog;

class SaneSource {
public:
    SaneSource(const TW_IDENTITY& identity, const std::string& deviceName, SANE_Handle handle);
    ~SaneSource();

    SaneSource(const SaneSource&) = delete;
    SaneSource& operator=(const SaneSource&) = delete;

    TW_UINT16 Entry(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

    const TW_IDENTITY& Identity() const { return m_identity; }
    int State() const { return m_state; }
    SANE_Handle Handle() const { return m_handle; }
    TW_UINT16 TakeCondition();
    // A scan call of the device never came back: the device is not touched again.
    bool Hung() const { return m_device.GivenUp(); }

    // From the source's own dialog.
    void UserScan();
    void UserCancel();

private:
    TW_UINT16 Fail(TW_UINT16 condition);
    TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* cap);
    TW_UINT16 SetCapability(TW_CAPABILITY* cap);
    TW_UINT16 GetCapability(TW_UINT16 msg, TW_CAPABILITY* cap);
    TW_UINT16 Layout(TW_UINT16 msg, TW_IMAGELAYOUT* layout);
    TW_UINT16 Enable(TW_USERINTERFACE* ui);
    TW_UINT16 Disable();
    TW_UINT16 ProcessEvent(TW_EVENT* event);
    TW_UINT16 ImageInfo(TW_IMAGEINFO* info);
    TW_UINT16 NativeTransfer(TW_HANDLE* picture);
    TW_UINT16 EndTransfer(TW_PENDINGXFERS* pending);

    void Post(TW_UINT16 message);
    void CloseDialog();
    void CancelScan();
    // Resolution, area: the negotiated values into the device's options.
    void ApplyNegotiation();
    // sane_start and the parameters of the first frame; a TWRC code.
    TW_UINT16 StartScan();
    TW_UINT16 StatusFailure(SANE_Status status);
    // The scan's device calls, made on the device thread with a bounded wait;
    // one that overruns it fails as an I/O error.
    SANE_Status DeviceStart();
    SANE_Status DeviceRead(SANE_Byte* data, SANE_Int capacity, SANE_Int* length);
    void DeviceCancel();
    // The device's scan area as it stands, when it has one.
    bool AreaInches(double* width, double* height) const;

    TW_IDENTITY m_identity;
    std::string m_deviceName;
    SANE_Handle m_handle;
    TW_HANDLE m_parent { nullptr };
    int m_state { 4 };
    TW_UINT16 m_condition { TWCC_SUCCESS };
    std::intptr_t m_session { 0 };           // numbers the enable sessions
    std::unique_ptr<SourceOptionsDialog> m_dialog;
    struct DeviceCalls;
    std::shared_ptr<DeviceCalls> m_calls;     // shared with calls that may outlive a wait
    DeviceThread m_device { "scan-device" };

    // Negotiated.
    TW_INT16 m_transferCount { -1 };
    bool m_resolutionSet { false };
    double m_xResolution { 72.0 };
    double m_yResolution { 72.0 };
    double m_xScaling { 1.0 };
    double m_yScaling { 1.0 };
    bool m_layoutSet { false };
    double m_frame[4] { 0, 0, 0, 0 };         // left, top, right, bottom in inches

    // The scan under way.
    bool m_scanning { false };
    SANE_Parameters m_parameters {};
    double m_scanDpi { 0 };                   // the device's resolution during the scan
    int m_targetWidth { 0 };                  // the picture's size after resampling (0: as scanned)
    int m_targetHeight { 0 };
    double m_areaWidth { 0 };                 // the device's area in inches, read before the scan
    double m_areaHeight { 0 };
};

}  // namespace twain_manager
