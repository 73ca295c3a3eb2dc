// The stroke-list add-on in an effect's panel: the "Brushes" tool strip with
// its reset button and the size and opacity rows, the keys, the tool choice
// and the brush settings saved with the effect.
#include "AddonOwnerLayer.h"
#include "ToolOwners.h"

#include "addons/addons/BrushPointListAddonEffectUI.h"
#include "addons/controls/SxBrushSizeSlider.h"
#include "addons/controls/SxLabelSliderPro.h"
#include "imaging/SxPropertySet.h"
#include "widgets/core/SxLayoutComponent.h"

#include <gtest/gtest.h>

namespace
{
// Builds an effect layer with the stroke-list add-on and lays its tool strip out in a panel, as
// each test needs it. Brush size and opacity are static members of BrushPointListAddon, so they
// outlive a fixture. They are set to 120 and 1 both before and after a test so that no test sees
// another's values.
struct EffectPanel
{
    RecordingLayerHost host;
    NegativeOverlayLayer layer;
    // A plain pointer to the add-on made through the layer. It has to stay declared after layer,
    // because members are initialised in the order they are declared.
    BrushPointListAddonEffectUI* addon = &layer.makeAddon<BrushPointListAddonEffectUI>(false);
    SxLayoutComponent panel{true, false};

    EffectPanel()
    {
        BrushPointListAddon::brushSize = 120.0f;
        BrushPointListAddon::brushOpacity = 1.0f;
        panel.setSize(256, 600);
        layer.createToolOptions();
        addon->buildToolStrip(panel);
        // The layout pass runs once the strip is built, so the bounds the tests read cover the
        // whole set of rows.
        panel.relayout();
    }
    ~EffectPanel()
    {
        // The effect UI goes first, while the panel and the layer still exist: members are
        // destroyed only after this body has run, the panel before the layer.
        layer.deleteEffectUI();
        BrushPointListAddon::brushSize = 120.0f;
        BrushPointListAddon::brushOpacity = 1.0f;
    }
};
} // namespace

TEST(BrushPointListAddonEffectUI, ToolStripRowsAndTheFirstToolActive)
{
    EffectPanel p;
    BrushPointListAddonEffectUI& addon = *p.addon;
    ASSERT_TRUE(addon.isReady());
    SxBrushLineTool* paint = addon.getPaintTool();
    SxBrushLineTool* erase = addon.getEraseTool();
    ASSERT_NE(paint, nullptr);
    // The order matters as well as the content: paint is index 0 and erase index 1, the numbers
    // getSelectedTool() returns and the settings store.
    EXPECT_EQ(p.layer.getTools(), (std::vector<SxTool*>{paint, erase}));
    EXPECT_EQ(paint->getBrushSoftness(), 0.2f);
    EXPECT_EQ(paint->getBrushSize(), 120.0f);

    // The strip holds both tools and the reset button, on the divider picture.
    juce::Component* strip = paint->getParentComponent();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(erase->getParentComponent(), strip);
    auto* reset = dynamic_cast<juce::Button*>(strip->findChildWithID("resetToolButton"));
    // findChildWithID() compares component IDs, while this fallback compares names, so the button
    // is found whichever of the two carries the text.
    if (reset == nullptr)
        for (juce::Component* child : strip->getChildren())
            if (child->getName() == "resetToolButton")
                reset = dynamic_cast<juce::Button*>(child);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->getTooltip(), "Reset all paint strokes");
    EXPECT_EQ(paint->getBounds(), juce::Rectangle<int>(62, 3, 24, 24));
    EXPECT_EQ(reset->getBounds(), juce::Rectangle<int>(167, 3, 24, 24));

    ASSERT_NE(addon.getSizeRow(), nullptr);
    EXPECT_EQ(addon.getSizeRow()->getName(), "manualBrushSizeSlider02");
    EXPECT_EQ(addon.getSizeRow()->getSlider()->getMinimum(), 5.0);
    EXPECT_EQ(addon.getSizeRow()->getSlider()->getMaximum(), 250.0);
    EXPECT_EQ(addon.getSizeRow()->getSlider()->getValue(), 120.0);
    EXPECT_EQ(addon.getOpacityRow()->getName(), "manualBrushOpacitySlider02");
    EXPECT_EQ(addon.getOpacityRow()->getSlider()->getValue(), 1.0);

    ASSERT_FALSE(p.host.activations.empty());
    // Building the panel is enough to activate the paint tool. No click or key has happened yet.
    EXPECT_EQ(p.host.activations.back(), paint);
    EXPECT_EQ(p.layer.activeTool, paint);

    // The panel as it draws, over a dark background.
    juce::Image picture(juce::Image::ARGB, 256, 200, true);
    {
        juce::Graphics g(picture);
        g.fillAll(juce::Colour(48, 48, 48));
        // Draws the panel and its children without a window. The picture is 200 px high and the
        // panel 600, so only the top third is kept.
        p.panel.paintEntireComponent(g, false);
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile("screenshots");
    folder.createDirectory();
    juce::FileOutputStream out(folder.getChildFile("addon-effect-panel-brushes.png"));
    // A JUCE output stream opens an existing file at its end. Going back to 0 and truncating
    // replaces the picture of an earlier run instead of appending to it.
    out.setPosition(0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream(picture, out);
}

TEST(BrushPointListAddonEffectUI, KeysChangeTheSizeAndChooseTools)
{
    EffectPanel p;
    BrushPointListAddonEffectUI& addon = *p.addon;
    struct Case
    {
        float start;
        int key;
        bool consumed;
        float after;
    };
    // A key moves the size by 25 and the result is held within 5 to 250: 30 - 25 = 5, 120 + 25 =
    // 145, and 240 + 25 = 265 becomes 250. At a limit nothing changes and the key is not consumed.
    const Case cases[] = {
        {30, '[', true, 5}, {240, ']', true, 250}, {250, ']', false, 250}, {5, '[', false, 5}, {120, ']', true, 145},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        BrushPointListAddon::brushSize = c.start;
        EXPECT_EQ(addon.keyPressed(c.key), c.consumed);
        EXPECT_EQ(BrushPointListAddon::brushSize, c.after);
        // The start value is written straight to the static member, past the tools and the row.
        // They are compared only after a consumed key, which is what passes the new size on to
        // them.
        if (c.consumed)
        {
            EXPECT_EQ(addon.getEraseTool()->getBrushSize(), c.after);
            EXPECT_EQ(addon.getSizeRow()->getSlider()->getValue(), double(c.after)) << "the row shows it";
        }
    }

    // Tool keys pass the key on; choosing a tool is remembered.
    EXPECT_FALSE(addon.keyPressed('E'));
    // The key asks the host to activate the tool. The test then selects the tool itself before it
    // checks the remembered index.
    EXPECT_EQ(p.host.activations.back(), addon.getEraseTool());
    addon.getEraseTool()->setSelected(true);
    EXPECT_EQ(addon.getSelectedTool(), 1);
    EXPECT_FALSE(addon.keyPressed('B'));
    EXPECT_EQ(p.host.activations.back(), addon.getPaintTool());
    addon.getPaintTool()->setSelected(true);
    EXPECT_EQ(addon.getSelectedTool(), 0);
}

TEST(BrushPointListAddonEffectUI, BrushSettingsTravelWithTheEffectAndResetClearsTheStrokes)
{
    EffectPanel p;
    BrushPointListAddonEffectUI& addon = *p.addon;
    BrushPointListAddon::brushSize = 70.0f;
    BrushPointListAddon::brushOpacity = 0.25f;
    addon.getEraseTool()->setSelected(true);
    SxPropertySet set;
    p.layer.saveSettings(set, {});
    EXPECT_FLOAT_EQ(set.getFloatValue("HandTintBrushBrushSize"), 70.0f);
    EXPECT_FLOAT_EQ(set.getFloatValue("HandTintBrushBrushOpacity"), 0.25f);
    EXPECT_EQ(set.getIntValue("HandTintBrushSelectedTool"), 1);

    // A size that is neither the default nor the saved one, so the 120 below can only come from
    // loading. A set without the brush keys gives the defaults, not the current values.
    BrushPointListAddon::brushSize = 10.0f;
    SxPropertySet empty;
    p.layer.loadSettings(empty, {});
    EXPECT_EQ(BrushPointListAddon::brushSize, 120.0f);
    EXPECT_EQ(BrushPointListAddon::brushOpacity, 1.0f);
    p.layer.loadSettings(set, {});
    EXPECT_EQ(BrushPointListAddon::brushSize, 70.0f);
    EXPECT_EQ(addon.getSelectedTool(), 1);

    // A control change hands size and opacity to the tools; reset clears.
    p.layer.controlChanged(nullptr);
    EXPECT_EQ(addon.getPaintTool()->getBrushSize(), 70.0f);
    EXPECT_EQ(addon.getPaintTool()->getBrushOpacity(), 0.25f);

    // View and picture have the same size, so the finger positions below can be read as picture
    // points.
    ToolTestView view;
    view.setSize(400, 300);
    view.imageSize = {400.0f, 300.0f};
    view.tool = addon.getPaintTool();
    addon.getPaintTool()->setView(&view);
    addon.getPaintTool()->setSelected(true);
    const Finger finger(0, {50.0f, 50.0f});
    view.pointerDown(finger.press());
    view.pointerDrag(finger.at({150.0f, 50.0f}));
    view.pointerUp(finger.at({150.0f, 50.0f}));
    ASSERT_EQ(addon.copyStrokes().size(), 1u);
    // The button is looked up by name and handed to the layer's click handler directly, so no
    // mouse event or message loop is needed.
    for (juce::Component* child : addon.getPaintTool()->getParentComponent()->getChildren())
        if (child->getName() == "resetToolButton")
            p.layer.buttonClicked(dynamic_cast<juce::Button*>(child));
    // Reset has to empty two places: the add-on's list of finished strokes and the points the
    // paint tool still holds from the last one.
    EXPECT_TRUE(addon.copyStrokes().empty());
    EXPECT_TRUE(addon.getPaintTool()->points.empty());
}
