// Feeds arbitrary bytes to the safe PNG decoder on its own.
#include "DecoderFuzzing.h"
#include "imaging/SafePngImageFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzImageDecoder<SafePngImageFormat>(data, size);
}
