/*
 * Draws colour lists as swatches, collects them from pictures and recolours pictures to fit them.
 * A pixel can be matched by nearest hue, by nearest weighted colour, or by projection onto the
 * line through the listed colours. The recolouring functions change the image in place through
 * forEachPixel, which passes a pointer to four bytes with red, green and blue at 1 to 3. Where two
 * palette entries are equally near, the earlier one wins, so sorting a palette first can change
 * the result as well as the list.
 */
#include "generators/ColourLists.h"

#include "algorithms/HsvHsl.h"
#include "generators/ReplaceColorsInImageThread.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace
{
// Fills the inclusive rectangle, clipped to the picture. (The image's own
// fillRect reads a box of all zeros as "the whole image", which a one-pixel
// cell at the origin would be.)
void fillCell(SxImageRgbaBytes& picture, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour)
{
    // Clipping can leave right below left or bottom below top, as with a cell of zero width; the
    // loops then store nothing.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, picture.width - 1);
    bottom = std::min(bottom, picture.height - 1);
    for (int32_t y = top; y <= bottom; ++y)
    {
        uint8_t* p = picture.getRow(y) + size_t(left) * 4;
        for (int32_t x = left; x <= right; ++x, p += 4)
            ColourWord::store(p, colour);
    }
}
// Green weighs most and blue least: full green gives about 150 and full blue about 28, so blue
// sorts ahead of green.
float luminance(uint32_t c)
{
    return float(ColourWord::red(c)) * 0.3f + float(ColourWord::green(c)) * 0.59f + float(ColourWord::blue(c)) * 0.11f;
}

// Exchange sort: a later entry swaps in only when strictly darker, so entries
// of equal luminance keep their order.
void sortByLuminance(std::vector<uint32_t>& palette)
{
    for (size_t i = 0; i + 1 < palette.size(); ++i)
        for (size_t k = i + 1; k < palette.size(); ++k)
            if (luminance(palette[k]) < luminance(palette[i]))
                std::swap(palette[k], palette[i]);
}

// Walks width * height pixels as a single run, which relies on the rows following each other
// without gaps.
template <typename PerPixel> void forEachPixel(SxImageRgbaBytes& image, PerPixel&& f)
{
    if (image.pixels == nullptr)
        return;
    uint8_t* p = image.pixels;
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i, p += 4)
        f(p);
}

// An image object over some rows of another image, owning nothing.
SxImageRgbaBytes rowsOf(SxImageRgbaBytes& image, int32_t firstRow, int32_t rowCount)
{
    // With no rows the pointer is null, which forEachPixel takes as nothing to do; this happens to
    // the upper half of a one-row image.
    return SxImageRgbaBytes(image.width, rowCount, rowCount > 0 ? image.getRow(firstRow) : nullptr);
}
} // namespace

int nearestHueInList(const std::vector<int>& hues, int hue)
{
    // Starting from the hue itself means an empty list returns it unchanged.
    int best = hue;
    int bestDistance = 720;
    for (int entry : hues)
    {
        const int d = hue - entry;
        // Hues lie on a circle, so the difference is also tried a full turn either way: 350
        // against 10 gives 340, 20 and 700, hence a distance of 20.
        const int distance = std::min({std::abs(d), std::abs(d - 360), std::abs(d + 360)});
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = entry;
        }
    }
    return best;
}

void drawColorSwatches(SxImageRgbaBytes& picture, std::vector<uint32_t> colours)
{
    if (picture.pixels == nullptr)
        return;
    fill(picture, ColourWord::make(255, 0, 0, 0));
    const int32_t n = int32_t(colours.size());
    if (n == 0)
        return;
    // Starts from a nearly square layout. Seven colours give 2 rows of 3, which is one cell short,
    // so a third row is added; the remainder is always smaller than a row, so one extra row is
    // enough.
    int32_t rows = int32_t(std::sqrt(double(n)));
    const int32_t columns = n / rows;
    if (rows * columns < n)
        ++rows;
    // Whole-number cell sizes can leave a strip at the right and bottom, which stays black like
    // the cells past the last colour.
    const int32_t cellHeight = picture.height / rows;
    const int32_t cellWidth = picture.width / columns;
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            const int32_t k = column + row * columns;
            if (k >= n)
                continue;
            fillCell(picture, column * cellWidth, row * cellHeight, (column + 1) * cellWidth - 1,
                     row * cellHeight + cellHeight - 1, colours[size_t(k)]);
        }
}

void drawColourSwatchColumns(SxImageRgbaBytes& picture, const std::vector<uint32_t>& colours)
{
    if (picture.pixels == nullptr)
        return;
    const int32_t side = picture.width / 20;
    for (size_t j = 0; j < colours.size(); ++j)
    {
        // Eleven swatches go down each column before the next begins: colour 25 lands in column 2,
        // row 3.
        const int32_t column = int32_t(j / 11);
        const int32_t row = int32_t(j % 11);
        // The far edges are inclusive, so each swatch reaches one pixel into its neighbours, and a
        // neighbour drawn later covers that line again. Nothing is cleared first, so the rest of
        // the picture stays visible.
        fillCell(picture, column * side, row * side, column * side + side, (row + 1) * side, colours[j]);
    }
}

void snapHuesToList(const std::vector<int>& hues, SxImageRgbaBytes& image)
{
    if (hues.empty())
        return;
    forEachPixel(image, [&](uint8_t* p) {
        // The three variables enter the conversion as red, green and blue and leave it as hue,
        // saturation and value; hsvToRgb reverses that. Only the hue is replaced in between, and
        // the byte at p[0] is not touched.
        int h = p[1], s = p[2], v = p[3];
        rgbToHsv(h, s, v);
        h = nearestHueInList(hues, h);
        hsvToRgb(h, s, v);
        p[1] = uint8_t(h);
        p[2] = uint8_t(s);
        p[3] = uint8_t(v);
    });
}

void snapHuesToPalette(const std::vector<uint32_t>& colours, SxImageRgbaBytes& image)
{
    // Only the hues of the palette count here; its saturation and brightness have no effect on the
    // picture.
    std::vector<int> hues;
    hues.reserve(colours.size());
    for (uint32_t c : colours)
    {
        int h = ColourWord::red(c), s = ColourWord::green(c), v = ColourWord::blue(c);
        rgbToHsv(h, s, v);
        hues.push_back(h);
    }
    snapHuesToList(hues, image);
}

std::vector<uint32_t> collectUniqueColors(const SxImageRgbaBytes& image)
{
    std::vector<uint32_t> colours;
    if (image.pixels == nullptr)
        return colours;
    // The set only answers "seen before?"; the list keeps the order.
    std::unordered_set<uint32_t> seen;
    const uint8_t* p = image.pixels;
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i, p += 4)
    {
        const uint32_t word = ColourWord::load(p);
        // The second member is true only when the word was not yet in the set, so colours are
        // listed in the order they first appear.
        if (seen.insert(word).second)
            colours.push_back(word);
    }
    return colours;
}

int nearestPaletteIndex(const std::vector<uint32_t>& palette, uint32_t pixel)
{
    const double r = ColourWord::red(pixel), g = ColourWord::green(pixel), b = ColourWord::blue(pixel);
    // An empty palette also gives 0, which is no valid index then, so callers must test for it as
    // replacePixelsByPalette does.
    int best = 0;
    int bestDistance = 16581375;
    for (size_t i = 0; i < palette.size(); ++i)
    {
        const double dr = (r - ColourWord::red(palette[i])) * 0.3;
        const double dg = (g - ColourWord::green(palette[i])) * 0.59;
        const double db = (b - ColourWord::blue(palette[i])) * 0.11;
        // The weights are applied before squaring: a difference of 10 counts 9 in red, 34 in green
        // and 1 in blue. Fractions are cut off, so distances that differ by less than 1 can tie.
        const int distance = int(dr * dr + dg * dg + db * db);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

void replacePixelsByPalette(SxImageRgbaBytes& image, const std::vector<uint32_t>& palette)
{
    if (palette.empty())
        return;
    forEachPixel(image, [&](uint8_t* p) {
        ColourWord::store(p, palette[size_t(nearestPaletteIndex(palette, ColourWord::load(p)))]);
    });
}

void replaceColors(SxImageRgbaBytes& image, std::vector<uint32_t>& palette, bool sortFirst)
{
    if (sortFirst)
        sortByLuminance(palette);
    replacePixelsByPalette(image, palette);
}

void replaceColorsThreaded(SxImageRgbaBytes& image, std::vector<uint32_t>& palette, bool sortFirst)
{
    // The palette is put in its final order before the workers are given it. The caller's list
    // stays sorted afterwards, even if the image has no pixels.
    if (sortFirst)
        sortByLuminance(palette);
    if (image.pixels == nullptr || palette.empty())
        return;
    // An odd row goes to the lower half: 5 rows split into 2 and 3. The halves share no pixels, so
    // the workers need no lock.
    const int32_t upperRows = image.height / 2;
    SxImageRgbaBytes upper = rowsOf(image, 0, upperRows);
    SxImageRgbaBytes lower = rowsOf(image, upperRows, image.height - upperRows);
    auto first = std::make_unique<ReplaceColorsInImageThread>(upper, palette);
    auto second = std::make_unique<ReplaceColorsInImageThread>(lower, palette);
    // A worker that cannot start leaves its band to the calling thread.
    const bool firstRuns = first->startThread();
    const bool secondRuns = second->startThread();
    if (!firstRuns)
        replacePixelsByPalette(upper, palette);
    if (!secondRuns)
        replacePixelsByPalette(lower, palette);
    // Both workers write into the caller's pixels, so neither may outlive this call; -1 waits
    // without a time limit. A thread that never started returns at once.
    first->waitForThreadToExit(-1);
    second->waitForThreadToExit(-1);
}

int indexOfColour(const std::vector<uint32_t>& colours, uint32_t colour)
{
    const auto found = std::find(colours.begin(), colours.end(), colour);
    return found == colours.end() ? -1 : int(found - colours.begin());
}

int nearestPointOnColourPath(const std::vector<uint32_t>& path, uint32_t& colour)
{
    // Read once before the loop, because colour is overwritten whenever a nearer segment is found,
    // and later segments must still be measured from the original.
    const float r = ColourWord::red(colour), g = ColourWord::green(colour), b = ColourWord::blue(colour);
    int result = 0;
    int bestDistance = 16581375;
    // The result is the index of the segment's end point, so it is at least 1 once a segment
    // exists. A path of fewer than two colours returns 0 and leaves the colour alone.
    for (size_t i = 1; i < path.size(); ++i)
    {
        const float r0 = ColourWord::red(path[i - 1]), g0 = ColourWord::green(path[i - 1]),
                    b0 = ColourWord::blue(path[i - 1]);
        const float dr = float(ColourWord::red(path[i])) - r0, dg = float(ColourWord::green(path[i])) - g0,
                    db = float(ColourWord::blue(path[i])) - b0;
        float t = 0.0f;
        const float lengthSquared = dr * dr + dg * dg + db * db;
        // Two equal neighbours on the path make a segment of no length; t then stays 0 and the
        // division by zero is avoided.
        if (lengthSquared != 0.0f)
            t = std::clamp(((g - g0) * dg + (r - r0) * dr + (b - b0) * db) / lengthSquared, 0.0f, 1.0f);
        // On the segment from black to (200, 0, 0), the colour (50, 30, 0) gives t = 0.25, the
        // point (50, 0, 0) and a distance of 900. The clamp on t keeps the point between the two
        // ends.
        const float pr = r0 + t * dr, pg = g0 + t * dg, pb = b0 + t * db;
        const int distance = int((r - pr) * (r - pr) + (g - pg) * (g - pg) + (b - pb) * (b - pb));
        if (distance < bestDistance)
        {
            bestDistance = distance;
            colour = ColourWord::make(255, uint8_t(int(pr)), uint8_t(int(pg)), uint8_t(int(pb)));
            result = int(i);
        }
    }
    return result;
}

void snapToColourPath(SxImageRgbaBytes& image, const std::vector<uint32_t>& path)
{
    forEachPixel(image, [&](uint8_t* p) {
        uint32_t word = ColourWord::load(p);
        // Only the changed word is used, not the returned index. With fewer than two path colours
        // the word keeps its value, but the noise below is still added.
        nearestPointOnColourPath(path, word);
        const uint8_t channels[3] = {ColourWord::red(word), ColourWord::green(word), ColourWord::blue(word)};
        for (int c = 0; c < 3; ++c)
        {
            // Noise from -1.5 up to 1.5, drawn separately for each channel, turns 100 into 98 to
            // 101 and breaks up flat steps. It comes from the system generator, so runs differ.
            // Without the clamp a channel of 0 could reach -1 and wrap to 255.
            const float dither = (systemRandomFloat() - 0.5f) * 3.0f;
            p[c + 1] = uint8_t(std::clamp(int(dither + float(channels[c])), 0, 255));
        }
    });
}
