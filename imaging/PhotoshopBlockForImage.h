#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Fits a photo's Photoshop block (a JPEG APP13 segment of image resources)
// to an image made from it, such as its painting: the thumbnails of the photo
// (resources 0x0409 and 0x040C) go, IPTC and every other resource stays byte
// for byte, in order.

// True when the payload (the segment's data without its length bytes) starts
// as a Photoshop block does: "Photoshop 3.0" and a zero byte.
bool isPhotoshopBlock(const uint8_t* payload, size_t size);

// Changes the payload in place. False when it is not a Photoshop block, when a
// resource's signature, name or size does not fit in it, or when nothing is
// left once the thumbnails are gone: such a block is better left out than
// copied. No size from the block is trusted.
bool fitPhotoshopBlockToImage(std::vector<uint8_t>& payload);
