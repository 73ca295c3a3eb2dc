#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

// Reads the header sections of a JPEG file (everything before the compressed
// scan) into a process-wide section list and parses the Exif data of its APP1
// section into one process-wide record. Image loading reads the orientation
// from it to turn photos upright, the application frame also the resolution.
// The state is unguarded: one read runs at a time.

// Pseudo section types beside the marker bytes 0xC0..0xFE.
constexpr int32_t kJpegSectionXmp = 0x10E1;
constexpr int32_t kJpegSectionImageData = 0x123;

// Mode bits of readJpegFile and readJpegSections.
constexpr int kJpegReadMetadata = 1;  // keep and parse APP1, APP13 and COM
constexpr int kJpegReadImageData = 2; // keep the compressed image data too
// What image loading passes: metadata, and no complaint about a non-JPEG file.
constexpr int kJpegReadForLoading = 5;

struct JpegSection
{
    // The section from its two big-endian length bytes on; for the image-data
    // pseudo-section the raw bytes after the start-of-scan header.
    std::vector<uint8_t> data;
    int32_t type = 0;
    // The stored section length (counting the two length bytes), or the byte
    // count of the pseudo-section.
    int32_t size = 0;
};

struct JpegImageInfo
{
    char fileName[261];
    std::time_t fileDateTime;
    uint8_t jfifPresent;
    uint8_t jfifUnits;
    int16_t jfifXDensity;
    int16_t jfifYDensity;
    uint32_t fileSize;
    char cameraMake[32];
    char cameraModel[40];
    char dateTime[20];
    uint32_t imageHeight;
    uint32_t imageWidth;
    int32_t exifOrientation;
    int32_t isColour;
    int32_t jpegProcess;
    int32_t flashUsed;
    float focalLength;
    float exposureTime;
    float apertureFNumber;
    float subjectDistance;
    float ccdWidth;
    float exposureBias;
    float digitalZoomRatio;
    int32_t focalLength35mm;
    int32_t whiteBalance;
    int32_t meteringMode;
    int32_t exposureProgram;
    int32_t exposureMode;
    int32_t isoEquivalent;
    int32_t lightSource;
    int32_t distanceRange;
    // The resolution the first directory states, read as every reader of
    // Exif reads it (ExifNumbers::resolution); all 0 where it states none.
    float xResolution;
    float yResolution;
    int32_t resolutionUnit;
    char comment[2000];
    int32_t commentWideChars;
    uint32_t thumbnailOffset;
    uint32_t thumbnailSize;
    uint32_t largestExifOffset;
    uint8_t thumbnailAtEnd;
    int32_t thumbnailSizeOffset;
    int32_t dateTimeOffsets[10];
    int32_t dateTimeCount;
    int32_t gpsPresent;
    char gpsLatitude[31];
    char gpsLongitude[31];
    char gpsAltitude[20];
    int32_t qualityGuess;
};

// The process-wide record that readJpegFile fills.
JpegImageInfo& getJpegImageInfo();

// The process-wide section list, and whether it holds the whole file.
const std::vector<JpegSection>& getJpegSections();
bool jpegSectionsHoldWholeFile();

// The same list for the write-back functions, which edit it in place.
std::vector<JpegSection>& editJpegSections();

// Where the orientation values of the last Exif section parsed lie (offsets
// from its TIFF header, each checked to hold its value) and their format
// codes, and the byte order of that section.
struct ExifOrientationPlaces
{
    int count = 0;
    uint32_t offsets[2] = {};
    int formats[2] = {};
};
ExifOrientationPlaces getExifOrientationPlaces();
bool exifUsesMotorolaOrder();

// Empties the section list (freeing what an earlier read left) for a new read.
void resetJpegSections();

// Frees every section, clears the whole record to zero.
void discardJpegSections();

// Opens the file, reads its sections, closes it; 1 on success, 0 otherwise.
// In mode 5 a file that opens always gives 1 and its sections stay listed.
int readJpegFile(const char* path, int mode);

// Reads the marker sections of an open file into the list and fills the
// record; 1 on success, 0 for a file that is not a JPEG or is cut short.
// Every field the reader sets is cleared first, so nothing of the file read
// before shows through.
int readJpegSections(std::FILE* file, int mode);

// Parses one Exif APP1 section: data from its length bytes on, length as
// stored (counting the length bytes). Never reads past data + length.
void processExifSection(const uint8_t* data, uint32_t length);

// Converts one Exif value of the given format code, in the current byte
// order; 0 for codes that are not numbers.
double convertExifFormat(const uint8_t* value, int format);

// Silences the non-fatal messages that the reader writes to standard error.
void setExifMessagesSuppressed(bool suppressed);
