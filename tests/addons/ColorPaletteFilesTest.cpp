// Colour palette files in a temporary folder: the stored form, the reader's
// limits, safe names, and the save with its overwrite question answered
// through real clicks on the message box.
#include "addons/colour/ColorPaletteFiles.h"
#include "imaging/SafeJpegImageFormat.h"
#include "imaging/SxImageRgbaBytes.h"
#include "platform/ApplicationIdentity.h"
#include "widgets/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The swatch picture as the program's own decoder reads it.
juce::Image decodeJpeg(const juce::File& file)
{
    // A file that cannot be opened gives an invalid image, which the callers' checks report as a
    // failure.
    juce::FileInputStream in(file);
    return in.openedOk() ? SafeJpegImageFormat().decodeImage(in) : juce::Image();
}

// A folder of its own for each test, deleted with all its content when the test ends, also when an
// ASSERT leaves early. createTempFile() only picks an unused name, so the folder still has to be
// created.
struct TemporaryFolder
{
    juce::File folder = juce::File::createTempFile("palettes");
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
};

// Waits until a message box is the modal component and on screen. When none comes the result can
// be null, so callers assert on it before they use it.
juce::AlertWindow* openAlert()
{
    juce::AlertWindow* alert = nullptr;
    EXPECT_TRUE(WaitFor::state("an alert window showing as the modal component",
                               [&]
                               {
                                   // Looked up again on each poll, since the box may appear only
                                   // after the wait has begun.
                                   alert =
                                       dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
                                   return alert != nullptr && alert->isShowing();
                               }));
    return alert;
}

// Clicks the message box's button of that text, as the user would.
void answer(juce::AlertWindow& alert, const juce::String& buttonText)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == buttonText)
        {
            WindowTest::click(*button, button->getLocalBounds().getCentre());
            // Leaves the loop at once: the click can close the box, and its list of children must
            // not be walked after that.
            return;
        }
    ADD_FAILURE() << "no button " << buttonText;
}

// One opaque colour and one empty entry with alpha 0. The arguments are alpha, red, green and
// blue.
const std::vector<uint32_t> twoColours = {ColourWord::make(255, 200, 100, 50), ColourWord::make(0, 0, 0, 0)};
} // namespace

TEST(ColorPaletteFiles, TheFolderIsTheApplicationsOwnUnderTheDataHome)
{
    TemporaryFolder home;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before the variable is changed, because setenv() may invalidate the pointer getenv()
    // returned.
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_DATA_HOME", home.folder.getFullPathName().toRawUTF8(), 1);
    // An EXPECT and not an ASSERT, so a failure still goes on to put the environment back for the
    // tests that follow.
    EXPECT_EQ(ColorPalettes::folder().getFullPathName(),
              home.folder.getChildFile(ApplicationIdentity::current().getApplicationName())
                  .getChildFile("ColorPalettes")
                  .getFullPathName());
    // A variable that was not set is removed again. Setting it to an empty text would not be the
    // same state.
    if (old != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(ColorPaletteFiles, SunsetIsWrittenInTheStoredFormWithItsSwatchPicture)
{
    TemporaryFolder temp;
    // This folder does not exist yet, so saving also has to create it.
    const juce::File palettes = temp.folder.getChildFile("ColorPalettes");
    bool written = false;
    // With no file to overwrite there is no question, and the callback has run by the time
    // savePalette() returns.
    ColorPalettes::savePalette(palettes, "Sunset", twoColours, [&](bool ok) { written = ok; });
    ASSERT_TRUE(written);

    // The count comes first, then red, green, blue and alpha for each colour, numbered from 0, and
    // two image counts at the end. Lines end in CR LF, with an empty one after the declaration.
    const juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                  "<plist>\r\n"
                                  "  <dict>\r\n"
                                  "    <key>totalColors</key>\r\n    <string>2</string>\r\n"
                                  "    <key>ColorRed0</key>\r\n    <string>200</string>\r\n"
                                  "    <key>ColorGreen0</key>\r\n    <string>100</string>\r\n"
                                  "    <key>ColorBlue0</key>\r\n    <string>50</string>\r\n"
                                  "    <key>ColorAlpha0</key>\r\n    <string>255</string>\r\n"
                                  "    <key>ColorRed1</key>\r\n    <string>0</string>\r\n"
                                  "    <key>ColorGreen1</key>\r\n    <string>0</string>\r\n"
                                  "    <key>ColorBlue1</key>\r\n    <string>0</string>\r\n"
                                  "    <key>ColorAlpha1</key>\r\n    <string>0</string>\r\n"
                                  "    <key>propertyImageCount</key>\r\n    <string>0</string>\r\n"
                                  "    <key>propertyAlphaImageCount</key>\r\n    <string>0</string>\r\n"
                                  "  </dict>\r\n"
                                  "</plist>\r\n";
    juce::MemoryBlock bytes;
    // Read as raw bytes, so the line endings take part in the comparison.
    ASSERT_TRUE(palettes.getChildFile("Sunset.xqc").loadFileAsData(bytes));
    EXPECT_EQ(bytes.toString(), expected);

    const juce::Image swatch = decodeJpeg(palettes.getChildFile("Sunset.jpg"));
    ASSERT_TRUE(swatch.isValid());
    EXPECT_EQ(swatch.getWidth(), 200);
    EXPECT_EQ(swatch.getHeight(), 200);
    // One row of two cells: the first colour on the left, black (the empty
    // entry) on the right.
    const juce::Colour left = swatch.getPixelAt(50, 100);
    // Two colours share the 200 px width, so x = 50 is the middle of the left cell. JPEG is lossy,
    // which is why each channel may be off by 8.
    EXPECT_NEAR(left.getRed(), 200, 8);
    EXPECT_NEAR(left.getGreen(), 100, 8);
    EXPECT_NEAR(left.getBlue(), 50, 8);
    EXPECT_LT(swatch.getPixelAt(150, 100).getBrightness(), 0.05f);

    // Read back, the colours are the ones written.
    EXPECT_EQ(ColorPalettes::readPalette(palettes.getChildFile("Sunset.xqc")), twoColours);
}

TEST(ColorPaletteFiles, SavingAgainAsksAndCancelWritesNothingWhileOkReplacesBoth)
{
    TemporaryFolder temp;
    const std::vector<uint32_t> blue = {ColourWord::make(255, 0, 0, 255)};
    int calls = 0;
    bool written = false;
    ColorPalettes::savePalette(temp.folder, "Sunset", twoColours, [&](bool ok) { written = ok; });
    ASSERT_TRUE(written);
    const juce::File xqc = temp.folder.getChildFile("Sunset.xqc");
    const juce::File jpg = temp.folder.getChildFile("Sunset.jpg");
    const juce::String firstText = xqc.loadFileAsString();
    // Together with the text this shows later whether Cancel left both files alone.
    const juce::int64 firstJpgSize = jpg.getSize();

    // The callback counts its calls as well, which tells an answer of false from no answer yet.
    ColorPalettes::savePalette(temp.folder, "Sunset", blue, [&](bool ok) { ++calls, written = ok; });
    juce::AlertWindow* alert = openAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), "Overwrite Color Palette?");
    EXPECT_EQ(calls, 0) << "nothing happens before the answer";
    answer(*alert, "Cancel");
    // The answer arrives through the message loop, so it has to be pumped until the callback has
    // run.
    ASSERT_TRUE(WindowTest::pumpUntil([&] { return calls == 1; }));
    EXPECT_FALSE(written);
    EXPECT_EQ(xqc.loadFileAsString(), firstText);
    EXPECT_EQ(jpg.getSize(), firstJpgSize);

    ColorPalettes::savePalette(temp.folder, "Sunset", blue, [&](bool ok) { ++calls, written = ok; });
    alert = openAlert();
    ASSERT_NE(alert, nullptr);
    answer(*alert, "OK");
    ASSERT_TRUE(WindowTest::pumpUntil([&] { return calls == 2; }));
    EXPECT_TRUE(written);
    EXPECT_EQ(ColorPalettes::readPalette(xqc), blue);
    // A palette of one colour fills the whole picture, so the centre shows it. The bound is 240
    // and not 255 because of the JPEG loss.
    EXPECT_GT(decodeJpeg(jpg).getPixelAt(100, 100).getBlue(), 240);
    EXPECT_EQ(temp.folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2) << "no temporary file left";
}

TEST(ColorPaletteFiles, NamesStayInsideTheFolderAndUnwritableFoldersAreReported)
{
    TemporaryFolder temp;
    struct Case
    {
        const char* name;
        const char* file; // nullptr: refused
    };
    // An extension is replaced and not added to, so warm.txt and warm.xqc both give warm.xqc. An
    // empty name, a parent folder and either kind of slash are refused, wherever they stand in the
    // name.
    const Case cases[] = {
        {"Sunset", "Sunset.xqc"}, {"Sun set-2", "Sun set-2.xqc"}, {"warm.txt", "warm.xqc"},
        {"warm.xqc", "warm.xqc"}, {"", nullptr},                  {"../outside", nullptr},
        {"a/b", nullptr},         {"/etc/passwd", nullptr},       {"..", nullptr},
        {"a\\b", nullptr},
    };
    for (const Case& c : cases)
    {
        juce::File file;
        const bool accepted = ColorPalettes::paletteFileFor(temp.folder, c.name, file);
        EXPECT_EQ(accepted, c.file != nullptr) << c.name;
        // Both conditions are needed: a name wrongly accepted has no expected file, and its null
        // pointer must not reach getChildFile().
        if (accepted && c.file != nullptr)
        {
            EXPECT_EQ(file, temp.folder.getChildFile(c.file)) << c.name;
        }
    }

    // A refused name and a folder that cannot be made are both said, and
    // nothing is written.
    for (const auto& [folder, name] : {std::pair<juce::File, juce::String>(temp.folder, "../escape"),
                                       std::pair<juce::File, juce::String>(temp.folder.getChildFile("plain"), "Sunset")})
    {
        // Written before each save. In the second round it puts a file where a parent folder is
        // needed, so the folder below it cannot be made.
        temp.folder.getChildFile("plain").replaceWithText("a file where the folder should be");
        int calls = 0;
        // Starts as true, so the false checked below must come from the callback. It has to be
        // called exactly once, before the box is answered.
        bool written = true;
        ColorPalettes::savePalette(folder.getChildFile("sub"), name, twoColours, [&](bool ok) { ++calls, written = ok; });
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(written);
        juce::AlertWindow* alert = openAlert();
        ASSERT_NE(alert, nullptr) << name;
        // Becomes null when the box is deleted. Waiting for that keeps the next round's
        // openAlert() from finding this box again.
        juce::Component::SafePointer<juce::Component> watched(alert);
        answer(*alert, "OK");
        EXPECT_TRUE(WaitFor::state("the alert answered and gone", [&] { return watched == nullptr; }));
    }
    juce::Array<juce::File> left;
    // The save was given the subfolder, so ../escape would land in the temporary folder itself,
    // which this recursive search covers. The check on the sibling file looks one level higher.
    temp.folder.findChildFiles(left, juce::File::findFiles, true, "*.xqc;*.jpg");
    EXPECT_TRUE(left.isEmpty());
    EXPECT_FALSE(temp.folder.getSiblingFile("escape.xqc").exists());
}

TEST(ColorPaletteFiles, TheReaderTakesWhatIsThereAndCapsTheCount)
{
    auto plist = [](const juce::String& pairs) {
        return "<?xml version=\"1.0\"?><plist><dict>" + pairs + "</dict></plist>";
    };
    auto pair = [](const juce::String& key, const juce::String& value) {
        return "<key>" + key + "</key><string>" + value + "</string>";
    };
    const uint32_t white = ColourWord::make(255, 255, 255, 255);
    bool readable = false;

    // The count decides the length and missing channels are 255. With a count of 3 and only the
    // first red given as 17, the result is (17, 255, 255) and two whites.
    EXPECT_EQ(ColorPalettes::readPaletteText(plist(pair("totalColors", "3") + pair("ColorRed0", "17")), &readable),
              (std::vector<uint32_t>{ColourWord::make(255, 17, 255, 255), white, white}));
    EXPECT_TRUE(readable);
    // A channel keeps only its low byte: 300 - 256 = 44.
    EXPECT_EQ(ColorPalettes::readPaletteText(plist(pair("totalColors", "1") + pair("ColorGreen0", "300"))),
              (std::vector<uint32_t>{ColourWord::make(255, 255, 44, 255)}));
    // Without a count the palette has 27 entries.
    EXPECT_EQ(ColorPalettes::readPaletteText(plist(pair("ColorBlue0", "1"))).size(), 27u);
    // The count comes from the file, so it is capped at 1024 before it decides how many entries
    // are made.
    EXPECT_EQ(ColorPalettes::readPaletteText(plist(pair("totalColors", "2000000000"))).size(), 1024u);
    // A negative count gives no colours but still counts as readable. Only the flag tells this
    // empty result from that of a broken text or a missing file.
    EXPECT_TRUE(ColorPalettes::readPaletteText(plist(pair("totalColors", "-5")), &readable).empty());
    EXPECT_TRUE(readable);
    EXPECT_TRUE(ColorPalettes::readPaletteText("not a palette at all", &readable).empty());
    // The flag was true from the call before, so the reader has to write false itself and not
    // merely leave it.
    EXPECT_FALSE(readable);
    EXPECT_TRUE(ColorPalettes::readPalette(juce::File("/nonexistent/x.xqc"), &readable).empty());
    EXPECT_FALSE(readable);
}
