#pragma once

#include <vector>

// Operations on lists of colours and hues.

// The entry of the list nearest to the hue on the 360-degree circle (hues in
// whole degrees); of equally near entries the first wins. The result is the
// entry's value. An empty list leaves the hue as it is.
int nearestHueInList(const std::vector<int>& hues, int hue);
