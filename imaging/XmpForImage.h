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
// - tiff:XResolution, tiff:YResolution and tiff:ResolutionUnit state the
//   image's resolution (the one given, of the upright image) wherever the
//   photo's descriptions state them, in whichever form the value stands:
//   attribute, element text (references and CDATA read as XML reads them),
//   the rdf:value of a qualified value. A value that already reads as the
//   image's stays as written; another is written anew, "n/d" where the photo
//   wrote a rational and a decimal where it wrote one. Where one place's
//   form cannot be written so (a comment inside it, which readers may take
//   for part of the number, a resource, an array), every place of X, Y and
//   the unit goes, so that no place states another resolution and none is
//   left to be read for the other. Where no unit is stated TIFF means
//   inches: a resolution per centimetre is then stated in inches, and an
//   aspect ratio, which inches cannot state, leaves the resolutions out, as
//   does an image that states no resolution;
// - xmpNote:HasExtendedXMP names the extended XMP kept with the packet, or
//   goes with it;
// - creator, rights, keywords and every other property stay.
// The packet's text is edited in place: what goes is cut out, a changed value
// replaced, and every other byte (its UTF-8 text, its layout, the xpacket
// wrapper, what precedes it) stays as it was. Where a new value is longer
// than the old, the padding after the XML gives up the room; where that is
// too little, the values that do not fit go, the last first, and the
// resolutions all together where one of theirs would not fit.

// True when the payload (the segment's data without its length bytes) starts
// as an XMP packet's segment does.
bool isXmpPacket(const uint8_t* payload, size_t size);

// True for a segment of extended XMP: a part of a packet too large for one
// segment, found only through the main packet's HasExtendedXMP.
bool isExtendedXmp(const uint8_t* payload, size_t size);

// Changes the payload in place. False when it is not an XMP packet or its XML
// is not well formed (with namespaces): such a packet is better left out than
// copied. The packet loses its HasExtendedXMP.
// resolution: the image's, as it states it elsewhere (none where it states
// none).
bool fitXmpToImage(std::vector<uint8_t>& payload, uint32_t width, uint32_t height, const ImageResolution& resolution);

// The same with the photo's extended XMP, which a packet too large for one
// segment continues in segments of its own: `extension` holds the payloads
// of all the photo's extension segments, in any order. The parts of the one
// the packet names are joined by their offsets and the whole fitted as the
// packet is; on return `extension` holds the fitted whole in new segments,
// under the GUID of its new text, which the packet now names. It holds none
// where the packet names none, the extension is incomplete or damaged, or no
// property of the image is left in it; the packet then names none.
// The unit stated in either part is the unit of both.
bool fitXmpToImage(std::vector<uint8_t>& payload, std::vector<std::vector<uint8_t>>& extension, uint32_t width,
                   uint32_t height, const ImageResolution& resolution);

// The resolution a packet states of the stored picture (tiff:XResolution,
// tiff:YResolution and tiff:ResolutionUnit of the photo's own description,
// in any form the fitting reads, by the rule Exif's entries are read by: an
// X or Y of no size states none); none where it states none or cannot be
// read.
ImageResolution resolutionStatedInXmp(const uint8_t* payload, size_t size);

// True for an XMP packet whose XML reads (well formed, with namespaces): the
// one a painting keeps is the first such of the photo's.
bool isReadableXmpPacket(const uint8_t* payload, size_t size);
