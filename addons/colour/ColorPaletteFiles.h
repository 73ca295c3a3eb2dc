#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

// Colour palettes on disk: a named list of colours saved as a pair of files
// in one folder, "<name>.xqc" (the XML property list of the colours) and
// "<name>.jpg" (a 200 x 200 swatch picture, the palette's thumbnail).
// Colours are 32-bit words with the bytes alpha, red, green, blue in memory.
namespace ColorPalettes
{
// $XDG_DATA_HOME (or ~/.local/share), then the application name, then
// "ColorPalettes". Not created here: the first palette written creates it.
juce::File folder();

// The ".xqc" file of a palette name inside the folder: a name without an
// extension gets ".xqc", another extension is replaced. Names that would
// leave the folder (separators, "..", absolute paths) or are empty give false.
bool paletteFileFor(const juce::File& paletteFolder, const juce::String& name, juce::File& result);

// The swatch picture beside a palette file: the same base name with ".jpg".
juce::File swatchFileFor(const juce::File& paletteFile);

// The text of a palette file for these colours.
juce::String paletteText(const std::vector<uint32_t>& colours);

// The most colours a palette file is read with: the count is the file's own
// and must not make the reader loop or allocate without end.
constexpr int maximumColours = 1024;

// Reads a palette file. "totalColors" is 27 when missing and capped at
// maximumColours; missing channels read 255; values keep their low 8 bits.
// A file that is missing or not XML gives an empty list and readable false.
std::vector<uint32_t> readPalette(const juce::File& paletteFile, bool* readable = nullptr);
std::vector<uint32_t> readPaletteText(const juce::String& text, bool* readable = nullptr);

// Writes both files (swatch first), each under a temporary name renamed into
// place, so a failure leaves no half-written palette and an old palette of
// that name as it was. Creates the folder. On failure gives false and a
// sentence for the user in reason.
bool writePalette(const juce::File& paletteFile, const std::vector<uint32_t>& colours, juce::String& reason);

// The whole save as the user sees it: an unusable name or a failed write is
// reported in a message box; an existing palette is only replaced after
// "Overwrite Color Palette?" is answered with OK. done(true) runs only when
// the palette was written, done(false) otherwise; every box is asynchronous.
void savePalette(const juce::File& paletteFolder, const juce::String& name, const std::vector<uint32_t>& colours,
                 std::function<void(bool written)> done);
} // namespace ColorPalettes
