// The add-ons on the product's real main component in a window, with the
// sample portrait loaded and a small owner layer on top of the stack whose
// overlay is the photo's negative: a drag with the mask brush paints the
// negative along the stroke, and the add ellipse button puts detail ellipses
// on the view. Screenshots go to ./screenshots (the test's working folder).
#include "AddonMainWindow.h"
#include "AddonOwnerLayer.h"

#include "effects/layers/LayerManager.h"
#include "effects/layers/SxEllipseTool.h"
#include "widgets/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using MainWindow = AddonMainWindow;

// The add-ons' tool buttons and the options row of the tool in use, as a
// tool bar would show them, over the top of the picture. The tools and their
// options stay their owners'; the strip only shows them.
struct ToolStrip
{
    juce::Component strip;
    juce::Component options;

    ToolStrip(juce::Component& parent, juce::Rectangle<int> bounds, std::initializer_list<SxTool*> tools)
    {
        parent.addAndMakeVisible(strip);
        strip.setBounds(bounds);
        strip.setAlwaysOnTop(true);
        for (SxTool* tool : tools)
            strip.addAndMakeVisible(tool);
        strip.addAndMakeVisible(options);
        options.setBounds(175, 2, bounds.getWidth() - 175, 30);
    }
    ~ToolStrip()
    {
        options.removeAllChildren();
        strip.removeAllChildren();
    }
    void showOptionsOf(SxTool& tool)
    {
        options.removeAllChildren();
        options.addAndMakeVisible(tool.getToolUIComponent());
        tool.getToolUIComponent()->setBounds(options.getLocalBounds());
    }
};

// The mean absolute difference of the colour channels of two pixels.
float colourDistance(juce::Colour a, juce::Colour b)
{
    return (std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
            std::abs(a.getBlue() - b.getBlue())) /
           3.0f;
}

juce::Colour negativeOf(juce::Colour c)
{
    return juce::Colour(uint8_t(255 - c.getRed()), uint8_t(255 - c.getGreen()), uint8_t(255 - c.getBlue()));
}
} // namespace

TEST(AddonsWindow, BrushPaintsTheNegativeAlongTheStrokeAndTheAddButtonPlacesEllipses)
{
    BrushAddon::brushSize = 120.0f;
    MainWindow main;
    ASSERT_TRUE(main.loadPortrait());
    SxImageRgbaBytes* working = main.app->getWorkingImage();
    ASSERT_NE(working, nullptr);

    // The owner goes on top of the stack; the painting effect steps aside so
    // that the picture is the photo, and the negative where the mask says.
    auto ownerLayer = std::make_unique<NegativeOverlayLayer>();
    NegativeOverlayLayer& owner = *ownerLayer;
    owner.callback = main.app;
    owner.brush = &owner.makeAddon<BrushAddon>(false);
    owner.ellipses = &owner.makeAddon<EllipseAddon>();
    main.app->layerManager->getEffectLayer()->setVisible(false);
    main.app->layerManager->appendLayer(std::move(ownerLayer));
    owner.sourceImageChanged(working, false);
    owner.createToolOptions();
    ASSERT_EQ(owner.tools.size(), 3u);
    main.app->renderNow();
    AppTest::pump(100);

    SxBrushTool* paint = owner.brush->getPaintTool();
    SxEllipseTool* ellipseTool = owner.ellipses->getTool();
    GenericAppDocument& view = main.view();
    const juce::Point<int> stripAt = main.inApp(view.getLocalBounds().getTopLeft()) + juce::Point<int>(10, 10);
    ToolStrip strip(*main.app, {stripAt.x, stripAt.y, 700, 34}, {paint, owner.brush->getEraseTool(), ellipseTool});
    strip.showOptionsOf(*paint);
    ASSERT_TRUE(main.app->activateTool(paint, false));
    ASSERT_TRUE(paint->isSelected());
    AppTest::pump(50);

    // A drag across the face.
    const juce::Rectangle<int> area = view.getLocalBounds();
    const juce::Point<int> start = area.getCentre() - juce::Point<int>(150, 40);
    const juce::Point<int> middle = start + juce::Point<int>(150, 40);
    const juce::Point<int> away = start + juce::Point<int>(150, 200);
    const juce::Image before = main.snapshot();
    WindowTest::mouseMove(view, start);
    WindowTest::mouseDown(view, start);
    juce::Point<int> at = start;
    for (int step = 1; step <= 15; ++step)
    {
        at = start + juce::Point<int>(step * 20, step * 6);
        WindowTest::sendMouse(view, at, juce::ModifierKeys::leftButtonModifier);
        AppTest::pump(5);
    }
    WindowTest::mouseUp(view, at);
    WindowTest::mouseMove(view, at + juce::Point<int>(0, 300)); // the ring cursor leaves the stroke
    AppTest::pump(100);
    const juce::Image painted = main.snapshot();
    AddonMainWindow::saveScreenshot(painted, "addon-brush-stroke");

    // The mask holds the stroke, in image pixels.
    const SxPoint inImage = view.viewToImage(middle.toFloat());
    EXPECT_GT(owner.brush->getBrushMask()->getRow(int(inImage.y))[int(inImage.x)], 200);
    const SxPoint awayInImage = view.viewToImage(away.toFloat());
    EXPECT_EQ(owner.brush->getBrushMask()->getRow(int(awayInImage.y))[int(awayInImage.x)], 0);

    // On screen: the negative along the stroke, the photo elsewhere.
    const juce::Point<int> m = main.inApp(middle);
    const juce::Point<int> a = main.inApp(away);
    EXPECT_LT(colourDistance(painted.getPixelAt(m.x, m.y), negativeOf(before.getPixelAt(m.x, m.y))), 30.0f);
    EXPECT_LT(colourDistance(painted.getPixelAt(a.x, a.y), before.getPixelAt(a.x, a.y)), 3.0f);

    // The options row: "Brush Size:", the slider and the three mask buttons.
    juce::Component* row = paint->getToolUIComponent();
    for (const char* id : {"strokesLabel1", "fillButton1", "clearButton1", "invertButton1"})
    {
        juce::Component* child = row->findChildWithID(id);
        ASSERT_NE(child, nullptr) << id;
        EXPECT_TRUE(child->isShowing()) << id;
        EXPECT_GT(child->getX(), 200) << id;
    }

    // Two ellipses through the add button; the second is moved aside.
    strip.showOptionsOf(*ellipseTool);
    AppTest::pump(30);
    juce::Button* add = owner.ellipses->getAddButton();
    for (int i = 0; i < 2; ++i)
    {
        WindowTest::click(*add, add->getLocalBounds().getCentre());
        AppTest::pump(50);
    }
    ASSERT_EQ(owner.ellipses->copyEllipses().size(), 2u);
    EXPECT_TRUE(ellipseTool->isSelected()) << "adding shows the tool";
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(owner.ellipses->getRemoveButton()->isEnabled());
    const DetailEllipse second = owner.ellipses->copyEllipses()[1];
    const juce::Point<int> centre =
        view.imageToView({second.centerX, second.centerY}).toInt() + juce::Point<int>(10, 10);
    WindowTest::mouseDown(view, centre);
    for (int step = 1; step <= 10; ++step)
    {
        WindowTest::sendMouse(view, centre + juce::Point<int>(-step * 14, -step * 9),
                              juce::ModifierKeys::leftButtonModifier);
        AppTest::pump(5);
    }
    WindowTest::mouseUp(view, centre + juce::Point<int>(-140, -90));
    AppTest::pump(100);
    const std::vector<DetailEllipse> moved = owner.ellipses->copyEllipses();
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_LT(moved[1].centerX, second.centerX - 50.0f);
    EXPECT_EQ(moved[0].centerX, second.centerX) << "the first stays in the middle";
    AddonMainWindow::saveScreenshot(main.snapshot(), "addon-ellipses");

    main.app->activateTool(nullptr, false);
    BrushAddon::brushSize = 120.0f;
}
