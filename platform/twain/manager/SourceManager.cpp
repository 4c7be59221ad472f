// The source manager module: the protocol's one entry point over SANE. The
// manager's calls (no destination) open and close the manager (sane_init,
// sane_exit), list the devices, open and close sources and run the
// selection; calls to a destination go to that open source. The default
// source, which an empty identity opens, is the one last chosen in the
// selection (kept per user) or else the first device found.
#include <sane/sane.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/twain/Twain.h"
#include "platform/twain/manager/SaneSource.h"
#include "platform/twain/manager/SourceDialogs.h"

namespace twain_manager {
namespace {

// Own copies of SANE's strings. SANE may replace its list at the next query, while an entry here
// can have to last longer: RefreshDevices carries the entry of an open source over from one list
// to the next.
struct Device {
    std::string name;
    std::string vendor;
    std::string model;
    std::string type;
};

// The manager is closed until OpenManager succeeds, and CloseManager refuses while a source is
// open. Apart from a null origin, failures go through Fail, which keeps the reason for a later
// status query. Positions in m_devices hold only until the next RefreshDevices; programs are given
// ids from m_ids instead, which survive refreshing, closing and reopening.
class Manager {
public:
    TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data);

private:
    TW_UINT16 Fail(TW_UINT16 condition)
    {
        m_condition = condition;
        return TWRC_FAILURE;
    }
    TW_UINT16 OpenManager(TW_MEMREF data);
    TW_UINT16 CloseManager();
    TW_UINT16 Identity(TW_UINT16 msg, TW_IDENTITY* identity);
    TW_UINT16 OpenSource(TW_IDENTITY* identity);
    TW_UINT16 CloseSource(TW_IDENTITY* identity);
    TW_UINT16 UserSelect(TW_IDENTITY* identity);
    void DropSource(std::map<TW_UINT32, std::unique_ptr<SaneSource>>::iterator it);
    void ExitSane();

    void RefreshDevices();
    TW_UINT32 IdOf(const std::string& name);
    void Describe(const Device& device, TW_IDENTITY* identity);
    int DefaultDevice();
    static std::string DefaultFile();
    static std::string ReadDefault();
    static void WriteDefault(const std::string& name);

    bool m_open { false };
    bool m_saneKept { false };                        // never ended: a device call hung
    // The program's window, read from OpenManager's data. It is the parent of the selection dialog
    // and of a source that is enabled without a parent of its own.
    TW_HANDLE m_parent { nullptr };
    // Reason for the last failure, kept until a status query fetches it or the next call to the
    // manager itself clears it.
    TW_UINT16 m_condition { TWCC_SUCCESS };
    std::vector<Device> m_devices;
    std::size_t m_next { 0 };                         // GETNEXT position
    std::map<std::string, TW_UINT32> m_ids;           // stable per device name
    // Owns the open sources. The key is the id IdOf gave to the device, so a device has at most
    // one open source.
    std::map<TW_UINT32, std::unique_ptr<SaneSource>> m_sources;
};

Manager& TheManager()
{
    static Manager manager;
    return manager;
}

// Copies at most 32 bytes into the 34-byte field. strncpy adds no terminator to a longer text, so
// the field is zeroed first and its last two bytes stay zero. A 40-byte name keeps its first 32
// bytes, which is why names are compared over 32 bytes elsewhere.
void CopyText(char (&field)[34], const std::string& text)
{
    std::memset(field, 0, sizeof field);
    std::strncpy(field, text.c_str(), sizeof field - 2);
}

TW_UINT16 Manager::Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                         TW_MEMREF data)
{
    if (!origin)
        return TWRC_FAILURE;
    // This query has to come before the reset of m_condition further down, or it would report
    // success after every failure. It also works while the manager is closed, so a failed open can
    // still be explained.
    if (group == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET && !dest) {
        if (!data)
            return Fail(TWCC_BADVALUE);
        auto* status = static_cast<TW_STATUS*>(data);
        status->ConditionCode = m_condition;
        status->Reserved = 0;
        m_condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    // Calls to a source leave m_condition alone unless the routing itself fails, here or in the
    // lookup by id.
    if (dest) {
        if (!m_open)
            return Fail(TWCC_SEQERROR);
        auto it = m_sources.find(dest->Id);
        if (it == m_sources.end())
            return Fail(TWCC_BADDEST);
        if (group == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS && data) {
            auto* ui = static_cast<TW_USERINTERFACE*>(data);
            // The parent is written into the program's own structure before the source sees it.
            if (!ui->hParent)
                ui->hParent = m_parent;
        }
        return it->second->Entry(group, dat, msg, data);
    }
    m_condition = TWCC_SUCCESS;
    if (group != DG_CONTROL)
        return Fail(TWCC_BADPROTOCOL);
    if (dat == DAT_PARENT) {
        if (msg == MSG_OPENDSM)
            return OpenManager(data);
        if (msg == MSG_CLOSEDSM)
            return CloseManager();
        return Fail(TWCC_BADPROTOCOL);
    }
    if (dat == DAT_IDENTITY) {
        if (!m_open)
            return Fail(TWCC_SEQERROR);
        if (!data)
            return Fail(TWCC_BADVALUE);
        return Identity(msg, static_cast<TW_IDENTITY*>(data));
    }
    return Fail(TWCC_BADPROTOCOL);
}

// The data points to the parent window's handle. When sane_init fails the manager stays closed,
// even if it was open before the call.
TW_UINT16 Manager::OpenManager(TW_MEMREF data)
{
    if (!data)
        return Fail(TWCC_BADVALUE);
    // The module is never really unloaded, so a program that reloads it after
    // losing track of its state (a close that failed half way) finds it open:
    // it gets a fresh manager, as a newly loaded module would be.
    if (m_open) {
        // The sources have to go before ExitSane: their devices belong to SANE, and DropSource is
        // what finds out whether a hung call forbids ending it.
        while (!m_sources.empty())
            DropSource(m_sources.begin());
        ExitSane();
        m_open = false;
    }
    // After a hung call sane_exit was skipped, so SANE is still initialised and is not started a
    // second time.
    if (!m_saneKept) {
        SANE_Int version = 0;
        const SANE_Status status = sane_init(&version, nullptr);
        if (status != SANE_STATUS_GOOD)
            return Fail(status == SANE_STATUS_NO_MEM ? TWCC_LOWMEMORY : TWCC_BUMMER);
    }
    m_parent = *static_cast<TW_HANDLE*>(data);
    m_open = true;
    m_devices.clear();
    m_next = 0;
    return TWRC_SUCCESS;
}

// Closing with a source still open is a sequence error and changes nothing. m_ids is kept, so a
// device has the same id after the manager is opened again.
TW_UINT16 Manager::CloseManager()
{
    if (!m_open || !m_sources.empty())
        return Fail(TWCC_SEQERROR);
    m_devices.clear();
    ExitSane();
    m_open = false;
    m_parent = nullptr;
    return TWRC_SUCCESS;
}

TW_UINT16 Manager::Identity(TW_UINT16 msg, TW_IDENTITY* identity)
{
    switch (msg) {
    case MSG_GETFIRST:
        RefreshDevices();
        // MSG_GETFIRST is a fresh query followed by the first MSG_GETNEXT. With two devices, the
        // first call returns entry 0, the next one entry 1, and the third finds m_next at 2 and
        // reports the end of the list, which is no failure and sets no condition.
        m_next = 0;
        [[fallthrough]];
    case MSG_GETNEXT:
        if (m_next >= m_devices.size())
            return TWRC_ENDOFLIST;
        Describe(m_devices[m_next++], identity);
        return TWRC_SUCCESS;
    case MSG_GETDEFAULT: {
        RefreshDevices();
        const int d = DefaultDevice();
        if (d < 0)
            return Fail(TWCC_NODS);
        Describe(m_devices[static_cast<std::size_t>(d)], identity);
        return TWRC_SUCCESS;
    }
    case MSG_OPENDS: return OpenSource(identity);
    case MSG_CLOSEDS: return CloseSource(identity);
    case MSG_USERSELECT: return UserSelect(identity);
    default: return Fail(TWCC_BADPROTOCOL);
    }
}

// Picks the device in one of three ways: by id when the identity has one, else by product name,
// else the default device. On success the identity is overwritten with the full description of
// what was opened.
TW_UINT16 Manager::OpenSource(TW_IDENTITY* identity)
{
    RefreshDevices();
    int chosen = -1;
    for (std::size_t i = 0; i < m_devices.size() && chosen < 0; ++i) {
        // An id that is not 0 decides alone, and the name is then ignored. Names are compared over
        // 32 bytes because Describe cuts them to that length; if two devices share those bytes,
        // the first one listed wins.
        if (identity->Id != 0 ? IdOf(m_devices[i].name) == identity->Id
                              : identity->ProductName[0] != 0 &&
                                    std::strncmp(m_devices[i].name.c_str(), identity->ProductName, 32) == 0)
            chosen = static_cast<int>(i);
    }
    if (identity->Id == 0 && identity->ProductName[0] == 0)
        chosen = DefaultDevice();
    if (chosen < 0)
        return Fail(TWCC_NODS);
    const Device& device = m_devices[static_cast<std::size_t>(chosen)];
    const TW_UINT32 id = IdOf(device.name);
    // This catches a device already open through this manager; a device in use elsewhere shows up
    // as SANE_STATUS_DEVICE_BUSY from sane_open and gives the same condition.
    if (m_sources.count(id))
        return Fail(TWCC_MAXCONNECTIONS);
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(device.name.c_str(), &handle);
    if (status != SANE_STATUS_GOOD)
        return Fail(status == SANE_STATUS_NO_MEM ? TWCC_LOWMEMORY
                                                 : (status == SANE_STATUS_DEVICE_BUSY ? TWCC_MAXCONNECTIONS : TWCC_NODS));
    // The identity is filled in before the source is built from it, so that the source starts with
    // the id under which it is stored.
    Describe(device, identity);
    m_sources[id] = std::make_unique<SaneSource>(*identity, device.name, handle);
    return TWRC_SUCCESS;
}

TW_UINT16 Manager::CloseSource(TW_IDENTITY* identity)
{
    auto it = m_sources.find(identity->Id);
    if (it == m_sources.end())
        return Fail(TWCC_NODS);
    // In TWAIN's numbering state 4 is a source that is open but not enabled; from a higher state
    // the program has to disable it first.
    if (it->second->State() != 4)
        return Fail(TWCC_SEQERROR);
    DropSource(it);
    return TWRC_SUCCESS;
}

void Manager::DropSource(std::map<TW_UINT32, std::unique_ptr<SaneSource>>::iterator it)
{
    // Hung has to be asked before erase destroys the source. The flag is never cleared again, so
    // one hung call keeps SANE running through later closes and opens too.
    m_saneKept = m_saneKept || it->second->Hung();
    m_sources.erase(it);
}

void Manager::ExitSane()
{
    // Ending SANE unloads the backends, also the one a hung call is still inside:
    // SANE then stays initialised for the rest of the process.
    if (!m_saneKept)
        sane_exit();
}

// The entries have the same order as m_devices, so the row the dialog returns is also the index of
// the device. Cancelling leaves both the stored default and the identity untouched.
TW_UINT16 Manager::UserSelect(TW_IDENTITY* identity)
{
    RefreshDevices();
    std::vector<DeviceEntry> entries;
    int preselect = DefaultDevice();
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        const Device& d = m_devices[i];
        // Vendor "V", model "M" and name "n:0" show as "V M  (n:0)"; the name tells two devices of
        // one model apart.
        entries.push_back({ d.name, d.vendor + " " + d.model + "  (" + d.name + ")" });
        // A product name passed in by the program takes precedence over the stored default as the
        // row selected at first.
        if (identity->ProductName[0] && std::strncmp(d.name.c_str(), identity->ProductName, 32) == 0)
            preselect = static_cast<int>(i);
    }
    int chosen = -1;
    if (!RunSelectDialog(static_cast<QWidget*>(m_parent), entries, preselect, &chosen))
        return TWRC_CANCEL;
    const Device& device = m_devices[static_cast<std::size_t>(chosen)];
    WriteDefault(device.name);
    Describe(device, identity);
    return TWRC_SUCCESS;
}

// Builds the new list beside the old one and swaps it in last, because the entries of open sources
// are copied from the old list. If the query fails, just those entries remain.
void Manager::RefreshDevices()
{
    // A device whose source is open stays listed even if a new query misses it.
    const SANE_Device** list = nullptr;
    std::vector<Device> devices;
    // SANE_FALSE asks for network devices as well as local ones.
    if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list) {
        for (const SANE_Device** d = list; *d; ++d) {
            devices.push_back({ (*d)->name ? (*d)->name : "", (*d)->vendor ? (*d)->vendor : "",
                                (*d)->model ? (*d)->model : "", (*d)->type ? (*d)->type : "" });
        }
    }
    for (const auto& [id, source] : m_sources) {
        auto same = [&](const Device& d) { return IdOf(d.name) == id; };
        if (std::none_of(devices.begin(), devices.end(), same)) {
            // With sources open for ids 1 and 2 and a query that returns only device 1, the old
            // entry of device 2 is appended, so its source can still be described.
            for (const Device& old : m_devices) {
                if (same(old))
                    devices.push_back(old);
            }
        }
    }
    m_devices = std::move(devices);
}

// Ids start at 1, because OpenSource reads 0 as "no id given". Entries are never removed from
// m_ids, so its size plus one is always a number not yet handed out.
TW_UINT32 Manager::IdOf(const std::string& name)
{
    auto it = m_ids.find(name);
    if (it != m_ids.end())
        return it->second;
    const TW_UINT32 id = static_cast<TW_UINT32>(m_ids.size() + 1);
    m_ids[name] = id;
    return id;
}

// Clears the whole identity before filling it, so nothing the caller left in it survives.
void Manager::Describe(const Device& device, TW_IDENTITY* identity)
{
    std::memset(identity, 0, sizeof *identity);
    identity->Id = IdOf(device.name);
    identity->Version.MajorNum = SANE_CURRENT_MAJOR;
    identity->Version.MinorNum = 0;
    identity->Version.Language = 13;
    identity->Version.Country = 1;
    CopyText(identity->Version.Info, device.type);
    identity->ProtocolMajor = 1;
    identity->ProtocolMinor = 6;
    identity->SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyText(identity->Manufacturer, device.vendor);
    CopyText(identity->ProductFamily, device.model);
    // The product name carries the SANE device name and not the model, since OpenSource and
    // UserSelect find the device by it.
    CopyText(identity->ProductName, device.name);
}

// Returns an index into m_devices, or -1 when no device is listed, so the list has to be refreshed
// first. A stored device that is not listed now falls back to the first one; the stored name
// itself stays as it is.
int Manager::DefaultDevice()
{
    if (m_devices.empty())
        return -1;
    const std::string stored = ReadDefault();
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        if (m_devices[i].name == stored)
            return static_cast<int>(i);
    }
    return 0;
}

// A variable that is set but empty counts as unset. With only HOME=/h the base is /h/.config; with
// neither variable the result is empty, and then the default is neither read nor stored.
std::string Manager::DefaultFile()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config)
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        return std::string();
    return base + "/Tessera/scanner-source";
}

std::string Manager::ReadDefault()
{
    const std::string path = DefaultFile();
    if (path.empty())
        return std::string();
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    // The first line alone counts, and trimmed takes off the newline WriteDefault adds. A file
    // that is missing gives an empty name, as when nothing was chosen yet.
    return file.readLine(4096).trimmed().toStdString();
}

// Writes the name to a neighbouring ".new" file first, so a failure to open it leaves the old
// choice in place. No error is reported: the selection still holds for the program that made it.
void Manager::WriteDefault(const std::string& name)
{
    const std::string path = DefaultFile();
    if (path.empty())
        return;
    const QString file = QString::fromLocal8Bit(path.c_str());
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file + QStringLiteral(".new"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    out.write(QByteArray::fromStdString(name + "\n"));
    out.close();
    // QFile::rename does not overwrite an existing file, so the old one has to be removed first.
    QFile::remove(file);
    out.rename(file);
}

}  // namespace
}  // namespace twain_manager

// C linkage and default visibility keep the plain name DSM_Entry exported, so that a program can
// look it up in the loaded module.
extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest,
                                                                      TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                                                                      TW_MEMREF data)
{
    return twain_manager::TheManager().Entry(origin, dest, group, dat, msg, data);
}
