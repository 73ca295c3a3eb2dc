#pragma once

// The profile of a bevelled or torn edge: reshapes the feathered value of a
// grown or shrunk mask pixel. The base leaves the value as it is; the bevel
// renderer's straight and ripped edges derive from it.
class SxBevelCallback
{
public:
    virtual ~SxBevelCallback() = default;

    // value is the mask value scaled to 0..1 at pixel (x, y); the mask
    // operations pass scale 1.
    virtual float profileValue(float value, float x, float y, float scale)
    {
        (void)x;
        (void)y;
        (void)scale;
        return value;
    }
};
