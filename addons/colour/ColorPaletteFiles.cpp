/*
 * Turns a list of 32-bit colours into a property list and a JPEG swatch, and reads the property
 * list back. Saving starts in savePalette, which settles the name through paletteFileFor, asks
 * before replacing and then runs writePalette; that writes the picture first and the text from
 * paletteText second. Reading goes through readPalette to readPaletteText, which uses the same key
 * names as paletteText, so a change to a key must be made in both. No state is kept between calls.
 */
#include "addons/colour/ColorPaletteFiles.h"

#include "generators/ColourLists.h"
#include "imaging/FileReplacement.h"
#include "imaging/SafeJpegImageFormat.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxPropertySet.h"
#include "platform/ApplicationIdentity.h"
#include "platform/UserFolders.h"

namespace ColorPalettes
{
namespace
{
constexpr int coloursWhenCountMissing = 27;

void showMessage(const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle(title)
                                     .withMessage(text)
                                     .withButton("OK"),
                                 nullptr);
}
} // namespace

juce::File folder()
{
    return UserFolders::localApplicationData()
        .getChildFile(ApplicationIdentity::current().getApplicationName())
        .getChildFile("ColorPalettes");
}

bool paletteFileFor(const juce::File& paletteFolder, const juce::String& name, juce::File& result)
{
    const juce::String trimmed = name.trim();
    if (trimmed.isEmpty() || trimmed.containsAnyOf("/\\") || trimmed.contains("..") || trimmed.startsWith("~")
        || trimmed.containsChar(0))
        return false;
    // The last dot counts as the start of an extension: "Sunset" becomes "Sunset.xqc", while
    // "Warm.v1" and "Warm.v2" both become "Warm.xqc".
    const juce::File file = paletteFolder.getChildFile(name).withFileExtension("xqc");
    if (file.getParentDirectory() != paletteFolder || file.getFileNameWithoutExtension().isEmpty())
        return false;
    // Set only once the checks have passed, so a caller's file is unchanged when the name is
    // refused.
    result = file;
    return true;
}

juce::File swatchFileFor(const juce::File& paletteFile)
{
    return paletteFile.withFileExtension("jpg");
}

juce::String paletteText(const std::vector<uint32_t>& colours)
{
    SxPropertySet set;
    set.setIntValue("totalColors", int(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i)
    {
        // Keys are numbered from zero: two colours give totalColors 2 and the keys ColorRed0 to
        // ColorAlpha1.
        const juce::String index = juce::String(int(i));
        set.setIntValue("ColorRed" + index, ColourWord::red(colours[i]));
        set.setIntValue("ColorGreen" + index, ColourWord::green(colours[i]));
        set.setIntValue("ColorBlue" + index, ColourWord::blue(colours[i]));
        set.setIntValue("ColorAlpha" + index, ColourWord::alpha(colours[i]));
    }
    const auto xml = createPlistXml(set);
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return xml->toString(format);
}

std::vector<uint32_t> readPalette(const juce::File& paletteFile, bool* readable)
{
    if (!paletteFile.existsAsFile())
    {
        if (readable != nullptr)
            *readable = false;
        return {};
    }
    return readPaletteText(paletteFile.loadFileAsString(), readable);
}

std::vector<uint32_t> readPaletteText(const juce::String& text, bool* readable)
{
    if (readable != nullptr)
        *readable = false;
    std::vector<uint32_t> colours;
    const auto root = parsePlistText(text);
    if (root == nullptr)
        return colours;
    // Readable means that the text parsed, not that it holds colours: a totalColors of 0 still
    // gives true with an empty list.
    if (readable != nullptr)
        *readable = true;
    SxPropertySet set;
    restoreFromPlistXml(set, *root);
    // A count of 5000 is cut to 1024, and a negative count runs the loop zero times.
    const int count = juce::jmin(set.getIntValue("totalColors", coloursWhenCountMissing), maximumColours);
    for (int i = 0; i < count; ++i)
    {
        const juce::String index(i);
        // The cast wraps instead of clamping: 300 becomes 44 and -1 becomes 255.
        colours.push_back(ColourWord::make(uint8_t(set.getIntValue("ColorAlpha" + index, 255)),
                                           uint8_t(set.getIntValue("ColorRed" + index, 255)),
                                           uint8_t(set.getIntValue("ColorGreen" + index, 255)),
                                           uint8_t(set.getIntValue("ColorBlue" + index, 255))));
    }
    return colours;
}

bool writePalette(const juce::File& paletteFile, const std::vector<uint32_t>& colours, juce::String& reason)
{
    const juce::Result created = paletteFile.getParentDirectory().createDirectory();
    if (created.failed())
    {
        reason = "The folder " + paletteFile.getParentDirectory().getFullPathName() + " cannot be made.";
        return false;
    }

    SxImageRgbaBytes swatches(200, 200);
    drawColorSwatches(swatches, colours);
    const juce::Image picture = toJuceImage(swatches);
    // Written ahead of the text so that a new .xqc file appears only once its picture exists: the
    // preset list finds palettes by their .xqc file and shows no tile for one without a picture.
    const bool swatchWritten = replaceFileContents(
        swatchFileFor(paletteFile),
        [&](juce::OutputStream& out, juce::String&) {
            SafeJpegImageFormat jpeg;
            jpeg.setQuality(0.8f);
            return jpeg.writeImageToStream(picture, out);
        },
        &reason);
    if (!swatchWritten)
        return false;

    const juce::String text = paletteText(colours);
    // UTF-8 without a byte order mark, matching the encoding named in the XML header; the null
    // line ending leaves the line breaks as they are.
    return replaceFileContents(
        paletteFile, [&](juce::OutputStream& out, juce::String&) { return out.writeText(text, false, false, nullptr); },
        &reason);
}

void savePalette(const juce::File& paletteFolder, const juce::String& name, const std::vector<uint32_t>& colours,
                 std::function<void(bool written)> done)
{
    juce::File paletteFile;
    if (!paletteFileFor(paletteFolder, name, paletteFile))
    {
        showMessage("Color Palette", "\"" + name + "\" cannot be used as the name of a palette.");
        done(false);
        return;
    }

    // Everything is captured by value, because the overwrite question is answered after this
    // function has returned and its arguments may be gone.
    auto write = [paletteFile, colours, done]() {
        juce::String reason;
        const bool written = writePalette(paletteFile, colours, reason);
        if (!written)
            showMessage("Color Palette", "The palette could not be saved. " + reason);
        done(written);
    };

    // With nothing to replace, the write happens at once and done runs before savePalette returns.
    if (!paletteFile.existsAsFile())
    {
        write();
        return;
    }

    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::QuestionIcon)
                                     .withTitle("Overwrite Color Palette?")
                                     .withMessage("This palette already exists. Do you want to replace it?")
                                     .withButton("OK")
                                     .withButton("Cancel"),
                                 [write, done](int result) {
                                     // Only 1 counts as consent; with another result neither file
                                     // is touched.
                                     if (result == 1)
                                         write();
                                     else
                                         done(false);
                                 });
}
} // namespace ColorPalettes
