/*
 * Builds the basic widgets in code and checks what they paint, where they lie and whom they tell.
 * Painting is judged by the pixels of component snapshots, without opening a window. The press
 * test does put its button in a window and counts the reports a recording host collects. Widgets
 * made with new are freed through their parent: the Sx containers delete their children, while a
 * plain juce::Component needs deleteAllChildren().
 */
#include "WindowTestSupport.h"

#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxComboBox.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxRoundedComponent.h"
#include "widgets/core/SxTextButtons.h"
#include "widgets/core/SxToolHoldingComponent.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

juce::Image solid(int w, int h, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, w, h, false);
    image.clear(image.getBounds(), colour);
    return image;
}

// First and last x in row y whose pixel is mostly the given colour.
std::pair<int, int> runOf(const juce::Image& image, int y, juce::Colour colour)
{
    // Both stay -1 when no pixel matches. Just the two ends are kept, so a gap between them does
    // not show in the result.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        const juce::Colour p = image.getPixelAt(x, y);
        if (std::abs(p.getRed() - colour.getRed()) < 40 && std::abs(p.getGreen() - colour.getGreen()) < 40 &&
            std::abs(p.getBlue() - colour.getBlue()) < 40 && p.getAlpha() > 200)
        {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return {first, last};
}

TEST(SxThreeImageButton, stretchesTheMiddleBetweenTwoHalfSizeCaps)
{
    const juce::Colour left(0xffff0000), middle(0xff00ff00), right(0xff0000ff);
    SxThreeImageButton button("cyan", {}, false);
    button.setSize(100, 24);
    // The images are 48 high for a button of 24, so they are drawn at half size: each 12-wide cap
    // takes 6 pixels, and the middle stretches over the remaining 100 - 12 = 88, x 6 to 93.
    button.leftImage = button.leftActiveImage = solid(12, 48, left);
    button.centerImage = button.centerActiveImage = solid(8, 48, middle);
    button.rightImage = button.rightActiveImage = solid(12, 48, right);
    const juce::Image shot = button.createComponentSnapshot(button.getLocalBounds(), false);
    EXPECT_EQ(runOf(shot, 12, left), std::make_pair(0, 5));
    EXPECT_EQ(runOf(shot, 12, middle), std::make_pair(6, 93));
    EXPECT_EQ(runOf(shot, 12, right), std::make_pair(94, 99));
}

TEST(SxRoundRectangleButton, hasALabelOnlyForText)
{
    const SxArgbColor grey(255, 90, 90, 90), dark(255, 30, 30, 30);
    SxRoundRectangleButton empty("empty", {}, "tip", 4, grey, grey, dark, dark);
    EXPECT_EQ(empty.textLabel, nullptr);
    EXPECT_EQ(empty.getNumChildComponents(), 0);
    EXPECT_EQ(empty.getComponentID(), "empty");

    SxRoundRectangleButton named("ok", "Ok", "tip", 4, grey, grey, dark, dark);
    ASSERT_NE(named.textLabel, nullptr);
    EXPECT_EQ(named.textLabel->getName(), "oklabel");
    named.setSize(80, 20);
    EXPECT_EQ(named.textLabel->getBounds(), juce::Rectangle<int>(0, 0, 80, 20));
}

TEST(SxLabel, textWidthIsTheGlyphWidthPlusTheLeftBorder)
{
    SxLabel label("label", {});
    EXPECT_EQ(label.getTextWidth(), 5);
    label.setText("Brush size", juce::dontSendNotification);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(label.getFont(), "Brush size", 0, 0);
    // The glyph width is cut to a whole number before the border of 5 is added, so 61.8 would give
    // 61 + 5 = 66. The -1 takes in every glyph, and true counts whitespace too.
    EXPECT_EQ(label.getTextWidth(), int(glyphs.getBoundingBox(0, -1, true).getWidth()) + 5);
    EXPECT_GT(label.getTextWidth(), 20);
}

TEST(SxRoundedComponent, smallBodiesCollapseToZeroAndTheShadowIsMadeOnceSizeIsPositive)
{
    SxRoundedComponent box("aboutBoxRounded", 4.5f, false, false, true, false);
    EXPECT_TRUE(box.getShadowImage().isNull()) << "no shadow at size 0";
    box.setSize(50, 200);
    // The body is inset by 30 on each side. A width of 50 would leave 50 - 60 = -10, which becomes
    // 0 rather than a negative width; the 400 x 266 size below leaves 340 x 206.
    EXPECT_EQ(box.getOutline().getBounds().getWidth(), 0.0f);
    EXPECT_TRUE(box.getShadowImage().isValid());
    box.setSize(400, 266);
    EXPECT_EQ(box.getOutline().getBounds(), juce::Rectangle<float>(30, 30, 340, 206));
    EXPECT_EQ(box.getShadowImage().getWidth(), 50) << "built once, then stretched";

    // The fade is measured on a new box, because the first one still holds the shadow made at 50 x
    // 200 and would show it stretched.
    SxRoundedComponent about("aboutBoxRounded", 4.5f, false, false, true, false);
    about.setSize(400, 266);
    const juce::Image shot = about.createComponentSnapshot(about.getLocalBounds(), false);
    // The shadow fades out from the body's edge (x 30) towards the bounds.
    EXPECT_GT(shot.getPixelAt(28, 133).getAlpha(), shot.getPixelAt(20, 133).getAlpha());
    EXPECT_GT(shot.getPixelAt(20, 133).getAlpha(), shot.getPixelAt(2, 133).getAlpha());
}

TEST(Ownership, deletingAWidgetDeletesItsChildrenAndGrandchildren)
{
    auto parent = std::make_unique<SxComponent>("parent");
    auto* child = new SxUIComponent("child");
    auto* grandchild = new SxLabel("grandchild", "text");
    parent->addAndMakeVisible(child);
    child->addAndMakeVisible(grandchild);
    grandchild->showEditor(); // the label's own editor must not be deleted twice
    // SafePointers turn null when their component is deleted, so they can still be asked after
    // reset(), when the raw pointers dangle.
    juce::Component::SafePointer<juce::Component> c(child), g(grandchild);
    parent.reset();
    EXPECT_EQ(c.getComponent(), nullptr);
    EXPECT_EQ(g.getComponent(), nullptr);
}

TEST(SxUIComponent, passesUpdateToTheChildrenThatTakeIt)
{
    struct Counting : SxComponent
    {
        void update() override { ++updates; }
        int updates = 0;
    };
    SxUIComponent container("container");
    container.update(); // no children: nothing happens
    auto* first = new Counting;
    auto* second = new Counting;
    container.addAndMakeVisible(first);
    // A plain component has no update() to call. Placed between the two counters, it shows that
    // the pass steps over it and still reaches the second.
    container.addAndMakeVisible(new juce::Component);
    container.addAndMakeVisible(second);
    container.update();
    EXPECT_EQ(first->updates, 1);
    EXPECT_EQ(second->updates, 1);
}

TEST(SxColorComponent, familyPaintsItsColourWhereItShould)
{
    SxColorComponent fill;
    fill.setSize(4, 4);
    fill.setColor(SxArgbColor(255, 10, 200, 30));
    EXPECT_EQ(fill.createComponentSnapshot(fill.getLocalBounds(), false).getPixelAt(2, 2), juce::Colour(10, 200, 30));

    ScColorVerticalBar bar;
    bar.setSize(4, 4);
    bar.setColor(SxArgbColor(255, 10, 200, 30));
    const juce::Image barShot = bar.createComponentSnapshot(bar.getLocalBounds(), false);
    EXPECT_EQ(barShot.getPixelAt(0, 2), juce::Colour(10, 200, 30));
    EXPECT_EQ(barShot.getPixelAt(2, 2).getAlpha(), 0);

    SxBorderComponent border(juce::Colours::white);
    border.setSize(10, 10);
    const juce::Image borderShot = border.createComponentSnapshot(border.getLocalBounds(), false);
    EXPECT_EQ(borderShot.getPixelAt(0, 5), juce::Colour(juce::Colours::white));
    EXPECT_EQ(borderShot.getPixelAt(1, 5), juce::Colour(juce::Colours::black));
    EXPECT_EQ(borderShot.getPixelAt(5, 5).getAlpha(), 0);
}

TEST(SxOriginalButton, reportsPressAndReleaseToTheMainComponentWhileEnabled)
{
    Window window;
    RecordingHost host;
    SxOriginalButton button("originalButton");
    button.setBounds(10, 10, 60, 30);
    window.content().addAndMakeVisible(button);

    mouseDown(button, {5, 5});
    ASSERT_EQ(host.changed.size(), 1u);
    EXPECT_TRUE(button.pressed);
    mouseUp(button, {5, 5});
    EXPECT_EQ(host.changed.size(), 2u);
    EXPECT_FALSE(button.pressed);

    button.setEnabled(false);
    // The click goes in through the window's content, where (15, 15) is (5, 5) inside the button
    // at (10, 10). A count still at 2 shows that the disabled button reported nothing.
    click(window.content(), {15, 15});
    EXPECT_EQ(host.changed.size(), 2u);
}
} // namespace

namespace
{
TEST(SxToolHoldingComponent, holdsOneOrTwoToolsOnTheMatchingDivider)
{
    SxToolHoldingComponent empty("empty", "Tools", nullptr, nullptr);
    EXPECT_EQ(empty.getNumChildComponents(), 0);

    juce::Component parent;
    parent.setSize(300, 100);
    auto* first = new juce::Component("first");
    auto* second = new juce::Component("second");
    auto* strip = new SxToolHoldingComponent("strip", "Brush", first, second);
    parent.addAndMakeVisible(strip);
    // Nothing here sizes the strip: it takes the parent's width and a height of 50 when it is
    // added, so the parent must have its size first.
    EXPECT_EQ(strip->getBounds(), juce::Rectangle<int>(0, 0, 300, 50));
    ASSERT_EQ(strip->tools.size(), 2);
    // The tools sit on the divider image, not directly on the strip, so their positions are
    // relative to the divider. The cast gives null if the parent is of another type.
    auto* divider = dynamic_cast<SxImageComponent*>(first->getParentComponent());
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->getBounds(), juce::Rectangle<int>(5, 15, 251, 47));
    EXPECT_TRUE(divider->getImage() == loadInterfaceImage("tool_divider_2or4"));
    EXPECT_LT(first->getX(), second->getX());
    EXPECT_EQ(second->getWidth(), 50);
    // A plain juce::Component does not delete its children, so the strip is freed here by hand.
    parent.deleteAllChildren();
}

TEST(SxLabelComboBox, fillsTheRowAfterItsCaptionAndPassesChangesOn)
{
    struct Listener : juce::ComboBox::Listener
    {
        void comboBoxChanged(juce::ComboBox*) override { ++changes; }
        int changes = 0;
    } listener;
    juce::Component parent;
    parent.setSize(300, 40);
    auto* row = new SxLabelComboBox("fontBox", "Font", &listener);
    parent.addAndMakeVisible(row);
    row->addItem("Sans", 1);
    row->addItem("Serif", 2);
    row->selectItem(2);
    EXPECT_EQ(row->getSelectedId(), 2);
    // The new id can be read at once, but the listener may be told later by the message loop, so
    // its count is waited for.
    EXPECT_TRUE(WindowTest::pumpUntil([&] { return listener.changes == 1; }));
    EXPECT_GT(row->comboBox->getX(), 5);
    EXPECT_EQ(row->comboBox->getRight(), 300);
    parent.deleteAllChildren();
}
} // namespace
