#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Fits a photo's XMP packet (a JPEG APP1 segment) to an image made from it,
// such as its painting, so that it says nothing untrue of the file it is
// written into. The packet is edited as the XML it is, properties found by
// their namespace whatever prefix the photo binds to it, in attribute or in
// element form:
// - the images the photo carries go: the whole GImage and GDepth sets (a
//   phone's copy of the photo and its depth map, with what describes them),
//   xmp:Thumbnails, and xmpNote:HasExtendedXMP, which points at the extension
//   segments that carry such images (they are left out: see isExtendedXmp);
// - where it states them, tiff:Orientation becomes 1 (the image is upright)
//   and tiff:ImageWidth/ImageLength and exif:PixelXDimension/PixelYDimension
//   become the image's size;
// - creator, rights, keywords and every other property stay; the xpacket
//   wrapper and its padding stay, the padding shortened where the packet
//   would no longer fit in a segment.

// True when the payload (the segment's data without its length bytes) starts
// as an XMP packet's segment does.
bool isXmpPacket(const uint8_t* payload, size_t size);

// True for a segment of extended XMP: a part of a packet too large for one
// segment, found only through the main packet's HasExtendedXMP.
bool isExtendedXmp(const uint8_t* payload, size_t size);

// Changes the payload in place. False when it is not an XMP packet or its XML
// cannot be read: such a packet is better left out than copied.
bool fitXmpToImage(std::vector<uint8_t>& payload, uint32_t width, uint32_t height);
