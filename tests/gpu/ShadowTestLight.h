#pragma once

#include "gpu/SxLight.h"

#include <cstdint>
#include <memory>

// The light of the shadow tests: from that azimuth, half-way up, casting a
// full-strength shadow of that red (radius 2, height 15).
inline std::unique_ptr<SxLight> lightFrom(float azimuth, uint8_t red)
{
    auto light = std::make_unique<SxLight>();
    light->azimuth = azimuth;
    light->elevation = 0.5f;
    light->shadowColour = SxArgbColor(255, red, 0, 0);
    light->shadowStrength = 1.0f;
    light->shadowRadius = 2.0f;
    light->shadowHeight = 15.0f;
    light->updateDirection();
    return light;
}
