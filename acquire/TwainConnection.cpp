// The connection's object, identity, state steps, reports and source
// selection. Every step clears the status, checks that the state allows it
// (else a severity-1 report, which throws), treats a goal state that already
// holds as a hidden warning, makes its one call and reports by severity.
#include "acquire/TwainConnection.h"

#include <QString>
#include <cstring>

#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/Text.h"
#include "platform/twain/TwainModule.h"
#include "platform/window/Wnd.h"

namespace {

// Clears all 34 bytes first, then copies at most 32 characters, so the last two bytes stay zero
// and the text always ends: a 40-character name is cut to its first 32. A null text leaves the
// field empty.
void CopyField(char (&field)[34], const char* text)
{
    std::memset(field, 0, sizeof field);
    if (text)
        std::strncpy(field, text, sizeof field - 2);
}

}  // namespace

// Fills the identity that goes out as the origin of every call. The product name serves as family
// and name alike, and Reset comes last because it leaves the identity and the owner alone.
CTwainConnection::CTwainConnection(int versionMajor, int versionMinor, const char* info, const char* manufacturer,
                                   const char* productName, CWnd* owner)
    : m_owner(owner)
{
    m_application.Id = 0;
    m_application.Version.MajorNum = static_cast<TW_UINT16>(versionMajor);
    m_application.Version.MinorNum = static_cast<TW_UINT16>(versionMinor);
    m_application.Version.Language = 13;
    m_application.Version.Country = 81;
    CopyField(m_application.Version.Info, info);
    m_application.ProtocolMajor = 1;
    m_application.ProtocolMinor = 6;
    // Control covers the state steps and negotiation, image covers the layout, the picture
    // information and the native transfer.
    m_application.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyField(m_application.Manufacturer, manufacturer);
    CopyField(m_application.ProductFamily, productName);
    CopyField(m_application.ProductName, productName);
    Reset();
}

CTwainConnection::CTwainConnection(const TW_IDENTITY& application, CWnd* owner)
    : m_owner(owner)
    , m_application(application)
{
    Reset();
}

// CloseAll can throw the integer of a severity-1 report, hence the catch by int.
CTwainConnection::~CTwainConnection()
{
    // A step that fails here must not leave the destructor; whatever is left
    // is dropped, the module last.
    try {
        CloseAll();
    } catch (int) {
    }
    // After a complete CloseAll the module is already gone. It is still set only when a step
    // threw, and is then freed directly because UnloadManager refuses while any state flag is up.
    if (m_module) {
        TwainFreeModule(m_module);
        m_module = nullptr;
    }
    // CloseAll does not touch the picture, so this is the last chance to free one that was never
    // taken.
    FreeNativeImage();
}

// Forgets handles and flags without closing, unloading or freeing, so the connection must hold
// nothing when it is called. The message level returns to 0 as well; set it afterwards.
void CTwainConnection::Reset()
{
    m_module = nullptr;
    m_entry = nullptr;
    m_managerOpen = m_sourceOpen = m_sourceEnabled = 0;
    ClearSourceIdentity();
    m_nativeImage = nullptr;
    m_imageWidth = m_imageHeight = 0;
    m_pending = 0;
    m_messageLevel = 0;
    ClearStatus();
}

// Lowers the stop flag along with the codes. As every state step starts here, a stop raised before
// such a step would be lost.
void CTwainConnection::ClearStatus()
{
    m_lastReturn = 0;
    m_lastCondition = 0;
    m_stop = 0;
}

// Only the Id and the name are emptied; the other fields keep what the last source wrote there.
void CTwainConnection::ClearSourceIdentity()
{
    m_source.Id = 0;
    m_source.ProductName[0] = 0;
}

// Clearing the member keeps the destructor and the next transfer from freeing a handle the caller
// now owns. Returns null when there is no picture.
HGLOBAL CTwainConnection::TakeNativeImage()
{
    HGLOBAL image = m_nativeImage;
    m_nativeImage = nullptr;
    return image;
}

void CTwainConnection::FreeNativeImage()
{
    if (m_nativeImage)
        GlobalFree(m_nativeImage);
    m_nativeImage = nullptr;
}

// A null destination addresses the manager itself. The entry point is not tested here, so callers
// check the module first.
TW_UINT16 CTwainConnection::CallManager(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    m_lastReturn = m_entry(&m_application, nullptr, group, dat, msg, data);
    return m_lastReturn;
}

TW_UINT16 CTwainConnection::CallSource(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    m_lastReturn = m_entry(&m_application, &m_source, group, dat, msg, data);
    return m_lastReturn;
}

// The level decides only about the box, not about the throw: at level 0 a severity-1 report is
// silent yet still throws, at level 1 a warning is silent and returns. Code after a severity-1
// report is therefore not reached.
void CTwainConnection::Report(int severity, const char* text)
{
    if (severity <= m_messageLevel) {
        const char* caption = severity == 1 ? "TWAIN Error" : (severity == 2 ? "TWAIN Warning" : "TWAIN");
        const UINT icon = severity == 1 ? MB_ICONERROR : MB_ICONEXCLAMATION;
        MessageBoxA(m_owner, EncodeAnsiText(QString::fromUtf8(text)), caption, MB_OK | icon);
    }
    if (severity == 1)
        throw -1;
}

// Must follow the failed call directly, with the same party as destination: null for the manager,
// the source identity for the source. It calls the entry point itself so that m_lastReturn keeps
// the failed call's code; if the status query fails too, the condition becomes TWCC_BUMMER.
void CTwainConnection::FetchConditionCode(TW_IDENTITY* destination)
{
    if (m_lastReturn != TWRC_FAILURE)
        return;
    TW_STATUS status {};
    const TW_UINT16 rc = m_entry(&m_application, destination, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    m_lastCondition = rc == TWRC_SUCCESS ? status.ConditionCode : TWCC_BUMMER;
}

// Skips what is already done, so no "already open" warning arises. Failures throw, which leaves
// TRUE as the only result.
BOOL CTwainConnection::Open()
{
    if (!m_module)
        LoadManager();
    if (!m_managerOpen)
        OpenManager();
    return TRUE;
}

// Goes from the innermost state outwards, because each closing step refuses while a state inside
// it still holds. A step that throws leaves the outer ones open and the stop flag unset.
BOOL CTwainConnection::CloseAll()
{
    if (m_sourceEnabled)
        DisableSource();
    if (m_sourceOpen)
        CloseSource();
    if (m_managerOpen)
        CloseManager();
    if (m_module)
        UnloadManager();
    // Raised after the closing steps, since each of them clears it on entry.
    m_stop = 1;
    // An event loop running further out must notice the stop at once.
    TwainWakeMessageLoop();
    return TRUE;
}

BOOL CTwainConnection::LoadManager()
{
    ClearStatus();
    if (m_module) {
        Report(2, "TWAIN.DLL は既にロードされています.");
        return TRUE;
    }
    std::string path = GetTwainSystemFolder();
    if (path.empty() || path.back() != '/')
        path += '/';
    path += kDsmFileName;
    if (!TwainFileExists(path))
        Report(1, "TWAIN.DLL が存在しません.");
    void* module = TwainLoadModule(path);
    if (!module)
        Report(1, "TWAIN.DLL をロード出来ません.");
    DSMENTRYPROC entry = TwainGetEntry(module);
    if (!entry) {
        // The module is not yet in the member, so the throw below would lose it if it were not
        // freed first.
        TwainFreeModule(module);
        Report(1, "TWAIN.DLL のエントリーポイントを獲得できません.");
    }
    // Both members are set together, after every check has passed: a loaded module implies a
    // usable entry point.
    m_module = module;
    m_entry = entry;
    return TRUE;
}

// Unlike the other steps, a goal that already holds is an error here, so CloseAll tests the module
// before calling.
BOOL CTwainConnection::UnloadManager()
{
    ClearStatus();
    if (!m_module || m_managerOpen || m_sourceOpen || m_sourceEnabled)
        Report(1, "TWAIN.DLL をアンロードする準備が出来ていません.");
    TwainFreeModule(m_module);
    m_module = nullptr;
    // A running event loop tests the entry point after each message and ends when it is null.
    m_entry = nullptr;
    return TRUE;
}

BOOL CTwainConnection::OpenManager()
{
    ClearStatus();
    if (!m_module)
        Report(1, "ソースマネージャをオープンする準備が出来ていません.");
    if (m_managerOpen) {
        Report(2, "ソースマネージャは既にオープンされています.");
        return TRUE;
    }
    // Kept in a member because CloseManager passes the same handle again and EnableSource gives it
    // to the source as parent.
    m_ownerHandle = m_owner ? static_cast<TW_HANDLE>(m_owner->GetSafeWidget()) : nullptr;
    if (CallManager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &m_ownerHandle) != TWRC_SUCCESS) {
        FetchConditionCode(nullptr);
        Report(1, m_lastCondition == TWCC_LOWMEMORY ? "ソースマネージャーをオープンするメモリが足りません."
                                                    : "ソースマネージャーをオープン出来ません.");
    }
    m_managerOpen = 1;
    return TRUE;
}

BOOL CTwainConnection::CloseManager()
{
    ClearStatus();
    if (!m_module || m_sourceOpen || m_sourceEnabled)
        Report(1, "ソースマネージャをクローズする準備が出来ていません.");
    if (!m_managerOpen) {
        Report(2, "ソースマネージャは既にクローズされています.");
        return TRUE;
    }
    if (CallManager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &m_ownerHandle) != TWRC_SUCCESS)
        Report(1, "ソースマネージャーをクローズ出来ません.");
    m_managerOpen = 0;
    return TRUE;
}

// Opens whatever m_source names: the entry FindSource stopped at, or the default when Id and name
// are empty. The manager completes the identity, which CallSource then uses as destination.
BOOL CTwainConnection::OpenSource()
{
    ClearStatus();
    if (!m_module || !m_managerOpen)
        Report(1, "ソースをオープンする準備が出来ていません.");
    if (m_sourceOpen) {
        Report(2, "ソースは既にオープンされています.");
        return TRUE;
    }
    if (CallManager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source) != TWRC_SUCCESS) {
        FetchConditionCode(nullptr);
        Report(1, m_lastCondition == TWCC_LOWMEMORY ? "ソースをオープンするメモリが足りません."
                                                    : "ソースをオープン出来ません.");
    }
    m_sourceOpen = 1;
    return TRUE;
}

BOOL CTwainConnection::CloseSource()
{
    ClearStatus();
    if (!m_module || !m_managerOpen || m_sourceEnabled)
        Report(1, "ソースをクローズする準備が出来ていません.");
    if (!m_sourceOpen) {
        Report(2, "ソースは既にクローズされています.");
        return TRUE;
    }
    if (CallManager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source) != TWRC_SUCCESS)
        Report(1, "ソースをクローズ出来ません.");
    // The identity is worthless once closed. Emptied, it makes the next OpenSource take the
    // default unless FindSource fills it again.
    ClearSourceIdentity();
    m_sourceOpen = 0;
    return TRUE;
}

BOOL CTwainConnection::EnableSource(TW_BOOL showUi, TW_BOOL modalUi)
{
    ClearStatus();
    if (!m_module || !m_managerOpen || !m_sourceOpen)
        Report(1, "ソースをイネーブルする準備が出来ていません.");
    if (m_sourceEnabled) {
        Report(2, "ソースは既にイネーブルされています.");
        return TRUE;
    }
    TW_USERINTERFACE ui { showUi, modalUi, m_ownerHandle };
    if (CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) {
        FetchConditionCode(&m_source);
        Report(1, m_lastCondition == TWCC_LOWMEMORY ? "ソースをイネーブルするメモリが足りません."
                                                    : "ソースをイネーブル出来ません.");
    }
    m_sourceEnabled = 1;
    return TRUE;
}

BOOL CTwainConnection::DisableSource()
{
    ClearStatus();
    if (!m_module || !m_managerOpen || !m_sourceOpen)
        Report(1, "ソースをディセイブルする準備が出来ていません.");
    if (!m_sourceEnabled) {
        Report(2, "ソースは既にディセイブルルされています.");
        return TRUE;
    }
    TW_USERINTERFACE ui {};
    if (CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) != TWRC_SUCCESS)
        Report(1, "ソースをディセイブル出来ません.");
    m_sourceEnabled = 0;
    return TRUE;
}

// FALSE means only that the user cancelled; failures throw. With a source already open no dialog
// appears and the result is TRUE.
BOOL CTwainConnection::UserSelect(const char* productName)
{
    ClearStatus();
    if (!m_module || !m_managerOpen)
        Report(1, "ソース選択ダイアログを表示する準備が出来ていません.");
    if (m_sourceOpen) {
        Report(2, "ソースは既にオープンされています.");
        return TRUE;
    }
    m_source.Id = 0;
    CopyField(m_source.ProductName, productName ? productName : "");
    const TW_UINT16 rc = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &m_source);
    if (rc == TWRC_CANCEL) {
        Report(3, "キャンセルされました.");
        return FALSE;
    }
    if (rc != TWRC_SUCCESS) {
        FetchConditionCode(nullptr);
        Report(1, m_lastCondition == TWCC_LOWMEMORY ? "ソース選択ダイアログを表示するメモリが足りません."
                                                    : "ソース選択に失敗しました.");
    }
    return TRUE;
}

// Each answer of the manager overwrites m_source, so on a match it already holds the full identity
// for OpenSource. A null name leaves m_source as it is and returns TRUE.
BOOL CTwainConnection::FindSource(const char* productName)
{
    ClearStatus();
    if (!m_module || !m_managerOpen)
        Report(1, "ソースをサーチする準備が出来ていません.");
    if (m_sourceOpen) {
        Report(2, "ソースは既にオープンされています.");
        return TRUE;
    }
    if (!productName)
        return TRUE;
    TW_UINT16 rc = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &m_source);
    while (rc == TWRC_SUCCESS) {
        if (std::strncmp(m_source.ProductName, productName, sizeof m_source.ProductName) == 0)
            return TRUE;
        rc = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &m_source);
    }
    // The end of the list, or a manager that cannot go on: either way the name is not there.
    FetchConditionCode(nullptr);
    // Emptied before the throw, or a later OpenSource would open the last source listed.
    ClearSourceIdentity();
    Report(1, "指定されたソースは存在しません.");
    return FALSE;
}

// The answer of UserSelect is dropped: a choice and a cancel both end with the TRUE of CloseAll.
BOOL CTwainConnection::SelectSource(const char* productName)
{
    if (!m_module)
        Open();
    UserSelect(productName);
    // The next OpenSource opens the manager's default: the source just chosen.
    ClearSourceIdentity();
    return CloseAll();
}
