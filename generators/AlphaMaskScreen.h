#pragma once

class SxImageAlphaByte;
struct PixelBox;

// Screens one mask into another in place: d becomes d + (255 - d) × s / 255
// (integer division). The whole target, or the rows and columns of the box
// (edges inclusive), limited to where both masks have bytes; elsewhere the
// source counts as 0 and the target is left as it is.
void screenAlphaMask(SxImageAlphaByte& target, const SxImageAlphaByte& source, const PixelBox* box = nullptr);
