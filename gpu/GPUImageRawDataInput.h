#pragma once

#include "gpu/GPUImageOutput.h"

#include <cstdint>

// The source at the head of a chain: RGBA bytes uploaded as its output
// texture (4 bytes a pixel, rows packed, top row first). An SxImageRgbaBytes
// goes up unchanged, so a texel holds A, R, G, B.
class GPUImageRawDataInput : public GPUImageOutput
{
public:
    GPUImageRawDataInput() = default;
    ~GPUImageRawDataInput() override = default;

    // Creates the output texture when there is none and uploads the bytes; GL
    // copies them. False (logged) when the upload fails, e.g. larger than the
    // GPU's maximum texture size.
    virtual bool uploadBytes(const uint8_t* bytes, GPUImageSize size);
    // Uploads into the existing texture.
    bool updateBytes(const uint8_t* bytes, GPUImageSize size);
    // Gives every target the data size and a new frame: the filters render.
    void processData();
    GPUImageSize dataSize() const { return dataSizeValue; }

private:
    bool upload(const uint8_t* bytes, GPUImageSize size);

    GPUImageSize dataSizeValue;
};
