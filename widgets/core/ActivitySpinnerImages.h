#pragma once

#include <cstddef>
#include <cstdint>

// The two 130 x 130 PNG drawings of the activity spinner (turning and still),
// drawn at build time by the interface-image generator and compiled into the
// widget library.
namespace ActivitySpinnerImages
{
extern const uint8_t spinnerPng[];
extern const size_t spinnerPngSize;
extern const uint8_t stillPng[];
extern const size_t stillPngSize;
} // namespace ActivitySpinnerImages
