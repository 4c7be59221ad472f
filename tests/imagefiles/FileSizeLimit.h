// Test helper: a full disk without touching any device.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace imagefile_test {

// Runs fn with every file of the process limited to `bytes`: writes past that
// fail (EFBIG) as on a full disk, without touching any device.
template <class F>
void WithFileSizeLimit(rlim_t bytes, F fn)
{
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    fn();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

}  // namespace imagefile_test
