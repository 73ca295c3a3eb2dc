#pragma once

#include "imaging/JpegExifReader.h"

#include <ostream>

// Listings of what the JPEG and Exif reader has read: the verbose listing of
// the Exif directories and the Huffman, quantisation and XMP sections, the
// labelled and the one-line summary of the record, and the IPTC records of an
// APP13 section. Every printer writes to the stream it is given and reads only
// inside the bytes it is handed.

// Exif tag names by tag number; null for an unknown tag.
const char* exifTagName(int tag);
// GPS tag names 0..30, each padded with blanks to 16 characters; null outside.
const char* gpsTagName(int tag);

// At most 16 values of one Exif entry ("..." after); text and undefined
// values in quotes with control characters dropped. value holds byteCount
// bytes in the section's byte order.
void printExifValue(std::ostream& out, const uint8_t* value, int format, uint32_t components, uint32_t byteCount,
                    bool motorola);

// Lists every tag of an Exif APP1 section (data from its length bytes on),
// indented four blanks per directory level; with dumpMap also where each
// directory lies and a hex dump of the Exif data in rows of 10 bytes.
void printExifListing(std::ostream& out, const uint8_t* data, uint32_t length, bool dumpMap);
// The Huffman tables of a DHT section and the tables of a DQT section with
// the quality each suggests.
void printDhtTables(std::ostream& out, const uint8_t* data, uint32_t length);
void printDqtTables(std::ostream& out, const uint8_t* data, uint32_t length);
// The XMP text in lines of at most 100 characters, blank lines left out.
void printXmpSection(std::ostream& out, const uint8_t* data, uint32_t length);

// One labelled line per field of the record that holds something.
void printJpegImageInfo(std::ostream& out);
// The file name, size, exposure, aperture, 35 mm focal length, flash and
// black-and-white state on one line.
void printConciseJpegImageInfo(std::ostream& out);
// The IPTC records of an APP13 section; showTags adds the messages about
// records and blocks it does not know.
void printIptcSection(std::ostream& out, const uint8_t* data, uint32_t length, bool showTags);
