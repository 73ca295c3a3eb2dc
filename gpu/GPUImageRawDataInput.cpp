/*
 * Puts packed RGBA bytes into a texture and starts the filters hooked to it, in two separate
 * steps: an upload only fills the texture and records its size, and nothing is drawn until
 * processData passes that size and a new frame on.
 */
#include "gpu/GPUImageRawDataInput.h"

#include "gpu/GPUImageOpenGLESContext.h"

bool GPUImageRawDataInput::uploadBytes(const uint8_t* bytes, GPUImageSize size)
{
    if (outputTextureHandle == 0 && !createOutputTexture())
        return false;
    return upload(bytes, size);
}

bool GPUImageRawDataInput::updateBytes(const uint8_t* bytes, GPUImageSize size)
{
    return upload(bytes, size);
}

bool GPUImageRawDataInput::upload(const uint8_t* bytes, GPUImageSize size)
{
    dataSizeValue = size;
    if (!useSharedGLContext())
    {
        fail("raw data input: no GPU context");
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, outputTextureHandle);
    // Pixels are 4 bytes, so a packed row of any width ends on a 4-byte boundary and GL skips
    // nothing between rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.widthInt(), size.heightInt(), 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!checkGLError("upload"))
    {
        fail("raw data input: " + juce::String(size.widthInt()) + " x " + juce::String(size.heightInt()) +
             " pixels cannot be uploaded");
        return false;
    }
    return true;
}

void GPUImageRawDataInput::processData()
{
    for (size_t i = 0; i < targets.size(); ++i)
    {
        targets[i]->setInputSize(dataSizeValue, targetIndices[i]);
        targets[i]->newFrameReady();
    }
}
