// Feeds arbitrary bytes to the safe JPEG decoder (warnings counted) on its own.
#include "DecoderFuzzing.h"
#include "imaging/SafeJpegImageFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzImageDecoder<SafeJpegImageFormat>(data, size);
}
