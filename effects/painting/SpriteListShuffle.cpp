#include "effects/painting/SpriteListShuffle.h"

#include "imaging/SxRandom.h"

#include <algorithm>
#include <utility>

void shuffleSpriteList(std::vector<Sprite>& list)
{
    const size_t n = list.size();
    // Every position, the last one included, draws once and swaps with any
    // position. The draw is below 1, but r × n can still round up to n in
    // float for a long list, so the index is kept inside the list.
    for (size_t i = 0; i < n; ++i)
    {
        const float r = seededRandomFloat();
        const size_t k = std::min(static_cast<size_t>(r * static_cast<float>(n)), n - 1);
        std::swap(list[i], list[k]);
    }
}
