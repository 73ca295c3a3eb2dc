#pragma once

#include <juce_core/juce_core.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

// What the TIFF reader and writer share: libtiff's messages for one file kept
// for the failure reason instead of going to standard error, and an owning
// handle.
namespace TiffHandles
{
inline int collectMessage(TIFF*, void* userData, const char* module, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    auto* messages = static_cast<juce::String*>(userData);
    if (messages->isEmpty())
        *messages = juce::String(module != nullptr ? module : "libtiff") + ": " + juce::String(text);
    return 1;
}

struct Closer
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Owned = std::unique_ptr<TIFF, Closer>;

// Open options that send errors into messages and drop warnings.
inline std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> openOptions(juce::String& messages)
{
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), collectMessage, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(
        options.get(), [](TIFF*, void*, const char*, const char*, va_list) { return 1; }, nullptr);
    return options;
}

// Makes the photo's first full-resolution image the current directory: a
// scanner or a converter may put a reduced-resolution preview first. A file
// with previews only, or whose directories cannot be walked, stays at its
// first one. False when even that cannot be read back.
inline bool toFirstFullImage(TIFF* tiff)
{
    // Past this many previews the file is no photo anyone wrote.
    constexpr int kMostDirectories = 64;
    for (int i = 0; i < kMostDirectories; ++i)
    {
        uint32_t kind = 0;
        if (TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &kind) == 0 || (kind & FILETYPE_REDUCEDIMAGE) == 0)
            return true;
        if (TIFFReadDirectory(tiff) == 0)
            break;
    }
    return TIFFSetDirectory(tiff, 0) != 0;
}
} // namespace TiffHandles
