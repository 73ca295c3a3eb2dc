#pragma once

#include <GLES2/gl2.h>

// Sizes in the filter chain are float pairs; GL calls take them truncated.
struct GPUImageSize
{
    float width = 0.0f;
    float height = 0.0f;

    GPUImageSize() = default;
    GPUImageSize(float w, float h) : width(w), height(h) {}

    int widthInt() const { return int(width); }
    int heightInt() const { return int(height); }
    bool isZero() const { return int(width) == 0 || int(height) == 0; }
    bool operator==(const GPUImageSize& o) const { return width == o.width && height == o.height; }
    bool operator!=(const GPUImageSize& o) const { return !(*this == o); }
};

// A float pair of the shaders' world: a point, an offset or a vec2 uniform.
struct GPUVec2
{
    float x = 0.0f;
    float y = 0.0f;

    GPUVec2() = default;
    GPUVec2(float px, float py) : x(px), y(py) {}
    bool operator==(const GPUVec2& o) const { return x == o.x && y == o.y; }
};

// A node fed by another node of the chain: it receives a texture, its size
// and a call for each new frame. The base behaviour of every call is nothing.
class GPUImageInput
{
public:
    virtual ~GPUImageInput() = default;

    virtual void newFrameReady() {}
    virtual void setInputTexture(GLuint texture, int index)
    {
        (void)texture;
        (void)index;
    }
    virtual int nextAvailableTextureIndex() { return 0; }
    virtual void setInputSize(GPUImageSize size, int index)
    {
        (void)size;
        (void)index;
    }
    virtual void setInputRotation(int mode, int index)
    {
        (void)mode;
        (void)index;
    }
    // (0, 0) means no limit.
    virtual GPUImageSize maximumOutputSize() { return {}; }
    virtual void endProcessing() {}
    virtual bool ignoresUpdates() { return false; }
};
