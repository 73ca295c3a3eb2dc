/*
 * Builds slider rows inside a parent, binds them to plain floats and checks three paths: update()
 * copies the floats into the sliders, a slider change writes its float back, and a button click
 * travels through the row's owner pointer to a callback. Further checks pin down child bounds,
 * names and looks. The last test fills one window with two columns of rows and samples pixels from
 * a snapshot. Rows are given the addresses of floats, colours, owners and looks that live in the
 * test, so these have to outlive the rows.
 */
#include "WindowTestSupport.h"

#include "widgets/controls/SxLabelledSliders.h"

#include <gtest/gtest.h>

namespace
{
// Keeps the sources in the order they were reported, duplicates included, so a test can check both
// how often the owner was told and by which component. The pointers are not owned and are good
// only while the row lives.
struct ClickReports : SxControlChangedCallback
{
    void controlChanged(juce::Component* source) override { sources.push_back(source); }
    std::vector<juce::Component*> sources;
};

// Each row re-reads every bound value on update() and disables what it says.
TEST(SxLabelledSliders, multiSliderRowsReadAllValuesAndDisableTheirOwnSliders)
{
    // Three different values, so a slider that read its neighbour's binding would fail its check.
    float a = 0.1f, b = 0.2f, c = 0.3f;

    SxLabelTwoSliders two("two", nullptr, "First", "Second");
    two.bindValue(&a);
    two.bindSecondValue(&b);
    two.update();
    EXPECT_FLOAT_EQ(float(two.getSlider()->getValue()), 0.1f);
    EXPECT_FLOAT_EQ(float(two.getSecondSlider()->getValue()), 0.2f);
    // One call has to reach both sliders; disabling only the one from getSlider() would leave the
    // second still usable.
    two.setSliderEnabled(false);
    EXPECT_FALSE(two.getSlider()->isEnabled());
    EXPECT_FALSE(two.getSecondSlider()->isEnabled());

    SxLabelThreeSliders three("three", nullptr, "A", "B", "C");
    three.bindValue(&a);
    three.bindSecondValue(&b);
    three.bindThirdValue(&c);
    three.update();
    EXPECT_FLOAT_EQ(float(three.getThirdSlider()->getValue()), 0.3f);
    three.setSliderEnabled(false);
    EXPECT_FALSE(three.getSecondSlider()->isEnabled());
    EXPECT_FALSE(three.getThirdSlider()->isEnabled());

    // Red is read back through getSlider(), so it takes the place of the main slider, with green
    // and blue as extras. That is why setSliderEnabled(false) below stops red alone, unlike in the
    // two- and three-slider rows.
    SxRGBSlider rgb("rgb", nullptr, "unused", false);
    rgb.bindRedValue(&a);
    rgb.bindGreenValue(&b);
    rgb.bindBlueValue(&c);
    rgb.update();
    EXPECT_FLOAT_EQ(float(rgb.getSlider()->getValue()), 0.1f);
    EXPECT_FLOAT_EQ(float(rgb.getGreenSlider()->getValue()), 0.2f);
    EXPECT_FLOAT_EQ(float(rgb.getBlueSlider()->getValue()), 0.3f);
    rgb.setSliderEnabled(false);
    EXPECT_FALSE(rgb.getSlider()->isEnabled());
    EXPECT_TRUE(rgb.getGreenSlider()->isEnabled()) << "only the red slider";
    EXPECT_TRUE(rgb.getBlueSlider()->isEnabled());
}

// A user change on an extra slider writes its own bound value.
TEST(SxLabelledSliders, extraSliderWritesItsOwnValue)
{
    float a = 0.1f, b = 0.2f;
    SxLabelTwoSliders two("two", nullptr, "First", "Second");
    two.bindValue(&a);
    two.bindSecondValue(&b);
    // No message loop runs between this call and the checks, so the write to b has to happen
    // inside setValue(). update() was not called either: a must still hold its starting 0.1, which
    // shows that the first binding was not touched.
    two.getSecondSlider()->setValue(0.75);
    EXPECT_FLOAT_EQ(b, 0.75f);
    EXPECT_FLOAT_EQ(a, 0.1f);
}

TEST(SxNegativeToOneLabelSlider, startsAtZeroAndShowsPercentAtTheEnds)
{
    // The parent gets its size before the row is added, because the row works out its own bounds
    // from it. Declared first, it is also destroyed after the row.
    juce::Component parent;
    parent.setSize(300, 100);
    SxNegativeToOneLabelSlider row("balance", nullptr, "Left", "Right");
    parent.addAndMakeVisible(row);
    auto* s = row.getSlider();
    EXPECT_EQ(s->getValue(), 0.0);
    EXPECT_EQ(s->getTextFromValue(s->getValue()), "0");
    EXPECT_EQ(s->getTextFromValue(s->getMinimum()), "-100");
    EXPECT_EQ(s->getTextFromValue(s->getMaximum()), "100");
    // The centre mark sits behind the slider, centred under it.
    EXPECT_LT(row.getIndexOfChildComponent(row.getCentreMark()), row.getIndexOfChildComponent(s));
    // Integer division gives 295 / 2 = 147, so the two-pixel mark starts at x = 149 and ends
    // before 151. Changing the order of the arithmetic could shift it by a pixel.
    EXPECT_EQ(row.getCentreMark()->getBounds(), juce::Rectangle<int>(295 / 2 - 1 + 3, 26, 2, 18));
    EXPECT_TRUE(row.getCentreMark()->getImage().isValid()) << "the breaker bar artwork";
}

TEST(SxBlackAndWhiteButtonSlider, emptyCaptionBuildsABareSliderAndButtonsReportThemselves)
{
    // With an empty caption the slider is the only child and getWhiteButton() returns null, so
    // code that uses the button of such a row has to check for null first.
    SxBlackAndWhiteButtonSlider bare("bw", nullptr, "");
    EXPECT_EQ(bare.getNumChildComponents(), 1);
    EXPECT_EQ(bare.getWhiteButton(), nullptr);

    juce::Component parent;
    parent.setSize(300, 100);
    SxBlackAndWhiteButtonSlider row("bw", nullptr, "Tone");
    parent.addAndMakeVisible(row);
    EXPECT_EQ(row.getWhiteButton()->getName(), "bwwhite");
    EXPECT_EQ(row.getBlackButton()->getBounds(), juce::Rectangle<int>(255, 12, 44, 23));
    row.getBlackButton()->triggerClick(); // no owner: goes nowhere
    ClickReports owner;
    row.owner = &owner;
    // Calling buttonClicked() directly makes the report arrive at once. triggerClick() only posts
    // a message, which would need the message loop to run before the owner hears of it.
    row.buttonClicked(row.getWhiteButton());
    ASSERT_EQ(owner.sources.size(), 1u);
    EXPECT_EQ(owner.sources[0], row.getWhiteButton());
}

TEST(SxLabelSliderButton, aClickReachesTheOwnerOnceWithTheButton)
{
    juce::Component parent;
    parent.setSize(300, 100);
    SxLabelSliderButton row("size", nullptr, "Size", "Reset");
    parent.addAndMakeVisible(row);
    ClickReports owner;
    row.owner = &owner;
    row.getButton()->triggerClick();
    // triggerClick() posts the click, so the loop has to run before anything can be reported. The
    // size is then asserted, not just expected, because sources[0] is read right after.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_EQ(owner.sources.size(), 1u);
    EXPECT_EQ(owner.sources[0]->getName(), "sizeButton");
    EXPECT_EQ(row.getButton()->getBounds(), juce::Rectangle<int>(245, 2, 50, 21));
    // The slider spans x = 80 to 240 and the button starts at 245 and ends at 295, which leaves
    // five pixels between them and five up to the parent's right edge.
    EXPECT_EQ(row.getSlider()->getBounds(), juce::Rectangle<int>(80, 2, 160, 23));
}

// The two captions layouts place the sliders red, green, blue from left to
// right and the captions with their sliders.
TEST(SxRGBSlider, layoutsWithAndWithoutLetters)
{
    juce::Component parent;
    parent.setSize(300, 100);
    SxRGBSlider names("n", nullptr, "", false);
    SxRGBSlider letters("l", nullptr, "", true);
    names.setBounds(0, 0, 300, 44);
    letters.setBounds(0, 50, 300, 34);
    parent.addAndMakeVisible(names);
    parent.addAndMakeVisible(letters);

    EXPECT_LT(names.getSlider()->getX(), names.getGreenSlider()->getX());
    EXPECT_LT(names.getGreenSlider()->getX(), names.getBlueSlider()->getX());
    EXPECT_EQ(names.getGreenSlider()->getName(), "nGreen");
    EXPECT_EQ(names.getBlueSlider()->getTooltip(), "Blue Filter Strength.");
    // findChildWithID() matches the component ID, not the name. If no child has that ID, the loop
    // below looks for a child with the same text as its name, so the label is found either way.
    auto* greenName = dynamic_cast<juce::Label*>(names.findChildWithID("SxRGBSliderGreenLabel"));
    if (greenName == nullptr)
        for (auto* child : names.getChildren())
            if (child->getName() == "SxRGBSliderGreenLabel")
                greenName = dynamic_cast<juce::Label*>(child);
    ASSERT_NE(greenName, nullptr);
    EXPECT_EQ(greenName->getText(), "Green");
    // Centres are compared instead of left edges, so the caption and its slider may differ in
    // width.
    EXPECT_EQ(greenName->getBounds().getCentreX(), names.getGreenSlider()->getBounds().getCentreX());

    // Each colour takes 75 pixels of slider, with 30 between one slider and the next: they start
    // at 15, 120 and 225, and the last ends at 300, exactly the row's width.
    EXPECT_EQ(letters.getSlider()->getBounds(), juce::Rectangle<int>(15, 0, 75, 34));
    EXPECT_EQ(letters.getGreenSlider()->getX(), 15 + 75 + 30);
    EXPECT_EQ(letters.getBlueSlider()->getX(), 120 + 75 + 30);
}

TEST(SxHueSelectionSlider, keepsItsHueLookWhenReEnabled)
{
    SxHueSelectionSlider row("hue", nullptr, "Hue");
    // The radius comes from the look in force on the slider, so it serves as the mark of the hue
    // look. Reading 10 again after the off and on shows that enabling did not leave a look with
    // another radius in place.
    EXPECT_EQ(row.getSlider()->getLookAndFeel().getSliderThumbRadius(*row.getSlider()), 10);
    row.setSliderEnabled(false);
    row.setSliderEnabled(true);
    EXPECT_EQ(row.getSlider()->getLookAndFeel().getSliderThumbRadius(*row.getSlider()), 10);
}

TEST(SxLabelRoundSlider, isRotary)
{
    SxLabelRoundSlider row("r", nullptr, "Angle");
    EXPECT_EQ(row.getSlider()->getSliderStyle(), juce::Slider::Rotary);
    // Nothing is bound and update() is not called, so 0.5 is the value the constructor leaves; a
    // plain juce::Slider would start at 0.
    EXPECT_EQ(row.getSlider()->getValue(), 0.5);
}
} // namespace

#include "widgets/controls/EditableNumber.h"
#include "widgets/controls/SxCustomImageComponent.h"
#include "widgets/controls/SxLabelImageLists.h"
#include "widgets/controls/SxLabelledSliders.h"
#include "widgets/controls/SxSliderLookAndFeel.h"
#include "widgets/controls/SxSliderPainters.h"
#include "widgets/core/SxComboBox.h"

namespace
{
// The slider look with one of the spare painters for the thumb or the track.
struct PainterLook : SxSliderLookAndFeel
{
    // Painters 0 and 1 replace the thumb and leave the track to the base look, 2 replaces the
    // track and leaves the thumb, and any other number draws just like the base look.
    explicit PainterLook(int painter) : painter(painter) {}
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int w, int h, float pos, float minPos, float maxPos,
                               juce::Slider::SliderStyle style, juce::Slider& slider) override
    {
        if (painter == 0)
            paintThirdSizeKnob(g, x, y, w, h, pos, minPos, maxPos, style, slider);
        else if (painter == 1)
            paintHalfSizeThumbImage(g, x, y, w, h, pos, minPos, maxPos, style, slider);
        else
            SxSliderLookAndFeel::drawLinearSliderThumb(g, x, y, w, h, pos, minPos, maxPos, style, slider);
    }
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int w, int h, float pos, float minPos,
                                    float maxPos, juce::Slider::SliderStyle style, juce::Slider& slider) override
    {
        if (painter == 2)
            paintGrooveTrack(g, x, y, w, h, pos, minPos, maxPos, style, slider);
        else
            SxSliderLookAndFeel::drawLinearSliderBackground(g, x, y, w, h, pos, minPos, maxPos, style, slider);
    }
    int painter;
};

// Overrides nothing; it exists only because EditableNumber is given an owner to report to.
struct QuietNumberOwner : EditableNumberCallback
{
};

// Every row in one window, for the eye: the screenshot is written when
// ZOV_SCREENSHOT_DIR is set.
TEST(SxLabelledSliders, allRowsInAWindow)
{
    WindowTest::Window window(640, 620, juce::Colour(45, 45, 45));
    auto& content = window.content();
    // Rows below receive the addresses of these colours, and c1 is shared by two of them, so a
    // colour picked in one row would change the value the other reads.
    SxArgbColor c1(255, 200, 40, 40), c2(255, 40, 200, 40);
    float angle = 0.5f, distance = 0.7f;
    // Rows place themselves in their parent, so each gets a holder.
    std::vector<std::unique_ptr<juce::Component>> holders, rows;
    // Takes ownership of the row. The holder needs its bounds before the row is added, since the
    // row places itself from its parent; the row's own bounds are set last so that they replace
    // that placement with the full holder area.
    auto place = [&](juce::Component* row, int y, int h)
    {
        auto* holder = holders.emplace_back(std::make_unique<juce::Component>()).get();
        content.addAndMakeVisible(holder);
        holder->setBounds(5, y, 310, h);
        rows.emplace_back(row);
        holder->addAndMakeVisible(row);
        row->setBounds(0, 0, 310, h);
    };
    place(new SxLabelRoundSlider("round", nullptr, "Round slider"), 5, 40);
    auto* padRow = new SxLabelSliderColorPickerRoundSlider("pad", nullptr, "Pad and chip", &c1, false);
    place(padRow, 50, 54);
    padRow->getPad()->bindAngle(&angle);
    padRow->getPad()->bindDistance(&distance);
    // The pad is bound only after it was placed, so it needs its own update() to move the knob to
    // angle 0.5 and distance 0.7.
    padRow->getPad()->update();
    padRow->update();
    auto* dual = new SxLabelSliderDualColorPickerRoundSlider("dual", nullptr, "Pad and two chips", &c1, &c2, false);
    place(dual, 110, 54);
    dual->update();
    place(new SxNegativeToOneLabelSlider("neg", nullptr, "Left", "Right"), 170, 44);
    place(new SxLabelTwoSliders("two", nullptr, "First", "Second"), 220, 44);
    place(new SxLabelThreeSliders("three", nullptr, "One", "Two", "Three"), 270, 44);
    place(new SxHueSelectionSlider("hue", nullptr, "Hue"), 320, 67);
    place(new SxBlackAndWhiteButtonSlider("bw", nullptr, "Black and white"), 390, 44);
    place(new SxLabelSliderButton("btn", nullptr, "Size", "Reset"), 440, 23);
    place(new SxRGBSlider("rgb", nullptr, "", false), 470, 44);
    place(new SxRGBSlider("rgbl", nullptr, "", true), 520, 34);
    auto* combo = new SxComboBox("combo");
    combo->addItem("First item", 1);
    combo->addItem("Second item", 2);
    combo->setSelectedId(1, juce::dontSendNotification);
    place(combo, 560, 20);
    // place() stretched the combo box to 310 pixels, so its real width is set afterwards.
    combo->setBounds(0, 0, 150, 20);

    // The second column: image lists, the number field, the picture chooser
    // and a slider drawn by each spare painter.
    auto placeRight = [&](juce::Component* row, int y, int h)
    {
        place(row, y, h);
        // place() puts each holder at x = 5, so the one just added is moved over. 325 is 5 + 310
        // plus a ten-pixel gap between the columns.
        holders.back()->setTopLeftPosition(325, y);
    };
    const juce::String pack = "Thumbnail_Artistic_Overlay";
    // The four pieces are left, top, right and bottom; written relative to the parent's size, they
    // make the list fill its holder.
    const juce::String whole = "0, 0, left + parent.width, top + parent.height";
    SxArgbColor listColour(255, 80, 120, 200);
    placeRight(new SxLabelImageList("single", "Finish", pack, "Finishes", false, false, whole, true, true), 5, 60);
    placeRight(new SxLabelImageListWithColorPickerInImageList("c", "Finish and colour", "Colour", &listColour, pack,
                                                              "Finishes", false, false, whole),
               70, 60);
    placeRight(new SxLabelDualImageList("dual", "First", pack, "A", "Second", pack, "B", false, false, whole), 135, 60);
    placeRight(new SxMobileLabelDualImageListColorPicker("mdual", "One", pack, "A", "Two", pack, "B", "Colour",
                                                         &listColour, false, false, whole),
               200, 60);
    // Declared after the rows, so at the end of the scope it would be destroyed before them. The
    // explicit rows.clear() at the end deletes the number field while its owner is still alive.
    QuietNumberOwner numberOwner;
    auto* number = new EditableNumber("42", &numberOwner);
    placeRight(number, 270, 20);
    number->setBounds(0, 0, 60, 20);
    auto* custom = new SxCustomImageComponent("custom", "Custom picture");
    placeRight(custom, 300, 60);
    // Says yes to being given the loaded image and ignores the other notices. It is a local
    // declared after the rows, hence the removeListener() call further down.
    struct Keeper : SxCustomImageListener
    {
        bool wantsLoadedImage() override { return true; }
        void imageChosen(SxImageRgbaBytes*, const juce::String&) override {}
        void chooserCancelled() override {}
        void imageRemoved() override {}
    } keeper;
    custom->addListener(&keeper);
    // The picture is loaded only when ZOV_SOURCE_DIR is set. Without it the chooser is drawn
    // without one, and no check below depends on the difference.
    const juce::String source = juce::SystemStats::getEnvironmentVariable("ZOV_SOURCE_DIR", {});
    if (source.isNotEmpty())
        custom->loadImageFile(juce::File(source).getChildFile("samples/astronaut.png").getFullPathName(), true);
    // A slider does not own its look, so the looks are kept here for as long as the sliders are
    // drawn.
    std::vector<std::unique_ptr<PainterLook>> looks;
    for (int painter = 0; painter < 3; ++painter)
    {
        auto* slider = new juce::Slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        looks.push_back(std::make_unique<PainterLook>(painter));
        slider->setLookAndFeel(looks.back().get());
        // This gives 0.3, 0.5 and 0.7. A juce::Slider starts with the range 0 to 10, so the values
        // are accepted here and stay unchanged when the range is narrowed to 0 to 1.
        slider->setValue(0.3 + 0.2 * painter);
        slider->setRange(0.0, 1.0);
        placeRight(slider, 370 + 35 * painter, 30);
    }
    window.waitUntilShown();
    const juce::Image shot = window.shownSnapshot();
    WindowTest::saveScreenshot(shot, "labelled_slider_rows");
    // The combo box covers x = 5 to 155 and y = 560 to 580, so this pixel lies five pixels inside
    // its corner. The colour compared is the window's background.
    EXPECT_NE(shot.getPixelAt(10, 565), juce::Colour(45, 45, 45)) << "the combo box is drawn";
    // The first caption is light text on the dark background.
    float brightest = 0.0f;
    // Scans the left part of the first row, which starts at (5, 5). The background's brightness is
    // 45 / 255, about 0.18, so only something light drawn there can pass 0.8.
    for (int y = 5; y < 28; ++y)
        for (int x = 5; x < 100; ++x)
            brightest = std::max(brightest, shot.getPixelAt(x, y).getBrightness());
    EXPECT_GT(brightest, 0.8f);
    custom->removeListener(&keeper);
    // The cast picks out the rows that are sliders themselves, among them the three with a
    // PainterLook. They have to let go of the look first, because looks is destroyed before rows
    // and JUCE requires that no component still uses a look when it is deleted.
    for (auto& row : rows)
        if (auto* slider = dynamic_cast<juce::Slider*>(row.get()))
            slider->setLookAndFeel(nullptr);
    rows.clear();
    holders.clear();
}
} // namespace
