// Feeds arbitrary bytes to the JPEG section reader (as a file) and to the
// Exif parser (as one APP1 section). Neither may read outside its input.
#include "imaging/JpegExifReader.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setExifMessagesSuppressed(true);

    if (size > 0)
    {
        std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (file != nullptr)
        {
            resetJpegSections();
            readJpegSections(file, kJpegReadMetadata | kJpegReadImageData);
            std::fclose(file);
        }
    }

    // The same bytes as the payload of an APP1 section, exactly as long as
    // the section says, in a buffer of their own so that any read past the
    // end is caught.
    if (size <= 65533)
    {
        std::vector<uint8_t> section(size + 2);
        section[0] = uint8_t((size + 2) >> 8);
        section[1] = uint8_t(size + 2);
        std::copy(data, data + size, section.begin() + 2);
        processExifSection(section.data(), uint32_t(section.size()));
    }
    discardJpegSections();
    return 0;
}
