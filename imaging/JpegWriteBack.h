#pragma once

#include "imaging/JpegExifReader.h"

#include <juce_core/juce_core.h>

#include <ctime>
#include <ostream>
#include <vector>

// Editing and writing back what readJpegFile left in the process-wide section
// list and record: the Exif date, the orientation and the thumbnail, the
// sections themselves, and the whole file. Messages go to the stream the
// caller gives. Files are replaced through a temporary file and a rename, so
// a failed write leaves the old file as it was.

// Reads "year:month:day hour:minute[:second]" (any one separator between the
// date parts) into the record, or "month.day.year ..." when the first number
// is at most 12, the third above 2000 and the third character is '.'. Month
// 0-11, year since 1900, weekday and daylight flag -1. False for fewer than
// five numbers.
bool parseExifDateTime(std::tm& record, const char* text);

// Writes 1 into every orientation value of the first Exif section and returns
// the name of the former orientation ("rotate 90" for 6); null when there is
// no orientation tag or a value has a format other than 1, 3, 4, 6 or 9.
const char* clearExifOrientation();

// Replaces the first APP1 section by a 134-byte Exif section holding only
// the date (the record's date when it has one, else the file time in local
// time), the date of the original and an empty thumbnail, and parses it.
void createMinimalExifSection();

// The first section of the type; null when there is none.
JpegSection* findJpegSection(int type);
// Removes the first section of the type among all but the last; false when
// there was none.
bool removeJpegSectionType(int type);
// Removes, among all but the last section, every section the file format
// does not need and that carries none of the kept metadata; false when none.
bool removeUnknownJpegSections();
// Keeps the first Exif APP1, COM, APP13 and XMP sections, in that order.
void keepOnlyMetadataSections();
// Inserts a section: APP1 first, others after the leading APP0/APP1 sections.
void insertJpegSection(int type, std::vector<uint8_t> data);

// Writes the sections read with the image data (kJpegReadImageData) as a
// JPEG file, with a JFIF header when the list starts with neither APP0 nor
// APP1. False, with the reason in the messages, when the list does not hold
// the whole file or the file cannot be written.
bool writeJpegFile(const juce::File& destination, std::ostream& messages);

// Writes the Exif thumbnail's bytes to the file ("-" for standard output).
// False when there is none or it does not lie inside its section.
bool saveExifThumbnail(const juce::String& path, std::ostream& messages);
// Replaces the thumbnail at the end of the Exif data with the file's bytes,
// or removes it when the file is null, and updates the thumbnail length and
// the section length. The file is not written: writeJpegFile does that.
bool replaceExifThumbnail(const juce::File* thumbnail, std::ostream& messages);

// Renames every file named like the path's base with any extension to the new
// base with that extension, listing each ("old --> new"); the number renamed.
int renameAssociatedFiles(const juce::File& path, const juce::File& newBase, std::ostream& messages);
// Creates the missing folders above the path; false (with a message) when one
// cannot be made or a file is in the way.
bool createPathFolders(const juce::File& path, std::ostream& messages);
// The name in the folder; a name that is absolute or begins with '.' stands
// for itself (relative names from the working folder).
juce::File joinPath(const juce::File& folder, const juce::String& name);

// The names of the Exif orientation codes 0..8; null outside them.
const char* exifOrientationName(int code);
