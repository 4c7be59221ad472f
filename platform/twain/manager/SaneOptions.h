// Reading and setting a SANE device's options by name, numbers as doubles
// whatever their type (integer or fixed point).
#pragma once

#include <sane/sane.h>

namespace twain_manager {

// -1 when the device has no active option of that name.
int FindOption(SANE_Handle handle, const char* name);
bool IsNumberOption(const SANE_Option_Descriptor* d);
bool GetNumber(SANE_Handle handle, int index, double* value);
// `info` receives the backend's SANE_INFO_ flags.
SANE_Status SetNumber(SANE_Handle handle, int index, double value, SANE_Int* info);
// The bounds of a numeric option (range or word list); false when it has none.
bool NumberBounds(const SANE_Option_Descriptor* d, double* minimum, double* maximum);
// The option's value the device can take that is closest at or above `wanted`
// (the largest when none is); `wanted` itself when the option has no constraint.
double ValueAtOrAbove(const SANE_Option_Descriptor* d, double wanted);

}  // namespace twain_manager
