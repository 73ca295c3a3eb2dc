#pragma once

#include "imaging/ImageFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Fits a photo's Photoshop block (JPEG APP13 segments of image resources) to
// an image made from it, such as its painting: the thumbnails of the photo
// (resources 0x0409 and 0x040C) go, ResolutionInfo (0x03ED) states the
// image's resolution, IPTC and every other resource stays byte for byte, in
// order. ResolutionInfo holds pixels per inch (16.16 fixed point) and the
// units the photo chose to show them in, which stay; where the image states
// no resolution, only an aspect ratio, or one beyond what the resource holds,
// the resource is left out: any number it kept would contradict the image's
// other places. One too short to hold the numbers states none and stays.

// True when the payload (the segment's data without its length bytes) starts
// as a Photoshop block does: "Photoshop 3.0" and a zero byte.
bool isPhotoshopBlock(const uint8_t* payload, size_t size);

// Changes the payload in place. Resources of every signature the format
// allows are kept. Where a resource's signature, name or size does not fit in
// the block, the whole resources before it are kept and it and everything
// after it are left out: what follows damage cannot be found again. False,
// the payload unchanged, when it is not a Photoshop block or when nothing is
// left once the thumbnails are gone. No size from the block is trusted.
// resolution: the image's (of the upright image), as it states it elsewhere.
bool fitPhotoshopBlockToImage(std::vector<uint8_t>& payload, const ImageResolution& resolution);

// Fits the Photoshop block among a JPEG's header segments, in place. A block
// too large for one segment is spread over several APP13 segments, each
// beginning with the header and going on with the resources where the one
// before stopped: they are joined in file order, fitted as one block, and
// split again into as many segments as it needs, where the first stood. When
// the joined block is damaged, it is cut before the first resource that does
// not fit or that runs past a segment shorter than the others (a segment cut
// short: what follows it is out of place), unless fitting each segment alone
// (a writer that gave each segment a block of its own) keeps as much; then each
// is fitted in its place. A segment left with nothing is left out; segments
// other than Photoshop blocks stay as they are.
void fitPhotoshopSegmentsToImage(std::vector<JpegMarkerSegment>& segments, const ImageResolution& resolution);

// The resolution the Photoshop block among a JPEG's header segments states
// (ResolutionInfo, in pixels per inch), joined over its segments as fitting
// joins them; nothing where there is none, where it lies past damage, or
// where it states no positive numbers. Of the stored rows, as Exif's is.
ImageResolution resolutionStatedInPhotoshop(const std::vector<JpegMarkerSegment>& segments);
