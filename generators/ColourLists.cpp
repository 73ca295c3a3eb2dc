#include "generators/ColourLists.h"

#include <algorithm>
#include <cstdlib>

int nearestHueInList(const std::vector<int>& hues, int hue)
{
    int best = hue;
    int bestDistance = 720;
    for (int entry : hues)
    {
        const int d = hue - entry;
        const int distance = std::min({std::abs(d), std::abs(d - 360), std::abs(d + 360)});
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = entry;
        }
    }
    return best;
}
