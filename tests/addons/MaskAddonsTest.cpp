// The mask-painting, stroke-list and ellipse add-ons on a small owner layer
// whose overlay is the photo's negative: the brush keys and sliders, the
// painted mask through a full-resolution render, the recorded strokes and
// their draw modes, and the ellipses' saved form, mask and buttons. The tools
// run on the plain test view; the window test is in AddonsWindowTest.cpp.
#include "AddonOwnerLayer.h"
#include "ToolOwners.h"

#include "effects/layers/LayerCallback.h"
#include "effects/layers/SxEllipseTool.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxPropertySet.h"
#include "widgets/controls/SxSlider.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The tests change the class-wide brush values: each puts the start values back.
struct BrushValues
{
    // Resetting on entry as well means a test does not depend on what an earlier one left in the
    // statics. Declare this object before the layers: their tools then start at 120, and it is
    // destroyed after them.
    BrushValues() { reset(); }
    ~BrushValues() { reset(); }
    static void reset()
    {
        BrushAddon::brushSize = 120.0f;
        BrushPointListAddon::brushSize = 120.0f;
        BrushPointListAddon::brushOpacity = 1.0f;
    }
};

// Stands in for the frame around a layer and records what the layer asks of it. The working image
// is borrowed, so the test must keep it alive as long as the callback.
struct RecordingLayerCallback : LayerCallback
{
    SxImageRgbaBytes* getWorkingImage() override { return working; }
    SxImageRgbaBytes* getOriginalImage() override { return nullptr; }
    void repaintDocument() override {}
    void pushUndoState() override { ++undoSteps; }
    bool activateTool(SxTool* tool, bool) override
    {
        // Null is recorded like any tool, so the list keeps the order of every request.
        activations.push_back(tool);
        return true;
    }
    SxImageRgbaBytes* working = nullptr;
    int undoSteps = 0;
    std::vector<SxTool*> activations;
};

// A photo whose colour changes across it, so that copies and negatives differ.
SxImageRgbaBytes gradient(int width, int height)
{
    SxImageRgbaBytes image(width, height);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* p = image.getRow(y);
        for (int x = 0; x < width; ++x, p += 4)
        {
            p[0] = 255;
            // Multiplying before the integer division keeps the slope: at width 200, x = 100 gives
            // 40 + 75 = 115. The values run from 40 to at most 189, so the byte cannot overflow.
            p[1] = uint8_t(40 + x * 150 / width);
            p[2] = uint8_t(30 + y * 150 / height);
            p[3] = 90;
        }
    }
    return image;
}

juce::Button* findButton(SxTool& tool, const juce::String& name)
{
    // The lookup covers direct children of the tool's component. A missing child and a child that
    // is no button both come back as null, so callers assert the result or pass names they know
    // exist.
    return dynamic_cast<juce::Button*>(tool.getToolUIComponent()->findChildWithID(name));
}

uint8_t at(const SxImageAlphaByte& mask, int x, int y)
{
    return mask.getRow(y)[x];
}

bool allBytes(const SxImageAlphaByte& mask, uint8_t value)
{
    // The scan runs over the whole buffer rather than row by row. An empty mask would pass,
    // because all_of is true for an empty range.
    return std::all_of(mask.pixels, mask.pixels + mask.byteCount(), [value](uint8_t b) { return b == value; });
}

} // namespace

// ---- BrushAddon -----------------------------------------------------------------------

TEST(BrushAddon, BracketKeysStepByATenthOfTheRangeAndStopAtItsEnds)
{
    BrushValues values;
    RecordingLayerHost host;
    NegativeOverlayLayer layer;
    auto* addon = &layer.makeAddon<BrushAddon>(false);
    // The keys need the tools and sliders that createToolOptions builds. Before that call the key
    // must be refused rather than reach controls that do not exist.
    EXPECT_FALSE(addon->keyPressed(']')) << "no controls yet";
    layer.createToolOptions();
    ASSERT_NE(addon->getPaintTool(), nullptr);
    EXPECT_EQ(layer.tools.size(), 2u);
    EXPECT_EQ(addon->getPaintTool()->getBrushSize(), 120.0f);

    struct Case
    {
        float start;
        int key;
        bool consumed;
        float after;
    };
    // The step is 25 and the range 5 to 250. From 20, '[' would give -5 and stops at 5; from 240,
    // ']' would give 265 and stops at 250. A key that cannot change the size, such as '[' at 5, is
    // reported as not consumed.
    const Case cases[] = {
        {120, '[', true, 95},   {120, ']', true, 145}, {5, '[', false, 5},     {240, ']', true, 250},
        {250, ']', false, 250}, {20, '[', true, 5},    {120, 'x', false, 120},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(juce::String(c.start) + " " + juce::String::charToString(juce::juce_wchar(c.key)));
        // Written straight to the static, so the sliders still show the previous case. The second
        // case expects 145 from 120 while they stand at 95, which proves that the key handler
        // starts from the static value.
        BrushAddon::brushSize = c.start;
        EXPECT_EQ(addon->keyPressed(c.key), c.consumed);
        EXPECT_EQ(BrushAddon::brushSize, c.after);
        // A refused key updates nothing, so the tools and sliders may still hold the size of an
        // earlier case and are not compared.
        if (c.consumed)
        {
            for (SxBrushTool* tool : {addon->getPaintTool(), addon->getEraseTool()})
                EXPECT_EQ(tool->getBrushSize(), c.after);
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(addon->getSizeSlider(i)->getSlider()->getValue(), c.after);
        }
    }

    layer.deleteEffectUI();
    EXPECT_FALSE(addon->keyPressed('[')) << "released controls";
}

TEST(BrushAddon, EitherSizeSliderMovesTheToolsAndTheOtherSliderAndTheSizeIsSharedByEveryInstance)
{
    BrushValues values;
    RecordingLayerHost host;
    NegativeOverlayLayer layer;
    auto* addon = &layer.makeAddon<BrushAddon>(false);
    layer.createToolOptions();

    // Each slider gets its own value, so the second pass cannot succeed on what the first one left
    // behind.
    for (int moved : {0, 1})
    {
        const double value = moved == 0 ? 77.0 : 188.0;
        // Through the slider's own listener list, which holds the owner layer.
        addon->getSizeSlider(moved)->getSlider()->setValue(value, juce::sendNotificationSync);
        EXPECT_EQ(BrushAddon::brushSize, float(value));
        EXPECT_EQ(addon->getSizeSlider(1 - moved)->getSlider()->getValue(), value);
        EXPECT_EQ(addon->getPaintTool()->getBrushSize(), float(value));
        EXPECT_EQ(addon->getEraseTool()->getBrushSize(), float(value));
    }

    // The fill button is built here but acted on only by the stroke add-ons.
    juce::Button* fill = findButton(*addon->getPaintTool(), "fillButton1");
    ASSERT_NE(fill, nullptr);
    // False tells the owner that the add-on did not handle the control. The click through the
    // layer below must likewise leave the empty mask at zero.
    EXPECT_FALSE(addon->controlChanged(fill));
    SxImageRgbaBytes photo = gradient(8, 6);
    addon->prepareForImage(&photo, false);
    layer.buttonClicked(fill);
    EXPECT_TRUE(allBytes(*addon->getBrushMask(), 0));

    // This layer is built while the static stands at 188, so its tools start there and not at 120.
    // One '[' then takes 25 off, giving 163.
    NegativeOverlayLayer other;
    auto* second = &other.makeAddon<BrushAddon>(false);
    other.createToolOptions();
    EXPECT_EQ(second->getPaintTool()->getBrushSize(), 188.0f);
    EXPECT_TRUE(second->keyPressed('['));
    EXPECT_EQ(BrushAddon::brushSize, 163.0f) << "one size for the process";
}

TEST(BrushAddon, EachNewImageGetsAnEmptyOrAFullMask)
{
    RecordingLayerHost host;
    for (bool filled : {false, true})
    {
        NegativeOverlayLayer layer;
        auto* addon = &layer.makeAddon<BrushAddon>(filled);
        EXPECT_EQ(addon->getBrushMask(), nullptr);
        SxImageRgbaBytes first = gradient(8, 6);
        layer.sourceImageChanged(&first, false);
        ASSERT_NE(addon->getBrushMask(), nullptr);
        // The mark is neither 0 nor 255, so it would show up in the empty and in the filled
        // variant if the old mask were carried over.
        addon->getBrushMask()->getRow(2)[3] = 128;
        // A different size also proves that the mask is allocated again for the new image and not
        // merely cleared.
        SxImageRgbaBytes second = gradient(5, 4);
        layer.sourceImageChanged(&second, false);
        const SxImageAlphaByte& mask = *addon->getBrushMask();
        EXPECT_EQ(mask.width, 5);
        EXPECT_EQ(mask.height, 4);
        EXPECT_TRUE(allBytes(mask, filled ? 255 : 0)) << "the painting goes with the old image";
    }
}

TEST(BrushAddon, PaintingShowsTheOverlayOnlyAlongTheStrokeAndSurvivesAFullResolutionRender)
{
    BrushValues values;
    RecordingLayerHost host;
    NegativeOverlayLayer layer;
    auto* addon = &layer.makeAddon<BrushAddon>(false);
    layer.brush = addon;
    layer.createToolOptions();
    SxImageRgbaBytes photo = gradient(200, 150);
    layer.sourceImageChanged(&photo, false);

    // The static alone does not reach the tools; the key presses that follow pass the size on to
    // them. Starting at 20 also takes the first press through the lower limit.
    BrushAddon::brushSize = 20.0f;
    addon->keyPressed('['); // 5: the smallest brush
    addon->keyPressed(']'); // 30
    ASSERT_EQ(addon->getPaintTool()->getBrushSize(), 30.0f);
    // Full opacity lets the middle of the stroke come close to 255, so the render there is nearly
    // the pure overlay.
    addon->getPaintTool()->setBrushOpacity(1.0f);
    ToolOnView board(*addon->getPaintTool(), 200, 150);
    // With a 30 pixel brush the stroke covers roughly rows 60 to 90. Row 10 is far outside it and
    // serves as the unpainted sample.
    board.stroke({20.0f, 75.0f}, {180.0f, 75.0f});
    EXPECT_FALSE(host.renders.empty()) << "the tool asks for the squares it painted";
    const SxImageAlphaByte& mask = *addon->getBrushMask();
    EXPECT_GT(at(mask, 100, 75), 200);
    EXPECT_EQ(at(mask, 100, 10), 0);

    SxImageRgbaBytes negative(photo);
    invertColours(negative);
    // Positions are given in mask pixels and multiplied by the scale: at scale 2, mask point (100,
    // 75) is read at (200, 150) in the large images.
    auto check = [&](const SxImageRgbaBytes& input, const SxImageRgbaBytes& target, int scale)
    {
        EXPECT_EQ(target.getPixel(100 * scale, 10 * scale), input.getPixel(100 * scale, 10 * scale))
            << "unpainted: the input";
        const uint8_t* painted = target.getRow(75 * scale) + 100 * scale * 4;
        const uint8_t* source = input.getRow(75 * scale) + 100 * scale * 4;
        // The tolerance allows for a mask that is just under 255 at the stroke's centre. Byte 3
        // separates the two images best: 90 in the input against 165 in the negative, further
        // apart than the 40 allowed.
        EXPECT_NEAR(painted[1], 255 - source[1], 40) << "painted: the negative";
        EXPECT_NEAR(painted[3], 255 - source[3], 40);
    };

    // A preview render of the whole image.
    LayerRenderRequest request;
    request.inputImage = &photo;
    SxImageRgbaBytes target(200, 150);
    clear(target);
    addon->applyMask(request, target, &negative);
    check(photo, target, 1);

    // Only the dirty region is written.
    SxImageRgbaBytes regionTarget(200, 150);
    clear(regionTarget);
    // The box spans x from 90 to 110. Pixel (89, 75) lies on the painted stroke but one column
    // outside the box, so its staying zero shows that the region limits the writing, not the mask.
    request.dirtyRegion = PixelBox(90.0f, 60.0f, 110.0f, 90.0f);
    addon->applyMask(request, regionTarget, &negative);
    EXPECT_EQ(regionTarget.getPixel(100, 10), 0u);
    EXPECT_EQ(regionTarget.getPixel(89, 75), 0u);
    EXPECT_NE(regionTarget.getPixel(100, 75), 0u);

    // Without an overlay nothing happens.
    SxImageRgbaBytes untouched(200, 150);
    clear(untouched);
    // The request still carries the dirty region, and (100, 75) is painted and inside it. The null
    // overlay is therefore the one reason why the target stays clear.
    addon->applyMask(request, untouched, nullptr);
    EXPECT_EQ(untouched.getPixel(100, 75), 0u);

    // A full-resolution render: the images are twice the mask's size.
    SxImageRgbaBytes large = gradient(400, 300);
    SxImageRgbaBytes largeNegative(large);
    invertColours(largeNegative);
    LayerRenderRequest full;
    // The mask keeps its 200 by 150 pixels from the preview, so applyMask has to map each position
    // between the two sizes.
    full.inputImage = &large;
    full.fullResolution = 1;
    SxImageRgbaBytes largeTarget(400, 300);
    clear(largeTarget);
    addon->applyMask(full, largeTarget, &largeNegative);
    check(large, largeTarget, 2);
}

// ---- BrushPointListAddon ------------------------------------------------------------------

namespace
{
// Member order matters here. The brush values are reset before the layer is built, the add-on is
// created on a finished layer, and the board, whose view points at one of the layer's tools, is
// destroyed first.
struct StrokeBoard
{
    BrushValues values;
    RecordingLayerHost host;
    NegativeOverlayLayer layer;
    BrushPointListAddon* addon;
    SxImageRgbaBytes photo = gradient(400, 300);
    std::unique_ptr<ToolOnView> board;

    explicit StrokeBoard(bool fill = false) : addon(&layer.makeAddon<BrushPointListAddon>(fill))
    {
        layer.strokes = addon;
        layer.createToolOptions();
        // The view has the photo's size, so points passed to the board are recorded unchanged as
        // image points.
        board = std::make_unique<ToolOnView>(*addon->getPaintTool(), 400, 300);
    }
    // Through a size slider, as the user sets it: the tools follow.
    void setSize(float size)
    {
        addon->getSizeSlider(0)->getSlider()->setValue(size, juce::sendNotificationSync);
        EXPECT_EQ(addon->getPaintTool()->getBrushSize(), size);
    }
    // Gives the add-on an output image. Until a render has happened, a press is recorded without
    // asking the host to render anything.
    void renderOnce()
    {
        LayerRenderRequest request;
        request.inputImage = &photo;
        layer.getRenderedImage(request);
    }
    // Draws into a fresh mask, so the result shows what this call added. Mode 0 shows finished
    // strokes, mode 1 the points of the current stroke not yet drawn, mode 2 the whole current
    // stroke, and mode 3 finished and current strokes together. Mode 1 uses up the waiting points,
    // so calling it twice gives different masks.
    SxImageAlphaByte draw(int mode)
    {
        SxImageAlphaByte mask(400, 300);
        addon->renderStrokes(mask, mode);
        return mask;
    }
};
} // namespace

TEST(BrushPointListAddon, APressWithoutMovingRecordsAStrokeOfThePressPoint)
{
    StrokeBoard s;
    // The opacity is set before the press because the stroke takes its diameter and opacity from
    // the shared brush values.
    BrushPointListAddon::brushOpacity = 0.6f;
    s.board->press({50.0f, 60.0f});
    EXPECT_TRUE(s.addon->isStrokeInProgress());
    EXPECT_TRUE(s.host.renders.empty()) << "no output image yet: recorded without a render";
    s.board->release({50.0f, 60.0f}, false);
    EXPECT_FALSE(s.addon->isStrokeInProgress());

    const std::vector<SxStroke> strokes = s.addon->copyStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].mLine.points, (std::vector<SxPoint>{{50.0f, 60.0f}}));
    EXPECT_EQ(strokes[0].strokeStyle, 0);
    EXPECT_EQ(strokes[0].mDiameter, 120.0f);
    EXPECT_FLOAT_EQ(strokes[0].mOpacity, 0.6f);
    // The release moves the stroke into the list and leaves nothing behind, neither in the current
    // stroke nor in the waiting points.
    EXPECT_TRUE(s.addon->copyCurrentStroke().mLine.points.empty());
    EXPECT_TRUE(s.addon->takePoints().points.empty());
}

TEST(BrushPointListAddon, SegmentsRenderTheirSquareAtOnceClippedToTheOutput)
{
    StrokeBoard s;
    s.renderOnce();
    const int before = s.layer.renders;
    s.setSize(40.0f);
    s.board->press({10.0f, 290.0f});
    ASSERT_EQ(s.host.renders.size(), 1u);
    // Size 40 gives a radius of 20, and one more pixel on each side makes 21. Around (10, 290)
    // that is x from -11 to 31 and y from 269 to 311, cut to 0 on the left and 299 at the bottom
    // of the 400 by 300 output.
    EXPECT_EQ(s.host.renders[0], PixelBox(0.0f, 269.0f, 31.0f, 299.0f));
    s.board->release({10.0f, 290.0f}, false);
    EXPECT_EQ(s.host.renders.size(), 1u) << "the stroke end renders nothing more";
    EXPECT_GT(s.layer.renders, before - 1);
}

TEST(BrushPointListAddon, IncrementalModesDrawOnlyWhatIsNew)
{
    StrokeBoard s;
    s.setSize(20.0f);
    s.board->stroke({20.0f, 50.0f}, {120.0f, 50.0f});
    ASSERT_EQ(s.addon->copyStrokes().size(), 1u);
    // The stroke's end emptied the waiting points, so mode 1 finds nothing to draw although the
    // list holds a stroke.
    EXPECT_TRUE(allBytes(s.draw(1), 0)) << "mode 1 after the stroke ended";
    EXPECT_TRUE(allBytes(s.draw(2), 0)) << "mode 2 without a stroke under way";
    EXPECT_GT(at(s.draw(0), 70, 50), 0);

    // A second stroke, drawn in two parts with a mode 1 call after each.
    s.board->press({20.0f, 200.0f});
    s.board->drag({100.0f, 200.0f});
    // Kept in a variable because the call consumes the points from x = 20 to 100. A second call
    // for the next check would come back empty.
    const SxImageAlphaByte first = s.draw(1);
    EXPECT_GT(at(first, 20, 200), 0);
    EXPECT_GT(at(first, 100, 200), 0);
    EXPECT_EQ(at(first, 70, 50), 0) << "finished strokes are not in mode 1";
    s.board->drag({300.0f, 200.0f});
    const SxImageAlphaByte second = s.draw(1);
    EXPECT_EQ(at(second, 20, 200), 0) << "drawn by the first call";
    EXPECT_GT(at(second, 250, 200), 0);

    // Mode 2 goes back to the start of the stroke, so x = 20 reappears although the first mode 1
    // call had already used up those points.
    const SxImageAlphaByte current = s.draw(2);
    EXPECT_GT(at(current, 20, 200), 0);
    EXPECT_EQ(at(current, 70, 50), 0);
    const SxImageAlphaByte everything = s.draw(3);
    EXPECT_GT(at(everything, 20, 200), 0);
    EXPECT_GT(at(everything, 70, 50), 0);
    EXPECT_TRUE(s.addon->takePoints().points.empty()) << "modes 1 and 2 took them";
    // One stroke is recorded with one diameter, so the key is refused until the release.
    // Afterwards the same key takes 20 to 45.
    EXPECT_FALSE(s.addon->keyPressed(']')) << "no size change while drawing";
    s.board->release({300.0f, 200.0f});
    EXPECT_EQ(s.addon->copyStrokes().size(), 2u);
    EXPECT_TRUE(s.addon->keyPressed(']'));
    EXPECT_EQ(BrushPointListAddon::brushSize, 45.0f);
}

TEST(BrushPointListAddon, FillClearAndInvertButtonsActOnTheList)
{
    StrokeBoard s;
    s.setSize(20.0f);
    s.board->stroke({20.0f, 50.0f}, {120.0f, 50.0f});
    s.board->select(*s.addon->getEraseTool());
    s.board->stroke({20.0f, 150.0f}, {120.0f, 150.0f});
    std::vector<SxStroke> strokes = s.addon->copyStrokes();
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].strokeStyle, 0);
    EXPECT_EQ(strokes[1].strokeStyle, SxStroke::eraseStyle);
    // Strokes act in order on a mask that starts at zero, so an erase stroke with no paint beneath
    // it leaves zero.
    EXPECT_EQ(at(s.draw(0), 70, 150), 0) << "erasing an empty mask";

    juce::Button* invert = findButton(*s.addon->getEraseTool(), "invertButton2");
    ASSERT_NE(invert, nullptr);
    // Inverting flips the fill flag and swaps paint and erase in each recorded stroke. The strokes
    // keep their order and points.
    s.layer.buttonClicked(invert);
    EXPECT_TRUE(s.addon->getFill());
    strokes = s.addon->copyStrokes();
    EXPECT_EQ(strokes[0].strokeStyle, SxStroke::eraseStyle);
    EXPECT_EQ(strokes[1].strokeStyle, 0);
    const SxImageAlphaByte inverted = s.draw(0);
    EXPECT_GT(at(inverted, 70, 150), 0) << "the inverted erase stroke paints";
    // The first stroke has become an erase stroke and has nothing to remove here.
    EXPECT_EQ(at(inverted, 70, 50), 0);
    // The other tool's button works on the same list, so a second inversion restores the styles
    // and the fill flag.
    s.layer.buttonClicked(findButton(*s.addon->getPaintTool(), "invertButton1"));
    EXPECT_FALSE(s.addon->getFill());
    strokes = s.addon->copyStrokes();
    EXPECT_EQ(strokes[0].strokeStyle, 0);
    EXPECT_EQ(strokes[1].strokeStyle, SxStroke::eraseStyle);

    // Fill and clear alternate, so the flag has to change at each click and cannot pass on its old
    // value. The digit at the end picks the tool that owns the button: 1 for paint, 2 for erase.
    for (const char* name : {"fillButton1", "clearButton2", "fillButton2", "clearButton1"})
    {
        SCOPED_TRACE(name);
        // A new stroke each round gives the button something to remove, as the previous click
        // emptied the list.
        s.board->stroke({20.0f, 250.0f}, {60.0f, 250.0f});
        SxTool& tool = juce::String(name).endsWith("1") ? static_cast<SxTool&>(*s.addon->getPaintTool())
                                                        : static_cast<SxTool&>(*s.addon->getEraseTool());
        s.layer.buttonClicked(findButton(tool, name));
        EXPECT_TRUE(s.addon->copyStrokes().empty());
        EXPECT_EQ(s.addon->getFill(), juce::String(name).startsWith("fill"));
    }
}

TEST(BrushPointListAddon, RescaleAndRestoreGiveBackTheStrokesExactly)
{
    StrokeBoard s;
    s.setSize(33.0f);
    s.board->stroke({21.3f, 47.9f}, {133.7f, 61.1f});
    s.board->stroke({300.1f, 10.9f}, {310.3f, 280.7f});
    const std::vector<SxStroke> recorded = s.addon->copyStrokes();
    ASSERT_EQ(recorded.size(), 2u);
    // The size and content of this image do not matter. It just has to be there, so that the
    // rescale can be seen to drop it.
    s.addon->setCachedImage(SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(2, 2)));

    SxImageRgbaBytes large(800, 600);
    // From 400 by 300 to 800 by 600 is a factor of 2, so the diameter of 33 becomes 66.
    s.layer.scaleToImage(&s.photo, &large);
    EXPECT_FALSE(s.addon->getCachedImage()) << "dropped at the rescale";
    const std::vector<SxStroke> scaled = s.addon->copyStrokes();
    EXPECT_FLOAT_EQ(scaled[0].mDiameter, 66.0f);
    EXPECT_FLOAT_EQ(scaled[1].mLine.points.back().y, recorded[1].mLine.points.back().y * 2.0f);
    // The full-size mask has the strokes at their doubled places.
    SxImageAlphaByte largeMask(800, 600);
    s.addon->renderStrokes(largeMask, 0);
    // At y = 300 the doubled second stroke runs near x = 611 with a radius of 33, so 620 is
    // inside. At its old place it would end near x = 327.
    EXPECT_GT(at(largeMask, 620, 300), 0);

    s.layer.scaleBackFromImage(&s.photo, &large);
    const std::vector<SxStroke> restored = s.addon->copyStrokes();
    ASSERT_EQ(restored.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i)
    {
        // Compared with EXPECT_EQ and not with a tolerance: scaling there and back must leave no
        // rounding in the points.
        EXPECT_EQ(restored[i].mLine.points, recorded[i].mLine.points);
        EXPECT_EQ(restored[i].mDiameter, recorded[i].mDiameter);
        EXPECT_EQ(restored[i].strokeStyle, recorded[i].strokeStyle);
    }
    s.layer.scaleBackFromImage(&s.photo, &large);
    EXPECT_EQ(s.addon->copyStrokes().size(), 2u) << "a second restore keeps the strokes";
}

TEST(BrushPointListAddon, ReleasingTheToolsTakesThemOutOfTheOwner)
{
    StrokeBoard s;
    EXPECT_EQ(s.layer.tools.size(), 2u);
    // The view holds a plain pointer to the paint tool, which deleteEffectUI is about to release.
    // It has to be cleared first or it would dangle.
    s.board->view.tool = nullptr;
    s.layer.deleteEffectUI();
    EXPECT_TRUE(s.layer.tools.empty());
    EXPECT_EQ(s.addon->getPaintTool(), nullptr);
    EXPECT_FALSE(s.addon->keyPressed('['));
    EXPECT_FALSE(s.host.activations.empty());
    // The last request to the host is for no tool, so the host does not go on using a released
    // one.
    EXPECT_EQ(s.host.activations.back(), nullptr);
    s.addon->controlsSuppressed = true;
    s.layer.createToolOptions();
    EXPECT_TRUE(s.layer.tools.empty()) << "suppressed controls";
}

// ---- EllipseAddon -----------------------------------------------------------------------

namespace
{
DetailEllipse ellipse(float x, float y, float rx, float ry, double angle, double hardness = 0.4)
{
    DetailEllipse e;
    e.centerX = x;
    e.centerY = y;
    e.radiusX = rx;
    e.radiusY = ry;
    e.orientation = angle;
    e.hardness = hardness;
    // Has to come after the orientation is set, since the cached values are derived from the
    // angle.
    e.updateTrigCache();
    return e;
}
} // namespace

TEST(EllipseAddon, SavedInTheReferenceFrameAndLoadedOntoAnotherImageSize)
{
    RecordingLayerHost host;
    SxImageRgbaBytes wide(2000, 1000);
    host.workingImage = &wide;
    NegativeOverlayLayer layer;
    auto* addon = &layer.makeAddon<EllipseAddon>();
    *addon->getEllipses() = {ellipse(400, 200, 100, 60, 0.25), ellipse(1000, 500, 300, 200, -0.5),
                             ellipse(1800, 900, 40, 20, 1.0)};

    SxPropertySet set;
    layer.saveSettings(set, {});
    EXPECT_EQ(set.getIntValue("numberEllipses"), 3);
    // Positions are stored as if the image were 1000 by 1000: x = 400 on a width of 2000 becomes
    // 200. The first ellipse's keys have no number, and the next ones end in 1 and 2.
    EXPECT_FLOAT_EQ(set.getFloatValue("ellipseXValue"), 200.0f);
    EXPECT_FLOAT_EQ(set.getFloatValue("ellipseRadiusYValue1"), 200.0f);
    EXPECT_FLOAT_EQ(set.getFloatValue("mOrientation2"), 1.0f);
    EXPECT_FALSE(set.containsKey("ellipseXValue3"));
    EXPECT_FALSE(set.containsKey("ellipseXValue0"));
    EXPECT_FLOAT_EQ(addon->getEllipses()->at(0).centerX, 400.0f) << "the list keeps its own values";

    SxImageRgbaBytes square(500, 500);
    // Set before loading, because the stored values are scaled to the host's current working
    // image. The stored 200 becomes 100 on a width of 500, a quarter of the original 400.
    host.workingImage = &square;
    NegativeOverlayLayer other;
    auto* loaded = &other.makeAddon<EllipseAddon>();
    other.loadSettings(set, {});
    const std::vector<DetailEllipse> list = loaded->copyEllipses();
    const std::vector<DetailEllipse> saved = addon->copyEllipses();
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(list[i].centerX, saved[i].centerX * 0.25f, 0.01f);
        EXPECT_NEAR(list[i].centerY, saved[i].centerY * 0.5f, 0.01f);
        EXPECT_NEAR(list[i].radiusX, saved[i].radiusX * 0.25f, 0.01f);
        EXPECT_NEAR(list[i].radiusY, saved[i].radiusY * 0.5f, 0.01f);
        EXPECT_NEAR(list[i].orientation, saved[i].orientation, 1e-6);
        // Hardness and selection do not survive the saved form: the 0.4 given above comes back as
        // 0.
        EXPECT_EQ(list[i].hardness, 0.0);
        EXPECT_FALSE(list[i].isSelected);
    }
}

TEST(EllipseAddon, NoEllipseWritesNoKeyAndStoredCountsAreBounded)
{
    RecordingLayerHost host;
    SxImageRgbaBytes photo(1000, 1000);
    host.workingImage = &photo;
    NegativeOverlayLayer layer;
    auto* addon = &layer.makeAddon<EllipseAddon>();
    SxPropertySet empty;
    addon->saveSettings(empty, {});
    EXPECT_EQ(empty.getAllProperties().size(), 0);
    *addon->getEllipses() = {ellipse(10, 10, 5, 5, 0)};
    // Loading a set without ellipse keys replaces the list with an empty one; the ellipse added
    // just before must not remain.
    addon->loadSettings(empty, {});
    EXPECT_TRUE(addon->copyEllipses().empty());

    SxPropertySet many;
    for (int i = 0; i < 8; ++i)
    {
        const juce::String suffix = i == 0 ? juce::String() : juce::String(i);
        many.setFloatValue("ellipseXValue" + suffix, 100.0f + float(i));
        many.setFloatValue("ellipseRadiusXValue" + suffix, 50.0f);
        many.setFloatValue("ellipseRadiusYValue" + suffix, 50.0f);
    }
    struct Case
    {
        const char* count;
        size_t expected;
    };
    // The stored count is limited to the range 0 to 4, so a huge number cannot make the list grow
    // and a negative one gives an empty list. A stored 0 is the special case and still yields one
    // ellipse.
    for (const Case& c : {Case{"1000000", 4}, Case{"-3", 0}, Case{"2", 2}, Case{"0", 1}})
    {
        SCOPED_TRACE(c.count);
        many.setStringValue("numberEllipses", c.count);
        addon->loadSettings(many, {});
        EXPECT_EQ(addon->copyEllipses().size(), c.expected);
    }
}

TEST(EllipseAddon, TheMaskDrawsRadiiTimesOnePointTwoInvertedOnRequest)
{
    RecordingLayerHost host;
    NegativeOverlayLayer layer;
    auto* addon = &layer.makeAddon<EllipseAddon>();
    SxImageRgbaBytes photo(400, 300);
    LayerRenderRequest request;
    request.inputImage = &photo;
    layer.render(request);
    ASSERT_NE(addon->getMask(), nullptr);
    EXPECT_TRUE(allBytes(*addon->getMask(), 0)) << "no ellipse";

    *addon->getEllipses() = {ellipse(200, 150, 100, 50, 0.0, 0.8)};
    layer.render(request);
    const SxImageAlphaByte& mask = *addon->getMask();
    EXPECT_EQ(mask.width, 400);
    EXPECT_GE(at(mask, 200, 150), 253);
    // The drawn radii are 120 and 60. With hardness 0.8 the solid part reaches 96 pixels from the
    // centre, to x = 296, and from there the mask fades to zero at x = 320.
    EXPECT_GE(at(mask, 295, 150), 253) << "inside 0.8 of 120";
    EXPECT_GT(at(mask, 305, 150), 100) << "beyond the listed radius, inside 1.2 times it";
    EXPECT_GT(at(mask, 200, 205), 40);
    EXPECT_LE(at(mask, 325, 150), 1);
    EXPECT_LE(at(mask, 200, 215), 1);
    // The factor 1.2 is applied while drawing; the listed radii must stay as they were, or each
    // render would enlarge the ellipse.
    EXPECT_EQ(addon->copyEllipses()[0].radiusX, 100.0f);
    EXPECT_EQ(addon->copyEllipses()[0].radiusY, 50.0f);

    EXPECT_TRUE(addon->toggleInvert());
    // The flag does not touch the existing mask, so a new render is needed before the inversion
    // can be seen.
    layer.render(request);
    EXPECT_LE(at(*addon->getMask(), 200, 150), 1);
    EXPECT_GE(at(*addon->getMask(), 0, 0), 253);
    addon->setInvert(false);

    // Several are screened together; renderEllipseMask draws over what is there.
    *addon->getEllipses() = {ellipse(80, 80, 40, 40, 0.0, 0.8), ellipse(320, 220, 40, 40, 0.0, 0.8)};
    layer.render(request);
    EXPECT_GE(at(*addon->getMask(), 80, 80), 253);
    EXPECT_GE(at(*addon->getMask(), 320, 220), 253);
    EXPECT_LE(at(*addon->getMask(), 200, 150), 1);
    SxImageAlphaByte grey(400, 300);
    std::fill(grey.pixels, grey.pixels + grey.byteCount(), uint8_t(100));
    addon->renderEllipseMask(grey);
    // The point lies outside both circles, whose drawn radius is 48, so the grey must stay at 100.
    // A mask cleared first would read 0 here.
    EXPECT_EQ(at(grey, 200, 150), 100);
    EXPECT_GE(at(grey, 80, 80), 253);

    addon->enabled = false;
    // A much smaller input makes an update visible: a mask made for it would be 20 pixels wide.
    SxImageRgbaBytes other(20, 20);
    request.inputImage = &other;
    layer.render(request);
    EXPECT_EQ(addon->getMask()->width, 400) << "disabled: the last mask stays";
}

TEST(EllipseAddon, AddAndRemoveButtonsKeepToTheToolsLimits)
{
    RecordingLayerHost host;
    SxImageRgbaBytes photo(400, 300);
    RecordingLayerCallback frame;
    // The add button takes the image size from the layer's callback in this test, so the working
    // image must be set before the first click.
    frame.working = &photo;
    NegativeOverlayLayer layer;
    layer.callback = &frame;
    auto* addon = &layer.makeAddon<EllipseAddon>();
    layer.createToolOptions();
    SxEllipseTool* tool = addon->getTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(layer.getTools(), (std::vector<SxTool*>{tool}));
    juce::ImageButton* add = addon->getAddButton();
    juce::ImageButton* remove = addon->getRemoveButton();
    layer.sourceImageChanged(&photo, false);
    EXPECT_FALSE(remove->isEnabled()) << "nothing to remove";

    // Five clicks for a limit of four. Calling buttonClicked directly bypasses the disabled
    // button, so the fifth round shows that the handler itself keeps the limit.
    for (int i = 1; i <= 5; ++i)
    {
        SCOPED_TRACE(i);
        layer.buttonClicked(add);
        const std::vector<DetailEllipse> list = addon->copyEllipses();
        ASSERT_EQ(int(list.size()), std::min(i, 4));
        EXPECT_EQ(add->isEnabled(), i < 4);
        EXPECT_TRUE(remove->isEnabled());
        EXPECT_TRUE(list.back().isSelected);
        EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const DetailEllipse& e) { return e.isSelected; }), 1);
    }
    // The first ellipse sits at the centre of the 400 by 300 image, with radii of a fifth of its
    // width and height: 80 and 60.
    const DetailEllipse first = addon->copyEllipses()[0];
    EXPECT_EQ(first.centerX, 200.0f);
    EXPECT_EQ(first.centerY, 150.0f);
    EXPECT_EQ(first.radiusX, 80.0f);
    EXPECT_EQ(first.radiusY, 60.0f);
    EXPECT_LE(std::abs(first.orientation), 0.1);
    EXPECT_EQ(first.hardness, 0.4);
    // The fifth click added nothing, so it must not leave an undo step that would change nothing.
    EXPECT_EQ(frame.undoSteps, 4) << "one snapshot per added ellipse";
    ASSERT_GE(frame.activations.size(), 2u);
    EXPECT_EQ(frame.activations.back(), tool) << "the tool is shown";

    // Removing one ellipse from the full list makes room again, so the add button is enabled from
    // the first round on. The remove button goes off when the list is empty.
    for (int left = 3; left >= 0; --left)
    {
        layer.buttonClicked(remove);
        EXPECT_EQ(int(addon->copyEllipses().size()), left);
        EXPECT_TRUE(add->isEnabled());
        EXPECT_EQ(remove->isEnabled(), left > 0);
    }

    // The invert button flips the add-on's flag; apply is the owner's.
    auto* invert = dynamic_cast<juce::Button*>(tool->getToolUIComponent()->findChildWithID("invertEllipseButton"));
    ASSERT_NE(invert, nullptr);
    layer.buttonClicked(invert);
    EXPECT_TRUE(addon->isInverted());
    EXPECT_NE(tool->getToolUIComponent()->findChildWithID("applyButton"), nullptr);

    // The tool is released by these two calls, and the add-on must then return null instead of a
    // stale pointer.
    layer.deleteEffectUI();
    layer.deleteTools();
    EXPECT_EQ(addon->getTool(), nullptr);
}
