/*
 * Drives a number field and a picture row through their public calls and simulated clicks, and
 * checks both what they show and what they tell their owners. The owners here write each callback
 * into a list of strings, so one comparison covers the order, the arguments and the absence of
 * extra calls. Clicks and focus changes take effect later through the message loop, so tests wait
 * for the result before comparing. File choices are answered in advance through a static test
 * answer, which has to be cleared between tests.
 */
#include "WindowTestSupport.h"

#include "widgets/controls/EditableNumber.h"
#include "widgets/controls/SxCustomImageComponent.h"
#include "widgets/core/SxFileChooser.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

// Keeps the typed text and the clamped value side by side, since the two differ when the number is
// out of range.
struct NumberOwner : EditableNumberCallback
{
    void numberChanged(const juce::String& text, int value) override
    {
        calls.add("changed " + text + " " + juce::String(value));
    }
    void numberTextEntered(const juce::String& text, int value) override
    {
        calls.add("entered " + text + " " + juce::String(value));
    }
    juce::StringArray calls;
};

TEST(EditableNumber, clampsTheTypedNumber)
{
    // The field is given a pointer to its owner, so the owner is declared first and destroyed
    // last.
    NumberOwner owner;
    EditableNumber number("5", &owner);
    struct Case
    {
        const char* text;
        // With no limits set, the range is -100 to 100 with both ends allowed. A lone sign counts
        // as 0.
        int expected;
    } cases[] = {{"250", 100}, {"-250", -100}, {"+7", 7}, {"-", 0}, {"", 0}, {"100", 100}, {"-100", -100}};
    for (const Case& c : cases)
    {
        // Passing false sends no change message, so the clamped value has to come from the
        // editor's present text.
        number.getEditor()->setText(c.text, false);
        EXPECT_EQ(number.getClampedValue(), c.expected) << c.text;
    }
    // A minimum above the maximum: the minimum test comes first.
    number.setLimits(10.9, 5.9);
    for (const Case& c : {Case{"3", 10}, Case{"12", 5}, Case{"20", 5}})
    {
        number.getEditor()->setText(c.text, false);
        EXPECT_EQ(number.getClampedValue(), c.expected) << c.text;
    }
}

TEST(EditableNumber, editorTakesFourDigitsOrSigns)
{
    NumberOwner owner;
    EditableNumber number("", &owner);
    juce::TextEditor& editor = *number.getEditor();
    editor.setVisible(true);
    // Inserting at the caret goes through the editor's input filter as typing does, which setText
    // would bypass.
    editor.insertTextAtCaret("12345");
    EXPECT_EQ(editor.getText(), "1234") << "a fifth character is refused";
    editor.setText("", false);
    // The filter judges characters one by one, not the number as a whole: a, the point and x are
    // dropped, and the misplaced final plus stays.
    editor.insertTextAtCaret("-a1.x+");
    EXPECT_EQ(editor.getText(), "-1+");
}

TEST(EditableNumber, clickEditsAndReturnReportsChangedThenEntered)
{
    Window window(200, 100);
    NumberOwner owner;
    EditableNumber number("12", &owner);
    window.content().addAndMakeVisible(number);
    number.setBounds(10, 10, 60, 20);
    // A component can take the keyboard focus only once its window is showing.
    window.waitUntilShown();
    EXPECT_FALSE(number.getEditor()->isVisible());

    click(number, {30, 10});
    ASSERT_TRUE(pumpUntil([&] { return number.getEditor()->hasKeyboardFocus(false); }));
    EXPECT_TRUE(number.getHighlight()->isVisible());
    EXPECT_EQ(number.getEditor()->getText(), "12");
    EXPECT_EQ(number.getEditor()->getHighlightedText(), "12") << "all the text is selected";

    // The selected 12 is replaced, so the field holds 250 and not a mix of both. That is above the
    // maximum, so the owner gets the text 250 with the value 100, while the label keeps 250.
    number.getEditor()->insertTextAtCaret("250");
    number.getEditor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(WaitFor::state("the owner told of the change and the entry", [&] { return owner.calls.size() >= 2; }));
    EXPECT_EQ(owner.calls, juce::StringArray({"changed 250 100", "entered 250 100"}));
    EXPECT_FALSE(number.getEditor()->isVisible());
    EXPECT_FALSE(number.getHighlight()->isVisible());
    EXPECT_EQ(number.getLabel()->getText(), "250");

    window.content().removeAllChildren();
}

// Answers whether it wants the decoded picture. The row asks each listener separately and passes a
// null image to one that declines.
struct ImageListener : SxCustomImageListener
{
    explicit ImageListener(bool wants) : wants(wants) {}
    bool wantsLoadedImage() override { return wants; }
    // The image is read only during the call and its pointer is not kept. Null is a normal
    // argument here, logged as "none".
    void imageChosen(SxImageRgbaBytes* image, const juce::String& path) override
    {
        calls.add(
            "chosen " +
            (image != nullptr ? juce::String(image->width) + "x" + juce::String(image->height) : juce::String("none")) +
            " " + juce::File(path).getFileName());
    }
    void chooserCancelled() override { calls.add("cancelled"); }
    void imageRemoved() override { calls.add("removed"); }
    bool wants;
    juce::StringArray calls;
};

class CustomImage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder still has to be created.
        folder = juce::File::createTempFile("custom-image");
        folder.createDirectory();
        photo = folder.getChildFile("photo.PNG");
        // Twice as wide as high, so the square thumbnail cannot be mistaken for the photo itself.
        // The pixels start out undefined, hence the fill that follows.
        juce::Image image(juce::Image::ARGB, 400, 200, false);
        image.clear(image.getBounds(), juce::Colours::orange);
        juce::FileOutputStream out(photo);
        juce::PNGImageFormat().writeImageToStream(image, out);
        out.flush();
        // The ending is that of a picture but the content is not, so the failure comes from
        // decoding and not from the file's name.
        broken = folder.getChildFile("broken.png");
        broken.replaceWithText("this is not a picture");
        parent.setSize(300, 100);
        parent.addAndMakeVisible(row);
    }
    void TearDown() override
    {
        // The answer is static and would otherwise carry over into the next test.
        SxFileChooser::clearTestAnswer();
        parent.removeAllChildren();
        folder.deleteRecursively();
    }
    // The size of the button's image is how the tests tell a thumbnail, 200 by 200, from the
    // placeholder.
    juce::Point<int> buttonImageSize() const
    {
        const juce::Image image = row.getImageButton()->getNormalImage();
        return {image.getWidth(), image.getHeight()};
    }

    juce::File folder, photo, broken;
    juce::Component parent;
    SxCustomImageComponent row{"ignored", "Picture"};
};

TEST_F(CustomImage, dropsOfPhotoFilesOnly)
{
    // These paths need not exist, as the ending alone decides, in upper or lower case. One photo
    // among other files is enough.
    struct Case
    {
        juce::StringArray files;
        bool interested;
    } cases[] = {
        {{"/x/a.TIFF"}, true}, {{"/x/a.jpeg"}, true}, {{"/x/a.txt"}, false}, {{"/x/a.txt", "/x/b.Png"}, true},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row.isInterestedInFileDrag(c.files), c.interested) << c.files.joinIntoString(",");
}

TEST_F(CustomImage, loadsThumbnailsClearsAndRefusesBrokenFiles)
{
    // Taken before anything is loaded, so later checks can tell that the placeholder is back
    // without knowing its size.
    const juce::Point<int> placeholder = buttonImageSize();
    EXPECT_FALSE(row.hasImage());
    EXPECT_FALSE(row.getCloseButton()->isVisible());
    EXPECT_EQ(row.getImageButton()->getBounds(), juce::Rectangle<int>(245, 10, 50, 50));

    // Both hear of the same loads, which shows that the path reaches a listener even when it
    // declines the image.
    ImageListener wants(true), pathOnly(false);
    row.addListener(&wants);
    row.addListener(&pathOnly);

    // A file that does not decode changes nothing.
    row.filesDropped({broken.getFullPathName()}, 0, 0);
    EXPECT_FALSE(row.hasImage());
    EXPECT_FALSE(row.getCloseButton()->isVisible());
    EXPECT_EQ(buttonImageSize(), placeholder);
    EXPECT_TRUE(wants.calls.isEmpty());
    EXPECT_TRUE(pathOnly.calls.isEmpty());

    // Only the first dropped file is loaded.
    row.filesDropped({photo.getFullPathName(), broken.getFullPathName()}, 0, 0);
    EXPECT_TRUE(row.hasImage());
    EXPECT_TRUE(row.getCloseButton()->isVisible());
    // The thumbnail is square although the photo is 400 by 200, while the listener is told the
    // photo's own size.
    EXPECT_EQ(buttonImageSize(), juce::Point<int>(200, 200));
    EXPECT_EQ(row.getImageButton()->getNormalImage().getPixelAt(100, 100), juce::Colours::orange);
    EXPECT_EQ(wants.calls, juce::StringArray({"chosen 400x200 photo.PNG"}));
    EXPECT_EQ(pathOnly.calls, juce::StringArray({"chosen none photo.PNG"}));

    // A broken file after a good one leaves the good one.
    row.loadImageFile(broken.getFullPathName(), true);
    EXPECT_TRUE(row.hasImage());
    EXPECT_EQ(wants.calls.size(), 1);

    wants.calls.clear();
    row.getCloseButton()->triggerClick();
    ASSERT_TRUE(WaitFor::state("the row emptied by its close button", [&] { return !row.hasImage(); }));
    // Removal is reported first, then a choice with no image, even to a listener that wants
    // images.
    EXPECT_EQ(wants.calls, juce::StringArray({"removed", "chosen none "}));
    EXPECT_FALSE(row.getCloseButton()->isVisible());
    EXPECT_EQ(buttonImageSize(), placeholder);

    // A missing file clears the row.
    row.setImageFile(photo.getFullPathName(), false);
    EXPECT_TRUE(row.hasImage());
    // Unlike a file that does not decode, which leaves the present picture, a path to no file
    // empties the row.
    row.setImageFile(folder.getChildFile("gone.png").getFullPathName(), false);
    EXPECT_FALSE(row.hasImage());
    // The listeners are locals and end before the fixture's row, so they must be taken off here.
    row.removeListener(&wants);
    row.removeListener(&pathOnly);
}

TEST_F(CustomImage, theDialogLoadsOrReportsACancel)
{
    ImageListener listener(true);
    row.addListener(&listener);
    SxFileChooser::setTestAnswer("");
    // The click and chooseImage below both end at the chooser, which takes the prepared answer.
    row.getImageButton()->triggerClick();
    EXPECT_TRUE(pumpUntil([&] { return listener.calls.size() == 1; }));
    EXPECT_EQ(listener.calls, juce::StringArray({"cancelled"}));

    SxFileChooser::setTestAnswer(photo.getFullPathName());
    row.chooseImage();
    EXPECT_TRUE(pumpUntil([&] { return listener.calls.size() == 2; }));
    EXPECT_EQ(listener.calls[1], "chosen 400x200 photo.PNG");
    EXPECT_TRUE(row.hasImage());
    row.removeListener(&listener);

    // Without listeners the thumbnail is never made.
    row.clearImage();
    row.loadImageFile(photo.getFullPathName(), true);
    EXPECT_TRUE(row.hasImage());
    EXPECT_NE(buttonImageSize(), juce::Point<int>(200, 200));
}
} // namespace
