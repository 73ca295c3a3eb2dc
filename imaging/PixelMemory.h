#pragma once

#include <cstddef>
#include <cstdint>

// The pixel buffers of the byte image classes, zeroed like calloc's and null
// when there is not enough memory; every owner frees with releasePixelMemory.
//
// Large buffers are mapped with transparent huge pages allowed, and a freed
// large buffer is kept for the next image of about its size: a render
// allocates and frees several images of the photo's size in turn, and
// touching fresh pages costs far more than zeroing pages already mapped
// (on a virtual machine many times more than the work on the pixels).
uint8_t* allocatePixelMemory(size_t byteCount);
void releasePixelMemory(uint8_t* pixels);

// Unmaps the kept buffers (tests, and a caller done with large images).
void releaseKeptPixelMemory();
// The bytes of the kept buffers.
size_t keptPixelMemoryBytes();
