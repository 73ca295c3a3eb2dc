#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>

// The files through which a host image editor's plug-in hands its image to
// the program and takes the painting back. Integers are 32-bit little-endian;
// a string is an int32 n and n bytes (the text ends at the first NUL); a
// block is an int32 count and count bytes. The files lie in a folder the user
// can write, so every count, size and rectangle is checked against the file
// and the image size limit before anything is allocated or read.

// The layout of the host's pixels, in file order (each an int32 in the file).
struct HostImageRecord
{
    int16_t lastPlane = 0;
    int16_t firstPlane = 0;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    int16_t imageMode = 0; // 1 grey 8-bit, 3 RGB 8-bit, 10 grey 16-bit, 11 RGB 16-bit
    int32_t rowBytes = 0;
    uint8_t hasMask = 0;
    int16_t maskLeft = 0, maskTop = 0, maskRight = 0, maskBottom = 0; // kept, not used
    int32_t maskRowBytes = 0;

    int width() const { return int(right) - int(left); }
    int height() const { return int(bottom) - int(top); }
    int planes() const { return int(lastPlane) - int(firstPlane) + 1; }
    // Bytes of one pixel in the host's layout; 0 for a layout the program
    // does not know (read as transparent black, written as zeros).
    int bytesPerPixel() const;
};

// An exchange file opened with a C runtime mode ("r+b", "w+b"); closed when
// the owner goes.
class ExchangeFile
{
public:
    ExchangeFile(const juce::String& path, const char* mode);
    ~ExchangeFile();
    bool isOpen() const { return file != nullptr; }
    void close();
    // Bytes from the present position to the end of the file.
    juce::int64 remaining();
    FILE* get() const { return file; }

private:
    FILE* file = nullptr;
    JUCE_DECLARE_NON_COPYABLE(ExchangeFile)
};

// Readers: false when the file ends early or a count does not fit the file.
bool readExchangeInt(ExchangeFile& file, int32_t& value);
bool readExchangeString(ExchangeFile& file, juce::String& text);
bool readExchangeBytes(ExchangeFile& file, juce::MemoryBlock& bytes);
bool readHostImageRecord(ExchangeFile& file, HostImageRecord& record);
// Writers: false when a write fails.
bool writeExchangeInt(ExchangeFile& file, int32_t value);
bool writeExchangeString(ExchangeFile& file, const juce::String& text);
bool writeExchangeBlob(ExchangeFile& file, const void* data, size_t size);
bool writeHostImageRecord(ExchangeFile& file, const HostImageRecord& record);

// Everything the plug-in wrote into the image exchange file.
struct HostExchangeImage
{
    juce::String categoryName;
    int32_t actionDataSize = 0;
    HostImageRecord record;
    juce::MemoryBlock pixels, mask;
};

// Reads the image exchange file (only its first two fields with headerOnly).
// Empty when it was read and every size in it fits; else why not.
juce::String readHostExchangeImage(ExchangeFile& file, HostExchangeImage& image, bool headerOnly);

// The host's pixels as the program's image. Empty (with a reason) when the
// record does not fit the pixel block or the image size limit; an unknown
// layout gives a transparent black image of the record's size.
SxRef<SxImageRgbaBytes> hostPixelsToImage(const HostExchangeImage& image, juce::String& reason);
// The selection as the painting keeps it: the host's bytes inverted (a
// selected 255 becomes 0, "keep the painting"); all 0 without a selection.
// Empty (with a reason) when the mask block is too short for its rows.
SxRef<SxImageAlphaByte> hostSelectionToMask(const HostExchangeImage& image, juce::String& reason);
// The painting in the host's layout: (bottom - top) x rowBytes bytes; an
// unknown layout, and row padding, are zeros. Empty when the record does not
// describe the painting's size.
juce::MemoryBlock imageToHostPixels(const SxImageRgbaBytes& painting, const HostImageRecord& record);

// Blends the source back over the result where the mask says so (coverage =
// mask x source alpha / 255), then scales the result's alpha by the source's.
// False when the three sizes differ.
bool blendHostSelection(SxImageRgbaBytes& result, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask);
// The same inside the box only (inclusive edges, clipped to the images),
// with the painting left as it is: the box of the painting is copied into
// destination and blended there. False when the sizes differ.
bool blendHostSelectionInto(SxImageRgbaBytes& destination, const SxImageRgbaBytes& painting,
                            const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, const PixelBox& box);

// The base path extended by a relative one ("\" read as "/", one leading
// ".." or "." handled).
juce::String resolveRelativePath(const juce::String& relativePath, const juce::String& basePath);

// The exit code of a host run that cannot go on (missing or bad files).
constexpr int kHostExchangeExitCode = 174;
