#pragma once

#include "imaging/ImageResolution.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Fits a photo's Exif block to an image made from it, such as its painting,
// so that the block tells the truth about the file it is written into.

// The payload is an APP1 segment's data without its length bytes: "Exif",
// two zero bytes, then the TIFF structure. It is changed in place:
// - the thumbnail directory (the one the first directory links to) goes, with
//   the link, its values and the thumbnail's bytes: the bytes past everything
//   the kept directories use are cut off, and thumbnail bytes lying between
//   kept ones are cleared;
// - the pixel sizes the block states (ImageWidth and ImageLength in the first
//   directory, PixelXDimension and PixelYDimension in the Exif directory)
//   become width and height, as SHORT where the entry was a SHORT and the
//   value fits, else as LONG;
// - the orientation the first directory states becomes 1, upright, as a
//   SHORT whatever type the photo's entry had: the image is made from the
//   photo turned upright; an orientation in the Exif directory, where it does
//   not belong, is left out;
// - the XResolution, YResolution and ResolutionUnit of the first directory
//   state `resolution`, the image's own (upright, the one its other places
//   state): entries that state it already stay as they are, others take it as
//   a RATIONAL in their value's place (a whole number inline where the entry
//   holds it inline), the unit as a SHORT; without a unit entry, which means
//   inches, centimetres are stated as inches. One number alone stands for
//   both, so it stays only for square pixels. The three entries are left out
//   where the block states no
//   resolution (an X or Y of no size, such as 0 or 1/0, read as
//   ExifNumbers::resolution reads it), where the image states none (square
//   pixels of no unit, which say nothing, stay), and where their places
//   cannot state it: the image states its resolution elsewhere.
// Every other byte stays as it was. No offset or count from the block is
// trusted: what lies outside it is left alone.
// False when the payload is not an Exif block whose first directory can be
// read; such a block describes nothing a reader can use and is better left
// out than copied.
bool fitExifToImage(std::vector<uint8_t>& payload, uint32_t width, uint32_t height, const ImageResolution& resolution);

// Swaps the resolution across and down that the first directory of an Exif
// payload states (XResolution and YResolution), as turning the image by a
// quarter swaps them; an entry stated alone moves to the other tag. The
// entries keep their places, so the directory stays sorted; no byte a value
// shares with anything else the block uses is written. False when the
// payload is no readable Exif block or states neither.
bool swapExifResolution(uint8_t* payload, size_t size);
