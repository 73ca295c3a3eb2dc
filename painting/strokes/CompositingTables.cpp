/*
 * Replaces the divisions of alpha compositing by table lookups and blends single pixels with them.
 * Both blends reduce source alpha × weight to a laid-on alpha and hand it to one shared routine,
 * which fetches the tables itself, so no caller has to build them first. The tables are not
 * written to once built.
 */
#include "painting/strokes/CompositingTables.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace
{
uint8_t clampedByte(double v)
{
    if (!(v > 0.0)) // also the quotient by zero, which is not a number
        return 0;
    return uint8_t(std::min(v, 255.0));
}

std::unique_ptr<CompositingTables> makeTables()
{
    auto t = std::make_unique<CompositingTables>();
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            t->multiply[i][j] = clampedByte(double(std::round(float(j) / 255.0f * float(i))));
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            t->divide[i][j] = j == 0 ? 0 : clampedByte(std::round(double(i) / double(j) * 255.0));
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            t->alphaOver[i][j] = uint8_t(int(float(j * (255 - i)) / 255.0f + float(i)));
    return t;
}

// The blend both table functions share, once a has been found.
void blendByTables(uint8_t* d, const uint8_t* s, int a)
{
    if (a >= 255)
    {
        std::copy(s, s + 4, d);
        return;
    }
    const CompositingTables& t = buildCompositingTables();
    // c is never below a, so c - a is a valid row. With a = 128 over an opaque pixel c is 255 and
    // the shares are 128 and 127; channels 200 and 100 then give 100 + 50 = 150.
    const int c = t.alphaOver[d[0]][a];
    if (c == 0)
        return;
    d[0] = uint8_t(c);
    const int sourceShare = t.divide[a][c];
    const int destinationShare = t.divide[c - a][c];
    const int keep = sourceShare + destinationShare > 256 ? destinationShare : 255 - sourceShare;
    for (int k = 1; k < 4; ++k)
        d[k] = uint8_t(t.multiply[s[k]][sourceShare] + t.multiply[d[k]][keep]);
}
} // namespace

const CompositingTables& buildCompositingTables()
{
    static std::once_flag once;
    static std::unique_ptr<CompositingTables> tables;
    std::call_once(once, [] { tables = makeTables(); });
    return *tables;
}

void pickUpColour(uint8_t* destination, const uint8_t* source, int weight)
{
    const int b = source[0];
    const int w = std::min(weight, 255);
    // A product up to 255 would shift down to 0. The largest, 255 × 255, gives 65025 >> 8 = 254.
    if (b == 0 || w <= 0 || w * b <= 255)
        return;
    blendByTables(destination, source, (w * b) >> 8);
}

void depositColour(uint8_t* destination, const uint8_t* source, int weight)
{
    const int b = source[0];
    // The cap keeps the product with a byte within int.
    const int w = std::min(weight, 65025);
    if (b == 0 || w <= 0 || w * b <= 65535)
        return;
    blendByTables(destination, source, (w * b) >> 16);
}
