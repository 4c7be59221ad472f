// The program's side of the scanner protocol: it loads the source manager
// module, opens the manager and a source, negotiates, enables the source, runs
// the event loop until the picture is ready and fetches it as a native
// picture, then closes everything again. The protocol states are kept as flags
// and every step checks them first. Failures are reported by severity; a
// severity-1 report throws the integer -1, which the scanner screens catch.
#pragma once

#include <cstddef>

#include "platform/core/wintypes.h"
#include "platform/twain/GlobalMemory.h"
#include "platform/twain/Twain.h"

class CWnd;

class CTwainConnection {
public:
    CTwainConnection(int versionMajor, int versionMinor, const char* info, const char* manufacturer,
                     const char* productName, CWnd* owner);
    CTwainConnection(const TW_IDENTITY& application, CWnd* owner);
    // Closes whatever is still open; never throws. A native picture nobody took is freed.
    ~CTwainConnection();

    CTwainConnection(const CTwainConnection&) = delete;
    CTwainConnection& operator=(const CTwainConnection&) = delete;

    void Reset();
    void ClearStatus();
    void SetMessageLevel(int level) { m_messageLevel = level; }
    int GetMessageLevel() const { return m_messageLevel; }
    const TW_IDENTITY& GetSourceIdentity() const { return m_source; }
    const TW_IDENTITY& GetApplicationIdentity() const { return m_application; }
    HGLOBAL GetNativeImage() const { return m_nativeImage; }
    // The native picture of the last transfer, now the caller's; none is left here.
    HGLOBAL TakeNativeImage();

    BOOL Open();
    BOOL CloseAll();
    BOOL LoadManager();
    BOOL UnloadManager();
    BOOL OpenManager();
    BOOL CloseManager();
    BOOL OpenSource();
    BOOL CloseSource();
    BOOL EnableSource(TW_BOOL showUi, TW_BOOL modalUi);
    BOOL DisableSource();
    BOOL UserSelect(const char* productName);
    BOOL FindSource(const char* productName);
    BOOL SelectSource(const char* productName);

    // Negotiation and transfer.
    BOOL SetTransferCount(TW_INT16 count);
    BOOL SetCapability(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32 item);
    BOOL GetCapabilityRange(TW_UINT16 capability, TW_UINT32* minimum, TW_UINT32* maximum);
    BOOL SetImageLayout(float left, float top, float right, float bottom);
    BOOL RunEventLoop();
    BOOL TransferNative();
    BOOL EndTransfer();
    BOOL Acquire(TW_BOOL showUi, const char* productName);
    BOOL AcquireArea(float left, float top, float right, float bottom, const char* productName);

    static TW_FIX32 ToFix32(float value);
    static float FromFix32(TW_UINT32 item);
    static TW_UINT32 Fix32ToItem(TW_FIX32 value);

    // Diagnostics.
    BOOL SourceTriplet(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    BOOL ManagerTriplet(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    void ShowSourceIdentity();
    BOOL ListSources();

    // Shows the text when the level asks for it; severity 1 then throws -1.
    void Report(int severity, const char* text);
    void FetchConditionCode(TW_IDENTITY* destination);

    bool IsModuleLoaded() const { return m_module != nullptr; }
    bool IsManagerOpen() const { return m_managerOpen != 0; }
    bool IsSourceOpen() const { return m_sourceOpen != 0; }
    bool IsSourceEnabled() const { return m_sourceEnabled != 0; }
    bool IsStopped() const { return m_stop != 0; }
    const TW_IMAGEINFO& GetImageInfo() const { return m_imageInfo; }
    int GetImageWidth() const { return m_imageWidth; }
    int GetImageHeight() const { return m_imageHeight; }
    TW_UINT16 GetPendingTransfers() const { return m_pending; }
    TW_UINT16 GetLastReturnCode() const { return m_lastReturn; }
    TW_UINT16 GetLastConditionCode() const { return m_lastCondition; }

private:
    TW_UINT16 CallManager(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 CallSource(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    // The answer to a one-value set or a range get: true, a throw, or a warning and true.
    BOOL NegotiationResult(const char* failureText, const char* partialText);
    BOOL SetOneValue(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32 item, const char* failureText,
                     const char* partialText);
    // The complete acquisition; a frame (left, top, right, bottom) is negotiated first when given.
    BOOL AcquireWith(TW_BOOL showUi, const char* productName, const float* frame);
    bool ReadyForNegotiation() const;
    bool ReadyForTransfer() const;
    void ClearSourceIdentity();
    void FreeNativeImage();

    CWnd* m_owner;                        // parent of the manager, the source's dialogs and the boxes
    TW_IDENTITY m_application {};         // origin of every call
    TW_IDENTITY m_source {};              // Id 0 and no name: the manager's default source
    void* m_module { nullptr };           // the loaded manager module
    DSMENTRYPROC m_entry { nullptr };
    DWORD m_managerOpen { 0 };            // state 3
    DWORD m_sourceOpen { 0 };             // state 4
    DWORD m_sourceEnabled { 0 };          // state 5
    DWORD m_stop { 0 };                   // set by CloseAll; ends the event loop
    TW_IMAGEINFO m_imageInfo {};
    HGLOBAL m_nativeImage { nullptr };    // packed DIB of the last native transfer
    int m_imageWidth { 0 };
    int m_imageHeight { 0 };
    TW_UINT16 m_pending { 0 };
    int m_messageLevel { 0 };             // 0 no boxes, 1 errors, 2 and warnings, 3 all
    TW_UINT16 m_lastReturn { 0 };
    TW_UINT16 m_lastCondition { 0 };
    TW_HANDLE m_ownerHandle { nullptr };  // the owner's window as the manager gets it
};
