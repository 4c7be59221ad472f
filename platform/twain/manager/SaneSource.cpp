/*
 * Presents one open SANE device as a TWAIN source. Entry takes each operation and hands it to a
 * method that checks m_state: 4 is open, 5 enabled, 6 ready to transfer, 7 transferred. Negotiated
 * values are stored in state 4 and reach the device for good in StartScan, which the first image
 * query or transfer triggers. Starting, reading and cancelling run on the device thread with state
 * shared through DeviceCalls, while options are read and set on the caller's thread. EndTransfer
 * or Disable cancels the scan and steps the state back.
 */
#include "platform/twain/manager/SaneSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sane/saneopts.h>

#include "platform/twain/GlobalMemory.h"
#include "platform/twain/SourceEvent.h"
#include "platform/twain/manager/ReaderWatch.h"
#include "platform/twain/manager/SaneOptions.h"
#include "platform/twain/manager/SourceDialogs.h"

namespace twain_manager {

namespace {

// SetCapability clamps to these limits, and GetCapability reports them, for resolution narrowed by
// the device's own bounds.
constexpr double kMinScaling = 0.5;
constexpr double kMaxScaling = 2.0;
constexpr double kMinResolution = 10.0;
constexpr double kMaxResolution = 2400.0;
// Limits the bytes of all frames of a picture together, 512 MiB, also when the device does not say
// how long the page is.
constexpr std::size_t kMaxScanBytes = 512u << 20;
constexpr std::size_t kReadChunk = 64 * 1024;
// A start or a read may wait for a lamp to warm up or a slow device; a cancel
// only ends what runs. Past these the device counts as hung.
constexpr auto kCallWait = std::chrono::seconds(60);
// Must exceed kReaderWait, since the cancel call first spends up to that long waiting for readers.
constexpr auto kCancelWait = std::chrono::seconds(10);
// How long a backend's reader may take to reach a point where ending it is safe.
constexpr auto kReaderWait = std::chrono::seconds(2);

// Numbers start at 1 and grow with each Enable, so ProcessEvent can tell a message left over from
// an earlier session.
std::intptr_t NextSession()
{
    static std::intptr_t session = 0;
    return ++session;
}

// Rounds to the nearest 1/65536 and splits the result into a signed whole part and an unsigned
// fraction. 1.5 gives 1 and 32768; -0.25 gives -1 and 49152, which FromFix adds up to -0.25 again.
TW_FIX32 ToFix(double value)
{
    const long n = static_cast<long>(value * 65536.0 + (value < 0 ? -0.5 : 0.5));
    return TW_FIX32 { static_cast<TW_INT16>(n >> 16), static_cast<TW_UINT16>(n & 0xFFFF) };
}

double FromFix(TW_FIX32 f)
{
    return f.Whole + f.Frac / 65536.0;
}

// Copies the bits, not the number: containers carry a TW_FIX32 inside a 32-bit item, and ItemFix
// is the way back.
TW_UINT32 FixItem(TW_FIX32 f)
{
    TW_UINT32 item;
    std::memcpy(&item, &f, sizeof item);
    return item;
}

TW_FIX32 ItemFix(TW_UINT32 item)
{
    TW_FIX32 f;
    std::memcpy(&f, &item, sizeof f);
    return f;
}

// Copies the value into a new global block, whose handle passes to the caller; null when the
// allocation fails.
template <class T>
HGLOBAL Container(const T& value)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(T));
    if (h) {
        std::memcpy(GlobalLock(h), &value, sizeof(T));
        GlobalUnlock(h);
    }
    return h;
}

// The inexact flag, or a value that did not come back as it was given.
bool Adjusted(SANE_Handle handle, int index, double wanted, SANE_Int info)
{
    double now = wanted;
    // A value that cannot be read back counts as adjusted, since nothing confirms it.
    if (!GetNumber(handle, index, &now))
        return true;
    // The tolerance absorbs fixed-point rounding, but not a real change: 637.5 sent to an integer
    // option comes back as 638 and is reported.
    return (info & SANE_INFO_INEXACT) || std::fabs(now - wanted) > 0.01;
}

}  // namespace

// What the device thread's calls read and write: owned here and by each call,
// so that a call that outlives its wait still has it.
struct SaneSource::DeviceCalls {
    SANE_Handle handle { nullptr };
    // Used only inside calls on the device thread, whose name the watch compares with.
    ReaderWatch readers;
    // From here down the calls leave their results; the caller may look at them only after Run
    // returned true, because a call that overran may still be writing.
    SANE_Parameters parameters {};
    std::vector<SANE_Byte> buffer;
    SANE_Int length { 0 };
    SANE_Status status { SANE_STATUS_GOOD };
};

SaneSource::SaneSource(const TW_IDENTITY& identity, const std::string& deviceName, SANE_Handle handle)
    : m_identity(identity)
    , m_deviceName(deviceName)
    , m_handle(handle)
    , m_calls(std::make_shared<DeviceCalls>())
{
    m_calls->handle = handle;
    // Sized once and never resized, so a read that is still running keeps a valid target.
    m_calls->buffer.resize(kReadChunk);
}

SaneSource::~SaneSource()
{
    // The dialog holds a pointer to this source, so it goes first. Hung is asked only after the
    // cancel, which can itself overrun its wait.
    CloseDialog();
    CancelScan();
    // A hung call may still be inside the device.
    if (!Hung())
        sane_close(m_handle);
}

// Reading the condition clears it, so a second status query in a row reports success.
TW_UINT16 SaneSource::TakeCondition()
{
    const TW_UINT16 c = m_condition;
    m_condition = TWCC_SUCCESS;
    return c;
}

// Records the reason for a later status query and returns the failure code, so that a method can
// end with it in one statement.
TW_UINT16 SaneSource::Fail(TW_UINT16 condition)
{
    m_condition = condition;
    return TWRC_FAILURE;
}

TW_UINT16 SaneSource::Entry(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    // Answered before m_condition is reset below, as the reset would wipe out the very reason
    // being asked for. It also works while the device is hung.
    if (group == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET) {
        if (!data)
            return Fail(TWCC_BADVALUE);
        auto* status = static_cast<TW_STATUS*>(data);
        status->ConditionCode = TakeCondition();
        status->Reserved = 0;
        return TWRC_SUCCESS;
    }
    // Disabling is the one operation that makes no use of its data, so it alone may come without
    // any.
    if (!data && !(group == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_DISABLEDS))
        return Fail(TWCC_BADVALUE);
    m_condition = TWCC_SUCCESS;
    // A hung device can only be put back and closed.
    if (Hung() && !(group == DG_CONTROL && (dat == DAT_PENDINGXFERS || (dat == DAT_USERINTERFACE && msg == MSG_DISABLEDS))))
        return Fail(TWCC_OPERATIONERROR);
    if (group == DG_CONTROL) {
        switch (dat) {
        case DAT_CAPABILITY: return Capability(msg, static_cast<TW_CAPABILITY*>(data));
        case DAT_USERINTERFACE:
            if (msg == MSG_ENABLEDS)
                return Enable(static_cast<TW_USERINTERFACE*>(data));
            if (msg == MSG_DISABLEDS)
                return Disable();
            break;
        case DAT_EVENT:
            if (msg == MSG_PROCESSEVENT)
                return ProcessEvent(static_cast<TW_EVENT*>(data));
            break;
        case DAT_PENDINGXFERS:
            if (msg == MSG_ENDXFER)
                return EndTransfer(static_cast<TW_PENDINGXFERS*>(data));
            if (msg == MSG_GET) {
                auto* pending = static_cast<TW_PENDINGXFERS*>(data);
                // In states 6 and 7 the one picture of the session is still pending until
                // EndTransfer.
                pending->Count = m_state >= 6 ? 1 : 0;
                pending->Reserved = 0;
                return TWRC_SUCCESS;
            }
            break;
        default: break;
        }
    } else if (group == DG_IMAGE) {
        switch (dat) {
        case DAT_IMAGELAYOUT: return Layout(msg, static_cast<TW_IMAGELAYOUT*>(data));
        case DAT_IMAGEINFO:
            if (msg == MSG_GET)
                return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
            break;
        case DAT_IMAGENATIVEXFER:
            if (msg == MSG_GET)
                return NativeTransfer(static_cast<TW_HANDLE*>(data));
            break;
        default: break;
        }
    }
    return Fail(TWCC_BADPROTOCOL);
}

// ---- capabilities -------------------------------------------------------

TW_UINT16 SaneSource::Capability(TW_UINT16 msg, TW_CAPABILITY* cap)
{
    switch (msg) {
    case MSG_SET: return SetCapability(cap);
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT: return GetCapability(msg, cap);
    default: return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 SaneSource::SetCapability(TW_CAPABILITY* cap)
{
    // Settings are fixed once the source is enabled, so a running scan and its reported size
    // cannot drift apart.
    if (m_state != 4)
        return Fail(TWCC_SEQERROR);
    // The block's size is checked before the copy below reads a whole TW_ONEVALUE from it.
    if (cap->ConType != TWON_ONEVALUE || GlobalSize(cap->hContainer) < sizeof(TW_ONEVALUE))
        return Fail(TWCC_BADVALUE);
    TW_ONEVALUE one;
    std::memcpy(&one, GlobalLock(cap->hContainer), sizeof one);
    GlobalUnlock(cap->hContainer);

    switch (cap->Cap) {
    case CAP_XFERCOUNT: {
        if (one.ItemType != TWTY_INT16)
            return Fail(TWCC_BADVALUE);
        // The count is a signed 16-bit number in the low half of the item, so 0xFFFF is -1, any
        // number of pictures. That and counts above one are accepted with TWRC_CHECKSTATUS; zero
        // and anything below -1 are refused.
        const auto count = static_cast<TW_INT16>(one.Item & 0xFFFF);
        if (count == 0 || count < -1)
            return Fail(TWCC_BADVALUE);
        // One picture per session: any other count is taken as one.
        m_transferCount = 1;
        return count == 1 ? TWRC_SUCCESS : TWRC_CHECKSTATUS;
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
    case ICAP_XSCALING:
    case ICAP_YSCALING: {
        if (one.ItemType != TWTY_FIX32)
            return Fail(TWCC_BADVALUE);
        const double wanted = FromFix(ItemFix(one.Item));
        if (!(wanted > 0))
            return Fail(TWCC_BADVALUE);
        const bool resolution = cap->Cap == ICAP_XRESOLUTION || cap->Cap == ICAP_YRESOLUTION;
        const double lo = resolution ? kMinResolution : kMinScaling;
        const double hi = resolution ? kMaxResolution : kMaxScaling;
        // Values out of range are pulled in, not refused: a scaling of 3.0 is stored as 2.0, and
        // TWRC_CHECKSTATUS tells the program to read it back.
        const double value = std::clamp(wanted, lo, hi);
        switch (cap->Cap) {
        // One flag serves both axes, so setting either resolution makes both stored values count
        // in the scan.
        case ICAP_XRESOLUTION: m_xResolution = value; m_resolutionSet = true; break;
        case ICAP_YRESOLUTION: m_yResolution = value; m_resolutionSet = true; break;
        case ICAP_XSCALING: m_xScaling = value; break;
        default: m_yScaling = value; break;
        }
        return value == wanted ? TWRC_SUCCESS : TWRC_CHECKSTATUS;
    }
    default: return Fail(TWCC_BADCAP);
    }
}

TW_UINT16 SaneSource::GetCapability(TW_UINT16 msg, TW_CAPABILITY* cap)
{
    HGLOBAL container = nullptr;
    TW_UINT16 type = TWON_ONEVALUE;
    switch (cap->Cap) {
    case CAP_XFERCOUNT:
        // The cast through 16 bits keeps a negative count from spreading its sign into the upper
        // half of the item.
        container = Container(TW_ONEVALUE { TWTY_INT16, static_cast<TW_UINT32>(static_cast<TW_UINT16>(m_transferCount)) });
        break;
    case ICAP_XSCALING:
    case ICAP_YSCALING: {
        const double current = cap->Cap == ICAP_XSCALING ? m_xScaling : m_yScaling;
        if (msg == MSG_GET) {
            type = TWON_RANGE;
            // The items after the type are minimum, maximum, step, default and current value.
            container = Container(TW_RANGE { TWTY_FIX32, FixItem(ToFix(kMinScaling)), FixItem(ToFix(kMaxScaling)),
                                             FixItem(ToFix(0.01)), FixItem(ToFix(1.0)), FixItem(ToFix(current)) });
        } else {
            container = Container(TW_ONEVALUE { TWTY_FIX32, FixItem(ToFix(msg == MSG_GETDEFAULT ? 1.0 : current)) });
        }
        break;
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        double current = cap->Cap == ICAP_XRESOLUTION ? m_xResolution : m_yResolution;
        const int index = FindOption(m_handle, SANE_NAME_SCAN_RESOLUTION);
        // Until the program sets a resolution, the device's own setting is reported; if it cannot
        // be read, the stored value stays.
        if (!m_resolutionSet && index >= 0)
            GetNumber(m_handle, index, &current);
        if (msg == MSG_GET) {
            double lo = kMinResolution, hi = kMaxResolution;
            // When the option has no bounds, lo and hi keep the limits set above.
            if (index >= 0)
                NumberBounds(sane_get_option_descriptor(m_handle, index), &lo, &hi);
            type = TWON_RANGE;
            // Only the overlap of both ranges is offered: a device of 50 to 4800 dpi appears as 50
            // to 2400.
            container = Container(TW_RANGE { TWTY_FIX32, FixItem(ToFix(std::max(lo, kMinResolution))),
                                             FixItem(ToFix(std::min(hi, kMaxResolution))), FixItem(ToFix(1.0)),
                                             FixItem(ToFix(72.0)), FixItem(ToFix(current)) });
        } else {
            container = Container(TW_ONEVALUE { TWTY_FIX32, FixItem(ToFix(current)) });
        }
        break;
    }
    default: return Fail(TWCC_BADCAP);
    }
    // Checked before `cap` is touched, so a failed query hands out no handle.
    if (!container)
        return Fail(TWCC_LOWMEMORY);
    cap->ConType = type;
    cap->hContainer = container;
    return TWRC_SUCCESS;
}

// ---- layout -------------------------------------------------------------

TW_UINT16 SaneSource::Layout(TW_UINT16 msg, TW_IMAGELAYOUT* layout)
{
    // Reports the stored frame in inches, which is the one asked for even where the device
    // adjusted it.
    if (msg == MSG_GET || msg == MSG_GETCURRENT) {
        *layout = TW_IMAGELAYOUT {};
        layout->Frame = TW_FRAME { ToFix(m_frame[0]), ToFix(m_frame[1]), ToFix(m_frame[2]), ToFix(m_frame[3]) };
        layout->DocumentNumber = layout->PageNumber = layout->FrameNumber = 1;
        return TWRC_SUCCESS;
    }
    if (msg != MSG_SET)
        return Fail(TWCC_BADPROTOCOL);
    if (m_state != 4)
        return Fail(TWCC_SEQERROR);
    const double frame[4] = { FromFix(layout->Frame.Left), FromFix(layout->Frame.Top), FromFix(layout->Frame.Right),
                              FromFix(layout->Frame.Bottom) };
    // The frame must start at or right of and below the origin and enclose some area; AreaInches
    // and the sizes derived from it need a positive width and height.
    if (frame[0] < 0 || frame[1] < 0 || frame[2] <= frame[0] || frame[3] <= frame[1])
        return Fail(TWCC_BADVALUE);
    // Stored even if the device adjusts it below, because ApplyNegotiation sets it again once the
    // scan resolution is known.
    std::copy(frame, frame + 4, m_frame);
    m_layoutSet = true;

    // Tried on the device now, so that an area it cannot give is reported.
    double dpi = 72.0;
    if (const int r = FindOption(m_handle, SANE_NAME_SCAN_RESOLUTION); r >= 0)
        GetNumber(m_handle, r, &dpi);
    bool adjusted = false;
    const char* names[4] = { SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y };
    for (int i = 0; i < 4; ++i) {
        const int index = FindOption(m_handle, names[i]);
        if (index < 0) {
            // A missing edge option is reported as an adjustment, and the remaining edges are
            // still tried.
            adjusted = true;
            continue;
        }
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, index);
        // Frames are in inches, device options in pixels or millimetres: 8.5 inches is 2550 pixels
        // at 300 dpi, or 215.9 mm.
        const double value = d->unit == SANE_UNIT_PIXEL ? frame[i] * dpi : frame[i] * 25.4;
        SANE_Int info = 0;
        if (SetNumber(m_handle, index, value, &info) != SANE_STATUS_GOOD || Adjusted(m_handle, index, value, info))
            adjusted = true;
    }
    return adjusted ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
}

// ---- enabling and the source's messages ---------------------------------

TW_UINT16 SaneSource::Enable(TW_USERINTERFACE* ui)
{
    if (m_state != 4)
        return Fail(TWCC_SEQERROR);
    m_parent = ui->hParent;
    // Session and state are set before anything is posted, as ProcessEvent accepts a message only
    // with this number and in state 5.
    m_session = NextSession();
    m_state = 5;
    if (ui->ShowUI) {
        m_dialog = std::make_unique<SourceOptionsDialog>(this, static_cast<QWidget*>(m_parent), m_identity);
        m_dialog->Show();
    } else {
        // Without a dialog no user starts the scan, so the source reports itself ready at once;
        // with one, this message comes from UserScan.
        Post(MSG_XFERREADY);
    }
    return TWRC_SUCCESS;
}

// Works from every enabled state, so a program can give up in the middle of a transfer. The scan
// is cancelled before the dialog closes and the state returns to 4.
TW_UINT16 SaneSource::Disable()
{
    if (m_state < 5)
        return Fail(TWCC_SEQERROR);
    CancelScan();
    CloseDialog();
    m_state = 4;
    return TWRC_SUCCESS;
}

void SaneSource::Post(TW_UINT16 message)
{
    // The message code travels in wParam and the session in lParam, where ProcessEvent looks for
    // them.
    PostTwainSourceMessage(TW_WINDOWMESSAGE { m_parent, WM_TWAIN_SOURCE, message, m_session });
}

// Only announces the scan. The state moves to 6 when the program hands the message back through
// ProcessEvent, and the dialog stays busy until EndTransfer.
void SaneSource::UserScan()
{
    if (m_state != 5)
        return;
    if (m_dialog)
        m_dialog->SetBusy(true);
    Post(MSG_XFERREADY);
}

void SaneSource::UserCancel()
{
    // Asks the program to close the source; the state changes only when it answers with Disable.
    if (m_state == 5)
        Post(MSG_CLOSEDSREQ);
}

void SaneSource::CloseDialog()
{
    m_dialog.reset();
}

TW_UINT16 SaneSource::ProcessEvent(TW_EVENT* event)
{
    const auto* message = static_cast<const TW_WINDOWMESSAGE*>(event->pEvent);
    event->TWMessage = MSG_NULL;
    // Anything else belongs to the program: other windows' messages, those of an earlier session,
    // and repeats that arrive after the state has left 5.
    if (!message || message->message != WM_TWAIN_SOURCE || message->lParam != m_session || m_state != 5)
        return TWRC_NOTDSEVENT;
    event->TWMessage = static_cast<TW_UINT16>(message->wParam);
    if (event->TWMessage == MSG_XFERREADY)
        m_state = 6;
    return TWRC_DSEVENT;
}

// ---- the scan -----------------------------------------------------------

void SaneSource::CancelScan()
{
    // Does nothing when no scan runs, so the destructor, Disable, EndTransfer and error paths can
    // all call it without asking first.
    if (m_scanning)
        DeviceCancel();
    m_scanning = false;
}

SANE_Status SaneSource::DeviceStart()
{
    std::shared_ptr<DeviceCalls> calls = m_calls;
    const bool done = m_device.Run([calls] {
        // The list must be taken on this thread and right before the start, so that the threads
        // appearing in between are the backend's readers.
        const ReaderWatch::Tasks before = ReaderWatch::Named();
        calls->status = sane_start(calls->handle);
        calls->readers.Started(before);
        if (calls->status == SANE_STATUS_GOOD)
            calls->status = sane_get_parameters(calls->handle, &calls->parameters);
    }, kCallWait);
    // The shared results are not looked at after an overrun, since the call may still be changing
    // them.
    if (!done)
        return SANE_STATUS_IO_ERROR;
    m_parameters = calls->parameters;
    return calls->status;
}

SANE_Status SaneSource::DeviceRead(SANE_Byte* data, SANE_Int capacity, SANE_Int* length)
{
    std::shared_ptr<DeviceCalls> calls = m_calls;
    // A read never asks for more than the shared buffer holds, whatever the caller has room for.
    capacity = std::min(capacity, static_cast<SANE_Int>(calls->buffer.size()));
    const bool done = m_device.Run([calls, capacity] {
        // The read that completes the frame makes the backend end its reader.
        calls->readers.WaitQuiet(ReaderWatch::Next::Read, kReaderWait);
        calls->length = 0;
        calls->status = sane_read(calls->handle, calls->buffer.data(), capacity, &calls->length);
    }, kCallWait);
    *length = 0;
    if (!done)
        return SANE_STATUS_IO_ERROR;
    // Data is copied to the caller here and not by the device thread, so a read that returns late
    // cannot write into memory the caller has released.
    if (calls->status == SANE_STATUS_GOOD) {
        // A length outside the request is treated as a device error before it can size the copy.
        if (calls->length < 0 || calls->length > capacity)
            return SANE_STATUS_IO_ERROR;
        std::memcpy(data, calls->buffer.data(), static_cast<std::size_t>(calls->length));
        *length = calls->length;
    }
    return calls->status;
}

void SaneSource::DeviceCancel()
{
    std::shared_ptr<DeviceCalls> calls = m_calls;
    const bool done = m_device.Run([calls] {
        calls->readers.WaitQuiet(ReaderWatch::Next::Cancel, kReaderWait);
        sane_cancel(calls->handle);
    }, kCancelWait);
    if (!done)
        CloseDialog();  // its options are the hung device's
}

// Sends the negotiated settings to the device and leaves the resolution it really took in
// m_scanDpi, which the size calculations divide by. StartScan calls it before the device starts,
// as options cannot be changed freely during a scan.
void SaneSource::ApplyNegotiation()
{
    m_scanDpi = 0;
    const int r = FindOption(m_handle, SANE_NAME_SCAN_RESOLUTION);
    double current = 72.0;
    if (r >= 0)
        GetNumber(m_handle, r, &current);
    // With nothing negotiated, the device keeps its own resolution and the picture is passed on at
    // its own size.
    const bool resample = m_resolutionSet || m_xScaling != 1.0 || m_yScaling != 1.0;
    if (resample && r >= 0) {
        // Scaling is expressed as resolution: 200 dpi at a scaling of 1.5 needs 300 pixels per
        // inch.
        const double wantX = (m_resolutionSet ? m_xResolution : current) * m_xScaling;
        const double wantY = (m_resolutionSet ? m_yResolution : current) * m_yScaling;
        // One device resolution serves both axes, so the larger wish counts, rounded up. The
        // picture is then normally reduced to size and enlarged only when the device cannot go
        // that high.
        const double dpi = ValueAtOrAbove(sane_get_option_descriptor(m_handle, r), std::max(wantX, wantY));
        SANE_Int info = 0;
        SetNumber(m_handle, r, dpi, &info);
        // Read back because the device may have settled on another value than the one sent.
        GetNumber(m_handle, r, &current);
    }
    // Keeps the divisor positive for the code that follows.
    m_scanDpi = current > 0 ? current : 72.0;
    // Comes after the resolution, because edges given in pixels depend on it.
    if (m_layoutSet) {
        const char* names[4] = { SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y };
        for (int i = 0; i < 4; ++i) {
            const int index = FindOption(m_handle, names[i]);
            if (index < 0)
                continue;
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, index);
            SANE_Int info = 0;
            SetNumber(m_handle, index, d->unit == SANE_UNIT_PIXEL ? m_frame[i] * m_scanDpi : m_frame[i] * 25.4, &info);
        }
    }
}

// Reads the scan area back from the device in inches. It needs m_scanDpi for edges in pixels, so
// ApplyNegotiation must have run; a missing edge or another unit makes it fail.
bool SaneSource::AreaInches(double* width, double* height) const
{
    const char* names[4] = { SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y };
    double inches[4];
    for (int i = 0; i < 4; ++i) {
        const int index = FindOption(m_handle, names[i]);
        double value = 0;
        if (index < 0 || !GetNumber(m_handle, index, &value))
            return false;
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, index);
        if (d->unit == SANE_UNIT_MM)
            inches[i] = value / 25.4;
        else if (d->unit == SANE_UNIT_PIXEL)
            inches[i] = value / m_scanDpi;
        else
            return false;
    }
    *width = inches[2] - inches[0];
    *height = inches[3] - inches[1];
    return *width > 0 && *height > 0;
}

// The common end of a failed scan: the device is cancelled first, then the status is translated. A
// cancelled scan returns TWRC_CANCEL and sets no condition, as it is no error.
TW_UINT16 SaneSource::StatusFailure(SANE_Status status)
{
    CancelScan();
    if (status == SANE_STATUS_CANCELLED)
        return TWRC_CANCEL;
    return Fail(status == SANE_STATUS_NO_MEM ? TWCC_LOWMEMORY : TWCC_OPERATIONERROR);
}

TW_UINT16 SaneSource::StartScan()
{
    // ImageInfo and NativeTransfer both come through here; whichever is first starts the device,
    // and the other uses the same scan and sizes.
    if (m_scanning)
        return TWRC_SUCCESS;
    ApplyNegotiation();
    // Options cannot be read while the device scans.
    if (!AreaInches(&m_areaWidth, &m_areaHeight))
        m_areaWidth = m_areaHeight = 0;
    // Set before the start, so that StatusFailure also cancels a start that failed halfway.
    m_scanning = true;
    const SANE_Status status = DeviceStart();
    if (status != SANE_STATUS_GOOD)
        return StatusFailure(status);
    // Zero means that the device's own size is used, or that the height is not known yet.
    m_targetWidth = m_targetHeight = 0;
    const bool resample = m_resolutionSet || m_xScaling != 1.0 || m_yScaling != 1.0;
    if (resample) {
        const double wantX = (m_resolutionSet ? m_xResolution : m_scanDpi) * m_xScaling;
        const double wantY = (m_resolutionSet ? m_yResolution : m_scanDpi) * m_yScaling;
        // The device counts whole pixels of its own area; the picture is sized
        // from that area when the device's pixels agree with it.
        double width = m_parameters.pixels_per_line / m_scanDpi;
        double height = m_parameters.lines / m_scanDpi;
        // Within two pixels the exact area wins over the pixel count. With 8.5 inches at 300 dpi
        // and 2552 pixels delivered, a wish for 200 dpi gives 1700 columns; the pixel count would
        // give 1701.
        if (m_areaWidth > 0 && std::fabs(m_areaWidth * m_scanDpi - m_parameters.pixels_per_line) <= 2)
            width = m_areaWidth;
        if (m_areaHeight > 0 && std::fabs(m_areaHeight * m_scanDpi - m_parameters.lines) <= 2)
            height = m_areaHeight;
        m_targetWidth = std::max(1, static_cast<int>(std::lround(width * wantX)));
        // A device that does not know its length leaves the target height at zero, and
        // NativeTransfer works it out from the rows that came.
        if (m_parameters.lines > 0)
            m_targetHeight = std::max(1, static_cast<int>(std::lround(height * wantY)));
    }
    return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::ImageInfo(TW_IMAGEINFO* info)
{
    if (m_state != 6 && m_state != 7)
        return Fail(TWCC_SEQERROR);
    const TW_UINT16 rc = StartScan();
    if (rc != TWRC_SUCCESS)
        return rc;
    const bool resample = m_resolutionSet || m_xScaling != 1.0 || m_yScaling != 1.0;
    // The reported resolution includes the scaling, so it matches the pixels of the delivered
    // picture.
    const double dpiX = resample ? (m_resolutionSet ? m_xResolution : m_scanDpi) * m_xScaling : m_scanDpi;
    const double dpiY = resample ? (m_resolutionSet ? m_yResolution : m_scanDpi) * m_yScaling : m_scanDpi;
    *info = TW_IMAGEINFO {};
    info->XResolution = ToFix(dpiX);
    info->YResolution = ToFix(dpiY);
    info->ImageWidth = m_targetWidth > 0 ? m_targetWidth : m_parameters.pixels_per_line;
    // An unknown length is passed on as -1.
    info->ImageLength = m_parameters.lines < 0 ? -1 : (m_targetHeight > 0 ? m_targetHeight : m_parameters.lines);
    // Anything but grey is described as RGB, because separate colour frames are merged before
    // delivery. Depth is 8 bits even for a 16-bit device, since GatherFrames keeps only the high
    // byte.
    const bool grey = m_parameters.format == SANE_FRAME_GRAY;
    const bool lineArt = grey && m_parameters.depth == 1;
    info->SamplesPerPixel = grey ? 1 : 3;
    for (int i = 0; i < info->SamplesPerPixel; ++i)
        info->BitsPerSample[i] = lineArt ? 1 : 8;
    info->BitsPerPixel = lineArt ? 1 : (grey ? 8 : 24);
    info->Planar = 0;
    info->PixelType = lineArt ? TWPT_BW : (grey ? TWPT_GRAY : TWPT_RGB);
    info->Compression = 0;
    return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::NativeTransfer(TW_HANDLE* picture)
{
    // Allowed once per ready message: success moves to state 7, while a failure leaves state 6,
    // from which EndTransfer still works.
    if (m_state != 6)
        return Fail(TWCC_SEQERROR);
    *picture = nullptr;
    TW_UINT16 rc = StartScan();
    if (rc != TWRC_SUCCESS)
        return rc;

    std::vector<ScanFrame> frames;
    std::size_t total = 0;
    std::vector<SANE_Byte> buffer(kReadChunk);
    for (;;) {
        ScanFrame frame;
        // DeviceStart renews m_parameters for each frame, so every frame keeps the layout it was
        // read with.
        frame.parameters = m_parameters;
        if (m_parameters.lines > 0 && m_parameters.bytes_per_line > 0) {
            const std::size_t expected =
                static_cast<std::size_t>(m_parameters.lines) * static_cast<std::size_t>(m_parameters.bytes_per_line);
            // Checked before reserving, so a device's claim alone cannot cause a huge allocation.
            if (expected > kMaxScanBytes)
                return StatusFailure(SANE_STATUS_NO_MEM);
            frame.data.reserve(expected);
        }
        for (;;) {
            SANE_Int length = 0;
            const SANE_Status status = DeviceRead(buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD)
                return StatusFailure(status);
            if (length < 0 || static_cast<std::size_t>(length) > buffer.size())
                return StatusFailure(SANE_STATUS_IO_ERROR);
            // Counted over all frames, and also needed when the length is unknown or the device
            // sends more than it announced.
            total += static_cast<std::size_t>(length);
            if (total > kMaxScanBytes)
                return StatusFailure(SANE_STATUS_NO_MEM);
            frame.data.insert(frame.data.end(), buffer.begin(), buffer.begin() + length);
        }
        // The device marks its last frame; the third one ends the loop in any case, as a picture
        // has at most three colours.
        const bool last = m_parameters.last_frame != 0 || frames.size() >= 2;
        frames.push_back(std::move(frame));
        if (last)
            break;
        // Each further frame needs its own start, which also finds the new frame's reader threads.
        const SANE_Status status = DeviceStart();
        if (status != SANE_STATUS_GOOD)
            return StatusFailure(status);
    }

    Raster raster;
    std::string problem;
    if (!GatherFrames(frames, &raster, &problem))
        return StatusFailure(SANE_STATUS_IO_ERROR);
    // Frees the raw data before the resampled and packed copies are made, which lowers the peak
    // memory use.
    frames.clear();
    int width = m_targetWidth > 0 ? m_targetWidth : raster.width;
    int height = m_targetHeight;
    const bool resample = m_resolutionSet || m_xScaling != 1.0 || m_yScaling != 1.0;
    const double dpiX = resample ? (m_resolutionSet ? m_xResolution : m_scanDpi) * m_xScaling : m_scanDpi;
    const double dpiY = resample ? (m_resolutionSet ? m_yResolution : m_scanDpi) * m_yScaling : m_scanDpi;
    // The height now follows from the rows received: 3300 rows scanned at 300 dpi become 2200 at
    // 200 dpi.
    if (height <= 0)
        height = resample ? std::max(1, static_cast<int>(std::lround(raster.height * dpiY / m_scanDpi))) : raster.height;
    HGLOBAL handle = PackRaster(Resample(raster, width, height), dpiX, dpiY);
    if (!handle)
        return StatusFailure(SANE_STATUS_NO_MEM);
    *picture = handle;
    // The scan still counts as running, so ImageInfo can answer from it until EndTransfer cancels
    // it.
    m_state = 7;
    return TWRC_XFERDONE;
}

TW_UINT16 SaneSource::EndTransfer(TW_PENDINGXFERS* pending)
{
    if (m_state != 6 && m_state != 7)
        return Fail(TWCC_SEQERROR);
    // SANE wants a cancel after a completed scan as well, before options are set or another scan
    // is started.
    CancelScan();
    pending->Count = 0;
    pending->Reserved = 0;
    // Back to enabled, not closed: with the dialog open the user can scan again, and UserScan
    // accepts only this state.
    m_state = 5;
    if (m_dialog)
        m_dialog->SetBusy(false);
    return TWRC_SUCCESS;
}

}  // namespace twain_manager
