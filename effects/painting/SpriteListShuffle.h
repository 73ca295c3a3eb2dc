#pragma once

#include "painting/sprites/Sprite.h"

#include <vector>

// Reorders a stroke list in place with draws from the shared seeded generator:
// one draw per position, so the order depends only on the generator's state and
// the list's length, and a render that reseeds first repeats its stroke order.
void shuffleSpriteList(std::vector<Sprite>& list);
