// Arithmetic shared by the layout code: the engine's own value of pi (layouts
// of stored cards depend on it) and a truncation that survives values no sound
// layout produces (infinite, not a number, beyond an int).
#pragma once

#include <cmath>
#include <limits>

namespace textfx {

constexpr double kEnginePi = 3.141592654;
// Steps of a fitting search before it settles for the size it has reached.
constexpr int kMaxFitSteps = 2000;

inline int Trunc(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483647.0)
        return -std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

}  // namespace textfx
