#pragma once

#include "imaging/ImageResolution.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Fits a photo's XMP packet (a JPEG APP1 segment) to an image made from it,
// such as its painting, so that it says nothing untrue of the file it is
// written into. Properties are found by their namespace as XML reads it
// (references expanded), whatever prefix the photo binds to it, in attribute
// or in element form; only the photo's own descriptions (the children of
// rdf:RDF) are edited, never what describes another document inside a
// property's value (xmpMM:Pantry, xmpMM:History, xmpMM:DerivedFrom):
// - what describes data the image does not hold goes: the whole GImage and
//   GDepth sets (a phone's copy of the photo and its depth map), a motion
//   photo's GCamera:MicroVideo* and GCamera:MotionPhoto*, an HDR photo's
//   gain map (Adobe's hdrgm set, Apple's HDRGainMap and apdi sets), the
//   Container:Directory of the items appended to the file and
//   xmp:Thumbnails;
// - where it states them, tiff:Orientation becomes 1 (the image is upright)
//   and tiff:ImageWidth/ImageLength and exif:PixelXDimension/PixelYDimension
//   become the image's size: their text, or the rdf:value of a qualified
//   value; a form whose value is no text to change (rdf:resource, an array)
//   goes;
// - where the image's pixels were turned upright by a quarter from the
//   photo's stored rows, tiff:XResolution and tiff:YResolution change places:
//   their values swap where each is stated once as a plain number, and stay
//   otherwise (whatever orientation the packet itself states: it may
//   disagree with the one the pixels were turned by);
// - xmpNote:HasExtendedXMP names the extended XMP kept with the packet, or
//   goes with it;
// - creator, rights, keywords and every other property stay.
// The packet's text is edited in place: what goes is cut out, a changed value
// replaced, and every other byte (its UTF-8 text, its layout, the xpacket
// wrapper, what precedes it) stays as it was. Where a new value is longer
// than the old, the padding after the XML gives up the room; where that is
// too little, the sizes that do not fit go, the last first.

// True when the payload (the segment's data without its length bytes) starts
// as an XMP packet's segment does.
bool isXmpPacket(const uint8_t* payload, size_t size);

// True for a segment of extended XMP: a part of a packet too large for one
// segment, found only through the main packet's HasExtendedXMP.
bool isExtendedXmp(const uint8_t* payload, size_t size);

// Changes the payload in place. False when it is not an XMP packet or its XML
// is not well formed (with namespaces): such a packet is better left out than
// copied. The packet loses its HasExtendedXMP.
// turnedByQuarter: the image's pixels were turned upright by a quarter from
// the photo's stored rows.
bool fitXmpToImage(std::vector<uint8_t>& payload, uint32_t width, uint32_t height, bool turnedByQuarter = false);

// The same with the photo's extended XMP, which a packet too large for one
// segment continues in segments of its own: `extension` holds the payloads
// of all the photo's extension segments, in any order. The parts of the one
// the packet names are joined by their offsets and the whole fitted as the
// packet is; on return `extension` holds the fitted whole in new segments,
// under the GUID of its new text, which the packet now names. It holds none
// where the packet names none, the extension is incomplete or damaged, or no
// property of the image is left in it; the packet then names none.
bool fitXmpToImage(std::vector<uint8_t>& payload, std::vector<std::vector<uint8_t>>& extension, uint32_t width,
                   uint32_t height, bool turnedByQuarter);

// The resolution a packet states of the stored picture (tiff:XResolution,
// tiff:YResolution and tiff:ResolutionUnit of the photo's own description,
// in any form the fitting reads); none where it states none or cannot be
// read.
ImageResolution resolutionStatedInXmp(const uint8_t* payload, size_t size);
