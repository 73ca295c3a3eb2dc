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

// While one of these lives on a thread, a buffer that cannot be had there
// throws std::bad_alloc instead of coming back null. A full-size render holds
// one: a photo too large for the memory then ends the render where the first
// buffer is refused, as any other failed allocation does, instead of at the
// first step that uses an image without pixels. Bands of rows run for such a
// thread throw too (see runRowBands).
class PixelShortageThrows
{
public:
    PixelShortageThrows();
    ~PixelShortageThrows();
    PixelShortageThrows(const PixelShortageThrows&) = delete;
    PixelShortageThrows& operator=(const PixelShortageThrows&) = delete;

    static bool isActive();
};

// Whether byteCount bytes of address space can be had now, beside what the
// process holds (a limit on it, or a machine short of it, refuses more): the
// room is mapped without pages and given back at once.
bool pixelMemoryCanBeHad(size_t byteCount);

// Unmaps the kept buffers (tests, and a caller done with large images).
void releaseKeptPixelMemory();
// The bytes of the kept buffers.
size_t keptPixelMemoryBytes();
