// A SANE backend whose cancel never comes back, as a backend does that joins a
// reader thread which hangs: one grey device whose reads fail and whose
// cancel waits until SANE is ended. The dll backend loads it by name from the
// folder in LD_LIBRARY_PATH.
#include <sane/sane.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// Never destroyed: threads still wait on them when the process exits.
std::mutex& g_mutex = *new std::mutex;
std::condition_variable& g_released = *new std::condition_variable;
bool g_release = false;
int g_device = 0;

const SANE_Device g_entry { "0", "Hung", "cancel", "virtual device" };
const SANE_Device* g_list[] = { &g_entry, nullptr };

SANE_Option_Descriptor g_count { "", "Number of options", "", SANE_TYPE_INT, SANE_UNIT_NONE,
                                 sizeof(SANE_Word), SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_NONE, {} };

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT SANE_Status sane_hung_init(SANE_Int* version, SANE_Auth_Callback)
{
    if (version)
        *version = SANE_VERSION_CODE(1, 0, 0);
    std::lock_guard lock(g_mutex);
    g_release = false;
    return SANE_STATUS_GOOD;
}

EXPORT void sane_hung_exit()
{
    std::lock_guard lock(g_mutex);
    g_release = true;
    g_released.notify_all();
}

EXPORT SANE_Status sane_hung_get_devices(const SANE_Device*** list, SANE_Bool)
{
    *list = g_list;
    return SANE_STATUS_GOOD;
}

EXPORT SANE_Status sane_hung_open(SANE_String_Const, SANE_Handle* handle)
{
    *handle = &g_device;
    return SANE_STATUS_GOOD;
}

EXPORT void sane_hung_close(SANE_Handle) {}

EXPORT const SANE_Option_Descriptor* sane_hung_get_option_descriptor(SANE_Handle, SANE_Int option)
{
    return option == 0 ? &g_count : nullptr;
}

EXPORT SANE_Status sane_hung_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void* value,
                                            SANE_Int* info)
{
    if (info)
        *info = 0;
    if (option != 0 || action != SANE_ACTION_GET_VALUE || !value)
        return SANE_STATUS_INVAL;
    const SANE_Word count = 1;
    std::memcpy(value, &count, sizeof count);
    return SANE_STATUS_GOOD;
}

EXPORT SANE_Status sane_hung_get_parameters(SANE_Handle, SANE_Parameters* p)
{
    *p = SANE_Parameters { SANE_FRAME_GRAY, SANE_TRUE, 16, 16, 16, 8 };
    return SANE_STATUS_GOOD;
}

EXPORT SANE_Status sane_hung_start(SANE_Handle) { return SANE_STATUS_GOOD; }

EXPORT SANE_Status sane_hung_read(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int* length)
{
    *length = 0;
    return SANE_STATUS_IO_ERROR;
}

EXPORT void sane_hung_cancel(SANE_Handle)
{
    std::unique_lock lock(g_mutex);
    g_released.wait(lock, [] { return g_release; });
}

EXPORT SANE_Status sane_hung_set_io_mode(SANE_Handle, SANE_Bool) { return SANE_STATUS_UNSUPPORTED; }

EXPORT SANE_Status sane_hung_get_select_fd(SANE_Handle, SANE_Int*) { return SANE_STATUS_UNSUPPORTED; }
