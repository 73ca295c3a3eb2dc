// Feeds arbitrary bytes to the safe GIF decoder on its own.
#include "DecoderFuzzing.h"
#include "imaging/SafeGifImageFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzImageDecoder<SafeGifImageFormat>(data, size);
}
