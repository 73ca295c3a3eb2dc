/*
 * Decodes the first frame of a GIF held wholly in memory. Reader walks the bytes with bounds
 * checks, the block loop passes over extensions until an image block comes, and the joined
 * sub-blocks go to decodeLzw, which hands palette indices one by one to a callback that places the
 * pixels. A global palette is read first and a local one is laid over it, with the transparent
 * entry set last. The failure text is set at the start and cleared only when an image is returned.
 */
#include "imaging/SafeGifImageFormat.h"

#include "imaging/ImageLimits.h"

#include <array>
#include <vector>

namespace
{
struct Reader
{
    // position never exceeds size, so the subtraction in has() cannot wrap. Code that uses data
    // directly must call has() first.
    const uint8_t* data;
    size_t size;
    size_t position = 0;

    bool has(size_t n) const { return n <= size - position; }
    int byte() { return has(1) ? data[position++] : -1; }
    // Low byte first: 0x40 0x01 gives 320. With fewer than two bytes left it returns -1 and does
    // not move.
    int word()
    {
        if (!has(2))
            return -1;
        const int v = data[position] | (data[position + 1] << 8);
        position += 2;
        return v;
    }
    // The sub-blocks that follow, joined; false when the data ends first.
    bool subBlocks(std::vector<uint8_t>* out)
    {
        // Each sub-block is a length byte and that many bytes, and a length of 0 ends the chain:
        // 02 AA BB 00 yields AA BB. A null out just skips them. On a cut-short chain the complete
        // sub-blocks stay in out.
        for (;;)
        {
            const int n = byte();
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (!has(size_t(n)))
                return false;
            if (out != nullptr)
                out->insert(out->end(), data + position, data + position + n);
            position += size_t(n);
        }
    }
};

using Palette = std::array<juce::PixelARGB, 256>;

bool readPalette(Reader& r, int flags, Palette& palette)
{
    // The low three bits give 2 to 256 entries, so the count always fits the palette. Entries
    // beyond it keep their earlier colours.
    const int count = 2 << (flags & 7);
    if (!r.has(size_t(count) * 3))
        return false;
    for (int i = 0; i < count; ++i)
    {
        palette[size_t(i)].setARGB(255, r.data[r.position], r.data[r.position + 1], r.data[r.position + 2]);
        r.position += 3;
    }
    return true;
}

// Decodes LZW codes into palette indices, one call of emit per pixel, until
// the data or the pixels run out.
template <typename Emit>
void decodeLzw(const std::vector<uint8_t>& codes, int minCodeSize, size_t pixelCount, Emit emit)
{
    // For minCodeSize 2, clear is 4, end is 5, codes start at 3 bits and the first free table
    // entry is 6. The caller keeps minCodeSize within 1 to 11, so no code exceeds 12 bits or the
    // 4096-entry tables.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    std::vector<uint16_t> prefix(4096), stack;
    std::vector<uint8_t> suffix(4096);
    for (int i = 0; i < clear; ++i)
        suffix[size_t(i)] = uint8_t(i);
    stack.reserve(4097);
    int previous = -1;
    int first = 0;
    size_t bit = 0;
    size_t written = 0;
    const size_t totalBits = codes.size() * 8;

    while (written < pixelCount && bit + size_t(codeSize) <= totalBits)
    {
        int code = 0;
        // Codes are packed from the lowest bit up and may cross bytes: at 3 bits, 0x8C 0x01 gives
        // 4, 1, 6.
        for (int j = 0; j < codeSize; ++j, ++bit)
            code |= ((codes[bit >> 3] >> (bit & 7)) & 1) << j;

        if (code == clear)
        {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return;
        // The first code after a clear must be a plain index; it adds no table entry, since there
        // is no previous string to extend.
        if (previous < 0)
        {
            if (code >= clear)
                return;
            first = code;
            previous = code;
            emit(code);
            ++written;
            continue;
        }
        const int incoming = code;
        stack.clear();
        // A code equal to next names the entry this very step will add: the previous string plus
        // its own first index. With minCodeSize 2, codes 4, 1, 6 clear the table, emit 1, then
        // emit 1, 1.
        if (code >= next)
        {
            if (code > next)
                return; // a code that cannot exist yet: the data is damaged
            stack.push_back(uint16_t(first));
            code = previous;
        }
        // Walks from the last index back to the first. An entry's prefix is always a smaller code,
        // so the walk ends.
        while (code >= clear)
        {
            if (stack.size() >= 4096)
                return;
            stack.push_back(suffix[size_t(code)]);
            code = prefix[size_t(code)];
        }
        first = code;
        stack.push_back(uint16_t(first));
        // A full table stays as it is, and decoding goes on with 12-bit codes until a clear.
        if (next < 4096)
        {
            prefix[size_t(next)] = uint16_t(previous);
            suffix[size_t(next)] = uint8_t(first);
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        // Uses the code as read, because the walk has reduced code to its first index.
        previous = incoming;
        for (auto i = stack.rbegin(); i != stack.rend() && written < pixelCount; ++i, ++written)
            emit(*i);
    }
}
} // namespace

juce::Image SafeGifImageFormat::decodeImage(juce::InputStream& input)
{
    ImageDecodeReport report;
    return decodeReporting(input, report);
}

juce::Image SafeGifImageFormat::decodeReporting(juce::InputStream& input, ImageDecodeReport& report)
{
    // Every way out without an image below is a damaged file.
    report.failure = "The GIF file is damaged.";
    juce::MemoryBlock block;
    input.readIntoMemoryBlock(block);
    Reader r{static_cast<const uint8_t*>(block.getData()), block.getSize()};
    // 13 bytes are the 6-byte signature and the 7-byte screen descriptor, whose flags are at
    // offset 10.
    if (!r.has(13) || (memcmp(r.data, "GIF87a", 6) != 0 && memcmp(r.data, "GIF89a", 6) != 0))
        return {};
    r.position = 10;
    const int screenFlags = r.byte();
    r.position = 13;
    Palette palette;
    palette.fill(juce::PixelARGB(255, 0, 0, 0));
    if ((screenFlags & 0x80) != 0 && !readPalette(r, screenFlags, palette))
        return {};

    int transparent = -1;
    for (;;)
    {
        const int kind = r.byte();
        if (kind == 0x21)
        {
            const int label = r.byte();
            // position is at the block's size byte, the flags follow at +1 and the transparent
            // index at +4. Moving on by 5 leaves the terminating 0 for subBlocks.
            if (label == 0xF9 && r.has(6) && r.data[r.position] == 4)
            {
                if ((r.data[r.position + 1] & 1) != 0)
                    transparent = r.data[r.position + 4];
                r.position += 5;
            }
            if (label < 0 || !r.subBlocks(nullptr))
                return {};
            continue;
        }
        if (kind != 0x2C)
            return {}; // the trailer, or anything else, before an image: no image

        r.word(); // left
        r.word(); // top
        const int width = r.word();
        const int height = r.word();
        const int flags = r.byte();
        if (flags < 0)
            return {};
        if (!isSaneImageSize(width, height))
        {
            report.failure = imageSizeProblem(width, height);
            return {};
        }
        if ((flags & 0x80) != 0 && !readPalette(r, flags, palette))
            return {};
        const int minCodeSize = r.byte();
        if (minCodeSize < 1 || minCodeSize > 11)
            return {};
        std::vector<uint8_t> codes;
        r.subBlocks(&codes); // a cut-short image keeps what arrived
        // An LZW code of 12 bits stands for at most 4096 pixels.
        if (!couldHoldPixelData(int64_t(codes.size()), int64_t(width) * height, 4096 * 8 / 12))
        {
            // The bound passed above is 4096 * 8 / 12 = 2730 pixels per byte of codes.
            report.failure = "The GIF file is damaged: its data cannot hold " + juce::String(width) + " x " +
                             juce::String(height) + " pixels.";
            return {};
        }

        // Set after both palettes are read, or a local palette would overwrite the transparent
        // entry.
        const bool hasAlpha = transparent >= 0;
        if (hasAlpha)
            palette[size_t(transparent)] = juce::PixelARGB(0, 0, 0, 0);
        // Cleared, so pixels the codes never reach stay transparent, or black without alpha.
        juce::Image image(hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true,
                          juce::SoftwareImageType());
        juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
        const bool interlaced = (flags & 0x40) != 0;
        int x = 0, y = 0, pass = 0, step = interlaced ? 8 : 1;
        decodeLzw(codes, minCodeSize, size_t(width) * size_t(height),
                  [&](int index)
                  {
                      if (y < height)
                      {
                          // The mask keeps indices from code sizes above 8 inside the 256 entries.
                          const juce::PixelARGB colour = palette[size_t(index & 0xFF)];
                          uint8_t* p = bitmap.getPixelPointer(x, y);
                          if (hasAlpha)
                              reinterpret_cast<juce::PixelARGB*>(p)->set(colour);
                          else
                              reinterpret_cast<juce::PixelRGB*>(p)->set(colour);
                      }
                      if (++x < width)
                          return;
                      x = 0;
                      y += step;
                      // Interlaced rows come in four passes; a height of 5 gives rows 0, 4, 2, 1,
                      // 3. It is a loop because a small image can have empty passes: with height
                      // 2, row 0 is followed directly by row 1.
                      while (interlaced && y >= height && pass < 3)
                      {
                          ++pass;
                          y = pass == 1 ? 4 : pass == 2 ? 2 : 1;
                          step = pass == 1 ? 8 : pass == 2 ? 4 : 2;
                      }
                  });
        report.failure = {};
        return image;
    }
}
