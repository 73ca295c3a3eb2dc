#pragma once

#include <cstdint>

// A float position truncated toward zero to a pixel coordinate. Values beyond
// what a pixel coordinate can be are held at a bound far outside any image
// instead of overflowing; NaN gives 0.
inline int32_t truncCoord(float v)
{
    constexpr float limit = 1.0e9f;
    if (!(v > -limit))
        return v != v ? 0 : -int32_t(limit);
    if (v > limit)
        return int32_t(limit);
    return int32_t(v);
}
