// Negotiation with an open source, the event loop and the native transfer,
// the complete acquisitions and the diagnostics. Containers handed to the
// source are freed whatever it answers; only a genuine range container is
// read back.
#include <QString>
#include <cstdio>
#include <cstring>

#include "acquire/TwainConnection.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/Text.h"
#include "platform/twain/TwainModule.h"

// Does not look at the enabled flag; that negotiation comes before enabling is kept by the order
// of steps in AcquireWith.
bool CTwainConnection::ReadyForNegotiation() const
{
    return m_module && m_managerOpen && m_sourceOpen;
}

bool CTwainConnection::ReadyForTransfer() const
{
    return m_module && m_managerOpen && m_sourceOpen && m_sourceEnabled;
}

// Scales to 65536ths and rounds, then splits into whole part and fraction: 1.5 gives 98304, that
// is Whole 1 and Frac 32768. The whole part has 16 signed bits, so the value must lie within that
// range.
TW_FIX32 CTwainConnection::ToFix32(float value)
{
    const auto n = static_cast<TW_INT32>(value * 65536.0f + 0.5f);
    return TW_FIX32 { static_cast<TW_INT16>(n >> 16), static_cast<TW_UINT16>(n & 0xFFFF) };
}

// Reads the item's bytes as a fixed-point number, the reverse of Fix32ToItem: Whole 2 and Frac
// 16384 give 2.25.
float CTwainConnection::FromFix32(TW_UINT32 item)
{
    TW_FIX32 fix;
    std::memcpy(&fix, &item, sizeof fix);
    return static_cast<float>(fix.Whole) + static_cast<float>(fix.Frac) / 65536.0f;
}

// Copies the bytes as they lie in memory instead of computing a number, so the item is not the
// value in 65536ths.
TW_UINT32 CTwainConnection::Fix32ToItem(TW_FIX32 value)
{
    TW_UINT32 item;
    std::memcpy(&item, &value, sizeof item);
    return item;
}

// Judges m_lastReturn, so no other call to the manager or source may come between the negotiation
// and this. Only TWRC_FAILURE throws; any other code but success is a warning and still TRUE.
BOOL CTwainConnection::NegotiationResult(const char* failureText, const char* partialText)
{
    if (m_lastReturn == TWRC_SUCCESS)
        return TRUE;
    if (m_lastReturn == TWRC_FAILURE) {
        FetchConditionCode(&m_source);
        Report(1, failureText);
    }
    // The source took a value of its own instead.
    Report(2, partialText);
    return TRUE;
}

BOOL CTwainConnection::SetOneValue(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32 item, const char* failureText,
                                   const char* partialText)
{
    ClearStatus();
    if (!ReadyForNegotiation())
        Report(1, "ソースと折衝する準備が出来ていません.");
    TW_CAPABILITY cap { capability, TWON_ONEVALUE, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TW_ONEVALUE)) };
    if (auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(cap.hContainer))) {
        one->ItemType = itemType;
        one->Item = item;
        GlobalUnlock(cap.hContainer);
    }
    // The block is unlocked by now, so the source can lock it itself.
    CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    // Freed before the result is judged, because that may throw.
    GlobalFree(cap.hContainer);
    return NegotiationResult(failureText, partialText);
}

// The cast through 16 unsigned bits keeps the upper half of the item zero: -1 is sent as
// 0x0000FFFF.
BOOL CTwainConnection::SetTransferCount(TW_INT16 count)
{
    return SetOneValue(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(count), "XFERCOUNTの折衝は失敗しました.",
                       "XFERCOUNTの折衝は一部失敗した可能性があります.");
}

// The item goes out as raw bits, so a fixed-point value must first pass through Fix32ToItem.
BOOL CTwainConnection::SetCapability(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32 item)
{
    return SetOneValue(capability, itemType, item, "CAPABILITYの折衝は失敗しました.",
                       "CAPABILITYの折衝は一部失敗した可能性があります.");
}

// The outputs are written only when a range came back. Any other container leaves them untouched
// and can still return TRUE, so the caller must preset them. The limits are raw items; fixed-point
// ones need FromFix32.
BOOL CTwainConnection::GetCapabilityRange(TW_UINT16 capability, TW_UINT32* minimum, TW_UINT32* maximum)
{
    ClearStatus();
    if (!ReadyForNegotiation())
        Report(1, "ソースと折衝する準備が出来ていません.");
    // The container type is only a request: the source allocates the container and enters the type
    // it really used, which is why it is tested after the call.
    TW_CAPABILITY cap { capability, TWON_RANGE, nullptr };
    CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
    if (cap.hContainer) {
        // Only a range is read as one: any other container is smaller or means something else.
        if (m_lastReturn != TWRC_FAILURE && cap.ConType == TWON_RANGE && GlobalSize(cap.hContainer) >= sizeof(TW_RANGE)) {
            TW_RANGE range;
            std::memcpy(&range, GlobalLock(cap.hContainer), sizeof range);
            GlobalUnlock(cap.hContainer);
            *minimum = range.MinValue;
            *maximum = range.MaxValue;
        }
        // For a get, the receiver frees the source's container, again ahead of a possible throw.
        GlobalFree(cap.hContainer);
    }
    return NegotiationResult("CAPABILITYの折衝は失敗しました.", "CAPABILITYの折衝は一部失敗した可能性があります.");
}

// The edges are in the unit the source currently uses; no unit is sent along.
BOOL CTwainConnection::SetImageLayout(float left, float top, float right, float bottom)
{
    ClearStatus();
    if (!ReadyForNegotiation())
        Report(1, "ソースと折衝する準備が出来ていません.");
    TW_IMAGELAYOUT layout {};
    layout.Frame = TW_FRAME { ToFix32(left), ToFix32(top), ToFix32(right), ToFix32(bottom) };
    CallSource(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
    // A source that had to fit the area to its bed answers "check status":
    // the scan goes on with the area it gives, as for any other value.
    return NegotiationResult("レイアウトの折衝は失敗しました.", "レイアウトの折衝は一部失敗した可能性があります.");
}

// Offers every message to the source first, since an enabled source announces a finished scan
// through the program's own loop. TRUE means a picture was fetched, FALSE a cancel, a stop or the
// program's end.
BOOL CTwainConnection::RunEventLoop()
{
    ClearStatus();
    if (!ReadyForTransfer())
        Report(1, "画像取り込みをする準備が出来ていません.");
    for (;;) {
        TW_WINDOWMESSAGE message {};
        if (!TwainGetMessage(&message))
            return FALSE;  // the program is ending; its loops all end with it
        // Tested after the wait, because a handler dispatched in an earlier round may have called
        // CloseAll; the entry point would then be null.
        if (m_stop || !m_entry)
            return FALSE;
        TW_EVENT event { &message, MSG_NULL };
        CallSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        if (event.TWMessage == MSG_XFERREADY)
            return TransferNative();
        // The user closed the source's window. The report does not throw, and the source stays
        // enabled until the caller closes it.
        if (event.TWMessage == MSG_CLOSEDSREQ) {
            Report(3, "キャンセルされました.");
            return FALSE;
        }
        // A message the source has consumed must not reach the program's windows a second time.
        if (m_lastReturn != TWRC_DSEVENT)
            TwainDispatchMessage(&message);
    }
}

BOOL CTwainConnection::TransferNative()
{
    ClearStatus();
    if (!ReadyForTransfer())
        Report(1, "画像取り込みをする準備が出来ていません.");
    // The information is asked for before the transfer, while the picture is still waiting, and
    // gives the width and height kept here.
    if (CallSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &m_imageInfo) != TWRC_SUCCESS) {
        FetchConditionCode(&m_source);
        Report(1, "画像情報を獲得出来ません.");
    }
    m_imageWidth = m_imageInfo.ImageWidth;
    m_imageHeight = m_imageInfo.ImageLength;
    // A picture of an earlier transfer that nobody took is not kept twice.
    FreeNativeImage();
    TW_HANDLE picture = nullptr;
    const TW_UINT16 rc = CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &picture);
    // A finished native transfer answers TWRC_XFERDONE, not TWRC_SUCCESS. From here on the handle
    // belongs to this object until it is taken or freed.
    if (rc == TWRC_XFERDONE) {
        m_nativeImage = picture;
        return TRUE;
    }
    // A handle delivered without a finished transfer is freed before the reports below, one of
    // which throws.
    if (picture)
        GlobalFree(picture);
    if (rc == TWRC_CANCEL) {
        Report(3, "キャンセルされました.");
        return FALSE;
    }
    FetchConditionCode(&m_source);
    Report(1, m_lastCondition == TWCC_LOWMEMORY ? "画像を獲得するメモリが足りません." : "画像データを獲得出来ません.");
    return FALSE;
}

// Tells the source that the picture has been received. The number still waiting is stored even
// when the call fails.
BOOL CTwainConnection::EndTransfer()
{
    ClearStatus();
    if (!ReadyForTransfer())
        Report(1, "ソースと折衝する準備が出来ていません.");
    TW_PENDINGXFERS pending {};
    const TW_UINT16 rc = CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    m_pending = pending.Count;
    if (rc != TWRC_SUCCESS) {
        FetchConditionCode(&m_source);
        Report(1, "XFERCOUNTの折衝は失敗しました.");
    }
    return TRUE;
}

// A throw from any step leaves the connection half open for the caller to close. TRUE does not
// prove that a picture came, as a cancel also ends in CloseAll; the caller has to look at the
// native picture.
BOOL CTwainConnection::AcquireWith(TW_BOOL showUi, const char* productName, const float* frame)
{
    if (!m_module)
        Open();
    // Without a product name the emptied identity selects the default source; with one, FindSource
    // fills it or throws.
    ClearSourceIdentity();
    if (productName)
        FindSource(productName);
    OpenSource();
    // Negotiation comes before enabling, while the source is open but not enabled.
    if (frame)
        SetImageLayout(frame[0], frame[1], frame[2], frame[3]);
    SetTransferCount(1);
    EnableSource(showUi, 1);
    // Only a fetched picture has to be acknowledged. After a cancel, CloseAll disables the source
    // directly.
    if (RunEventLoop())
        EndTransfer();
    return CloseAll();
}

BOOL CTwainConnection::Acquire(TW_BOOL showUi, const char* productName)
{
    return AcquireWith(showUi, productName, nullptr);
}

BOOL CTwainConnection::AcquireArea(float left, float top, float right, float bottom, const char* productName)
{
    const float frame[4] { left, top, right, bottom };
    return AcquireWith(0, productName, frame);
}

// Every answer but TWRC_SUCCESS throws, even "check status", so it does not suit calls whose good
// answer is another code. The condition code is fetched only for TWRC_FAILURE.
BOOL CTwainConnection::SourceTriplet(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    ClearStatus();
    if (!ReadyForNegotiation())
        Report(1, "ソースと折衝する準備が出来ていません.");
    if (CallSource(group, dat, msg, data) != TWRC_SUCCESS) {
        FetchConditionCode(&m_source);
        Report(1, "ソースとの折衝は失敗しました.");
    }
    return TRUE;
}

// Needs just the open manager, so it also works before a source is opened.
BOOL CTwainConnection::ManagerTriplet(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    ClearStatus();
    if (!m_module || !m_managerOpen)
        Report(1, "ソースマネージャーと折衝する準備が出来ていません.");
    if (CallManager(group, dat, msg, data) != TWRC_SUCCESS) {
        FetchConditionCode(nullptr);
        Report(1, "ソースマネージャーとの折衝は失敗しました.");
    }
    return TRUE;
}

// Shown at any message level. The precision of 33 stops each text inside its 34-byte field.
void CTwainConnection::ShowSourceIdentity()
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "ID               = %d\nVersion.MajorNum = %d\nVersion.MinorNum = %d\nVersion.Language = %d\n"
                  "Version.Country  = %d\nProtocolMajor    = %d\nProtocolMinor    = %d\nSupportedGroups  = %d\n"
                  "Version.Info     = %.33s\nManufacturer     = %.33s\nProductFamily    = %.33s\n"
                  "ProductName      = %.33s\n",
                  static_cast<int>(m_source.Id), m_source.Version.MajorNum, m_source.Version.MinorNum,
                  m_source.Version.Language, m_source.Version.Country, m_source.ProtocolMajor, m_source.ProtocolMinor,
                  static_cast<int>(m_source.SupportedGroups), m_source.Version.Info, m_source.Manufacturer,
                  m_source.ProductFamily, m_source.ProductName);
    MessageBoxA(m_owner, text, "DsIdentity", MB_OK | MB_ICONEXCLAMATION);
}

// Calls the manager directly, as ManagerTriplet would throw at the end of the list. The walk
// overwrites m_source, so no source should be open, and the connection is closed afterwards even
// if it was open before.
BOOL CTwainConnection::ListSources()
{
    Open();
    int shown = 0;
    for (TW_UINT16 rc = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &m_source); rc == TWRC_SUCCESS;
         rc = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &m_source)) {
        ShowSourceIdentity();
        ++shown;
    }
    if (shown == 0)
        MessageBoxA(m_owner, EncodeAnsiText(QString::fromUtf8("ソースは１つも存在しません.")), "DsAllIdentity",
                    MB_OK | MB_ICONEXCLAMATION);
    ClearSourceIdentity();
    return CloseAll();
}
