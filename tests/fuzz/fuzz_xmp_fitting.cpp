// Fits arbitrary text, as the XML of an XMP segment, to a painting as the
// saved painting's writer does. The first byte chooses the painting's size
// and its resolution; the rest is the packet. A packet that was fitted must
// still fit in its segment, still be one that the fitting reads (well
// formed), state the painting's resolution or none (never a part of it that
// reads as another), and fitting it again to the same image must change
// nothing.
#include "imaging/XmpForImage.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
bool near(double a, double b)
{
    return std::abs(a - b) <= std::abs(b) * 1e-5;
}

// What a fitted packet states is the painting's: the same size per inch, or
// the same aspect ratio where the painting states only that.
bool statesTheSame(const ImageResolution& stated, const ImageResolution& painting)
{
    if (!stated.isStated())
        return true;
    if (!painting.isStated() || stated.hasUnit() != painting.hasUnit())
        return false;
    if (painting.hasUnit())
        return near(stated.dotsPerInchX(), painting.dotsPerInchX()) &&
               near(stated.dotsPerInchY(), painting.dotsPerInchY());
    return near(stated.x / stated.y, painting.x / painting.y);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Sizes of one digit, of the photo's usual kind, of more digits than a
    // SHORT holds, and the largest there are: longer values than the old ones
    // take the padding's room.
    static const uint32_t sizes[][2] = {{1, 1}, {800, 600}, {600, 800}, {70000, 9}, {4294967295u, 4294967295u}};
    // None, whole numbers, centimetres that a packet without a unit states in
    // inches, an aspect ratio, and fractions that only a rational states.
    using Unit = ImageResolution::Unit;
    static const ImageResolution resolutions[] = {
        {}, {Unit::inch, 300, 150}, {Unit::centimetre, 118.11, 59.055}, {Unit::none, 3, 2}, {Unit::inch, 1.0 / 3, 72}};
    const uint8_t choice = data[0];
    const uint32_t width = sizes[choice % 5][0], height = sizes[choice % 5][1];
    const ImageResolution& resolution = resolutions[choice / 5 % 5];

    static const char header[] = "http://ns.adobe.com/xap/1.0/";
    // The header with its terminating zero, then the packet, in a buffer of exactly their size.
    std::vector<uint8_t> payload(sizeof(header) + size - 1);
    std::memcpy(payload.data(), header, sizeof(header));
    std::memcpy(payload.data() + sizeof(header), data + 1, size - 1);
    if (!fitXmpToImage(payload, width, height, resolution))
        return 0;
    if (payload.size() > 65533 || std::memcmp(payload.data(), header, sizeof(header)) != 0)
        __builtin_trap(); // a fitted packet must still be one segment's
    if (!statesTheSame(resolutionStatedInXmp(payload.data(), payload.size()), resolution))
        __builtin_trap(); // a place left that reads as another resolution
    std::vector<uint8_t> again = payload;
    again.shrink_to_fit();
    if (!fitXmpToImage(again, width, height, resolution))
        __builtin_trap(); // the fitting left XML it cannot read
    if (again != payload)
        __builtin_trap(); // what the fitting states is already true of the image
    return 0;
}
