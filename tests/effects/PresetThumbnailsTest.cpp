/*
 * Checks the built-in presets as pairs of a picture and a settings file, first in the lists held
 * in memory, then as the files an effect writes to its folder. Both tests depend on a guard object
 * that installs the tables before any list is read and clears the thumbnails when the test ends.
 */
#include "assets/PresetThumbnails.h"
#include "assets/BuiltInPresetTables.h"
#include "effects/painting/BuiltInPresets.h"
#include "effects/painting/GardenZovuviruEffect.h"
#include "imaging/RAWJuceImageFormat.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
// Puts the built thumbnails in place for one test and takes them away after.
struct InstalledThumbnails
{
    InstalledThumbnails()
    {
        installPresetThumbnails();
        installBuiltInPresetTables(); // what the effects install from
    }
    ~InstalledThumbnails() { setBuiltInPresetThumbnails(nullptr, 0); }
};
} // namespace

TEST(PresetThumbnails, EveryPresetHasA200PixelJpegAt72Dpi)
{
    InstalledThumbnails installed;
    for (const auto& files : {builtInPortraitPresetFiles(), builtInLandscapePresetFiles()})
    {
        // Forty entries are 20 pairs, the picture at an even index and its settings next. The
        // count is asserted first because the loop reads files[i + 1].
        ASSERT_EQ(files.size(), 40u);
        for (size_t i = 0; i < files.size(); i += 2)
        {
            SCOPED_TRACE(files[i].fileName.toStdString());
            ASSERT_TRUE(files[i].fileName.endsWith(".jpg"));
            EXPECT_EQ(files[i + 1].fileName, files[i].fileName.dropLastCharacters(4) + ".pre");
            const auto* bytes = static_cast<const unsigned char*>(files[i].data.getData());
            // Keeps the reads up to index 17 in range. JFIF stores each density in two bytes, high
            // byte first, so 15 and 17 are the low bytes.
            ASSERT_GT(files[i].data.getSize(), 20u);
            EXPECT_EQ(bytes[13], 1);  // dots per inch
            EXPECT_EQ(bytes[15], 72); // 72 across
            EXPECT_EQ(bytes[17], 72); // 72 down
            juce::MemoryInputStream input(files[i].data, false);
            const juce::Image image = loadImageWithDefaultFormats(input);
            EXPECT_EQ(image.getWidth(), 200);
            EXPECT_EQ(image.getHeight(), 200);
        }
    }
}

TEST(PresetThumbnails, LandscapeEffectInstallsFortyFiles)
{
    InstalledThumbnails installed;
    GardenZovuviruEffect effect;
    const juce::File folder = effect.getPresetFolder();
    // Files left by an earlier run would be counted too.
    folder.deleteRecursively();
    effect.installBuiltInPresets();
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 40);
    EXPECT_TRUE(folder.getChildFile("Wonderous Night.jpg").existsAsFile());
    EXPECT_TRUE(folder.getChildFile("Wonderous Night.pre").existsAsFile());
}
