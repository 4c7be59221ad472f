// Linked into every benchmark program: a program that makes a Qt application
// runs on Qt's offscreen platform unless the caller names another, so the
// benchmarks run on a machine without a display (CI, a remote shell).
#include <cstdlib>

namespace {

const bool g_platformChosen = (setenv("QT_QPA_PLATFORM", "offscreen", 0), true);

}  // namespace
