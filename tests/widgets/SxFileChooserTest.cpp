/*
 * Tests the file chooser's logic without opening a dialog. One part feeds start files and patterns
 * to the setup function and compares the offered types, the preselected type and the default
 * extension. The other supplies answers in advance, first through a static setter and then through
 * an environment variable, and checks how the browse calls report a choice or a cancel.
 */
#include "widgets/core/SxFileChooser.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
juce::String namesOf(const SxFileChooser::Setup& setup)
{
    juce::StringArray names;
    for (const SxFileChooser::FileType& type : setup.types)
        names.add(type.name);
    return names.joinIntoString(",");
}
} // namespace

TEST(SxFileChooser, FixedListsPreselectionAndDefaultExtension)
{
    struct Case
    {
        bool save;
        const char* start;
        const char* pattern;
        const char* types;
        int selected;
        const char* extension;
    };
    // When saving with the three image types, the start file's extension picks the type, ignoring
    // case: photo.TIF selects index 2. An unknown or absent extension selects PNG at index 1. The
    // default extension comes from a single pattern, even a quoted one, while a list of several
    // gives png. The opening rows expect index 0 and png whatever the pattern.
    const Case cases[] = {
        {true, "/p/photo.TIF", "*.jpg", "JPG,PNG,TIFF", 2, "jpg"},
        {true, "/p/photo.tiff", "", "JPG,PNG,TIFF", 2, "png"},
        {true, "/p/photo.bmp", "", "JPG,PNG,TIFF", 1, "png"},
        {true, "/p/photo.JPEG", "", "JPG,PNG,TIFF", 0, "png"},
        {true, "/p/photo", "", "JPG,PNG,TIFF", 1, "png"},
        {true, "/p/x.png", "*.jpg;*.jpeg;*.png;*.tif", "JPG,PNG,TIFF", 1, "png"},
        {true, "/p/x.png", "\"*.tif\"", "JPG,PNG,TIFF", 1, "tif"},
        {true, "/p/x.png", " *.* ", "Anything", 0, "png"},
        {true, "/p/palette", "*.xqc", "Color Palette", 0, "xqc"},
        {true, "/p/a.xqj", "*.xqj", "Project", 0, "xqj"},
        {false, "/p/photo.tif", "*.png", "All,JPG,PNG,TIFF", 0, "png"},
        {false, "/p/x", "*.binproj", "Bin Project", 0, "png"},
        {false, "/p/x", "*.xqh;*.*", "Project", 0, "png"},
    };
    for (const Case& c : cases)
    {
        const SxFileChooser::Setup setup = SxFileChooser::setupFor(c.save, juce::File(c.start), c.pattern);
        EXPECT_EQ(namesOf(setup), juce::String(c.types)) << c.start << " " << c.pattern;
        EXPECT_EQ(setup.selectedType, c.selected) << c.start << " " << c.pattern;
        EXPECT_EQ(setup.defaultExtension, juce::String(c.extension)) << c.start << " " << c.pattern;
    }
    // The pattern asks for gif, yet the first type keeps its fixed list of image endings.
    const SxFileChooser::Setup open = SxFileChooser::setupFor(false, {}, "*.gif");
    EXPECT_EQ(open.types[0].patterns, "*.jpg;*.JPG;*.JPEG;*.jpeg;*.png;*.PNG;*.tiff;*.tif;*.TIFF");
}

TEST(SxFileChooser, AnswerHandedInInsteadOfADialog)
{
    SxFileChooser::setTestAnswer("/photos/a b.jpg");
    SxFileChooser chooser("Image Selection", {}, "*.jpg");
    EXPECT_TRUE(chooser.browseForFileToOpen());
    EXPECT_EQ(chooser.getResult(), juce::File("/photos/a b.jpg"));
    EXPECT_EQ(SxFileChooser::choosePhotoToOpen(), "/photos/a b.jpg") << "the photo dialog goes through the chooser";

    SxFileChooser::setTestAnswer("");
    EXPECT_FALSE(chooser.browseForFileToSave(true)) << "an empty answer is a cancel";
    // A cancelled call must also drop the result of the earlier successful one.
    EXPECT_TRUE(chooser.getResults().isEmpty());
    // A handed-in answer serves several calls until it is cleared, so it has to go before the
    // environment variable is tried.
    SxFileChooser::clearTestAnswer();

    setenv("ZOV_CHOOSER_ANSWER", "/out/painting.png", 1);
    EXPECT_TRUE(chooser.browseForFileToSave(false));
    EXPECT_EQ(chooser.getResult(), juce::File("/out/painting.png"));
    setenv("ZOV_CHOOSER_ANSWER", "-", 1);
    EXPECT_FALSE(chooser.browseForDirectory());
    // The environment belongs to the whole process, so a leftover value could answer choosers in
    // later tests.
    unsetenv("ZOV_CHOOSER_ANSWER");
}
