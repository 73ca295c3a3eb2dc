// The brush, line and colour-brush tools on a plain test view: which dabs a
// press, drags and a release place, the line tool's recorded points, pinch
// gestures, the drawn cursor and the tools without an owner.
#include "ToolOwners.h"
#include "imaging/SxImagePixelOps.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// An invalid image, given to the tools where they take their pictures.
const juce::Image none;

// The mask a list of dabs of the default brush (40 px, softness 1,
// opacity 0.5) gives, painted straight with the dab painter.
SxImageAlphaByte referenceMask(const std::vector<SxPoint>& dabs, int level = 127)
{
    // The default level of 127 is the opacity 0.5 as a truncated byte: 0.5 × 255 = 127.5. Tests
    // with another opacity have to work out their own level.
    SxImageAlphaByte mask(400, 300);
    SxBrush brush(40.0f, 1.0f, 0.5f);
    // The tip is built before the first dab, since the dabs are painted from it.
    brush.buildTip();
    for (SxPoint p : dabs)
        paintBrushDab(mask, nullptr, p, uint8_t(level), brush);
    return mask;
}

bool sameBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
{
    // The sizes are compared first, so memcmp never runs over masks of different lengths. It reads
    // both as one block from row 0.
    return a.width == b.width && a.height == b.height && std::memcmp(a.getRow(0), b.getRow(0), a.byteCount()) == 0;
}

int maxByte(const SxImageAlphaByte& mask)
{
    int best = 0;
    for (size_t i = 0; i < mask.byteCount(); ++i)
        best = std::max(best, int(mask.getRow(0)[i]));
    return best;
}

// A 400 x 300 picture at zoom 1 filling a 400 x 300 view: view and image
// points agree.
template <typename Tool> struct OnView
{
    // The view keeps a pointer to the tool and the tool one to the view. The tool is declared
    // last, so it is destroyed first, while the view and the host are still there.
    RecordingLayerHost host;
    ToolTestView view;
    Tool tool;

    // Passes its arguments on to the tool's constructor, then links view and tool and selects the
    // tool. No callback is set here: each test attaches its own owner, or none.
    template <typename... Args> explicit OnView(Args&&... args) : tool(std::forward<Args>(args)...)
    {
        view.setSize(400, 300);
        view.imageSize = {400.0f, 300.0f};
        view.tool = &tool;
        tool.setView(&view);
        tool.setSelected(true);
    }

    // A press, the drags and a release at the last position, one finger.
    void stroke(SxPoint press, const std::vector<SxPoint>& drags)
    {
        const Finger finger = fingerAt(0, press);
        view.pointerDown(finger.press());
        for (SxPoint p : drags)
            view.pointerDrag(finger.at(p));
        // A click is released where it was pressed, with false as second argument. After drags the
        // release repeats the last drag position, so it adds no new distance.
        view.pointerUp(finger.at(drags.empty() ? press : drags.back(), !drags.empty()));
    }
};

// Points on the row y = 100, which leaves x as the only coordinate to follow in the cases.
std::vector<SxPoint> along(std::initializer_list<float> xs)
{
    std::vector<SxPoint> points;
    for (float x : xs)
        points.emplace_back(x, 100.0f);
    return points;
}
} // namespace

TEST(BrushTools, DabsAndRecordedPointsOfPressesAndDrags)
{
    struct Case
    {
        const char* name;
        float spacing;
        std::vector<SxPoint> drags;
        std::vector<SxPoint> brushDabs;  // SxBrushTool: leftover dropped after every drag event
        std::vector<SxPoint> linePoints; // SxBrushLineTool: leftover kept
    };
    // In the long drag, spacing 10, the move to 125 gives 110 and 120 with 5 px left over. The
    // brush tool drops these and measures from 125, so 140 gives 135. The line tool stays at 120
    // and gives 130 and 140. A move too short for a dab leaves the anchor alone in both: 104 and
    // 108 give nothing, 112 gives 110. With a spacing of 0 or less each drag event places one dab
    // at its own position.
    const Case cases[] = {
        {"click", 10.0f, {}, along({100, 100}), along({100})},
        {"short moves add up from the old anchor", 10.0f, along({104, 108, 112}), along({100, 110}), along({100, 110})},
        {"long drags", 10.0f, along({125, 140}), along({100, 110, 120, 135}), along({100, 110, 120, 130, 140})},
        {"spacing 0", 0.0f, along({103, 104}), along({100, 103, 104}), along({100, 103, 104})},
        {"negative spacing", -3.0f, along({103, 104}), along({100, 103, 104}), along({100, 103, 104})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            OnView<SxBrushTool> brush("brush", none, none, none, false);
            MaskOwner owner;
            owner.spacing = c.spacing;
            brush.tool.callback = &owner;
            brush.stroke({100.0f, 100.0f}, c.drags);
            // The brush tool keeps no list of dabs to compare, so the whole mask is checked byte
            // for byte against the expected dabs.
            EXPECT_TRUE(sameBytes(owner.mask, referenceMask(c.brushDabs)));
            EXPECT_EQ(owner.strokesEnded, 1);
        }
        {
            OnView<SxBrushLineTool> line("line", none, none, none, false);
            LineOwner owner;
            owner.spacing = c.spacing;
            line.tool.lineCallback = &owner;
            line.stroke({100.0f, 100.0f}, c.drags);
            EXPECT_EQ(line.tool.points, c.linePoints);
            // Stops the test on a wrong count, since the loop below indexes the segments by the
            // number of expected points.
            ASSERT_EQ(owner.segments.size(), c.linePoints.size());
            // Each segment starts where the previous one ended; the first at itself.
            for (size_t i = 0; i < c.linePoints.size(); ++i)
            {
                EXPECT_EQ(owner.segments[i].point, c.linePoints[i]);
                EXPECT_EQ(owner.segments[i].previous, c.linePoints[i == 0 ? 0 : i - 1]);
            }
            ASSERT_EQ(owner.ended.size(), 1u);
            // In the short-moves case the finger is released at 112, yet the stroke handed to the
            // owner ends at 110.
            EXPECT_EQ(owner.ended[0], c.linePoints) << "the release point is not recorded";
        }
    }
}

TEST(BrushTools, DefaultSpacingsAndTheAreasRendered)
{
    OnView<SxBrushTool> brush("brush", none, none, none, false);
    SxBrushToolCallback plain;
    // The callbacks' own spacing is an eighth of the given size for the brush tool, 40 / 8 = 5,
    // and a fifth for the line tool, 40 / 5 = 8.
    EXPECT_FLOAT_EQ(plain.getDabSpacing(40.0f), 5.0f);
    SxBrushLineToolCallback linePlain;
    EXPECT_FLOAT_EQ(linePlain.getDabSpacing(40.0f), 8.0f);

    MaskOwner owner;
    brush.tool.callback = &owner;
    brush.stroke({100.0f, 100.0f}, {});
    // Half the tip's width in whole pixels, plus a margin of 1 px. The division is between
    // integers, so an odd width is rounded down before the margin is added.
    const float half = float(brush.tool.getBrush().scaledTip(1.0f)->width / 2) + 1.0f;
    ASSERT_EQ(brush.host.renders.size(), 2u) << "a click renders each of its two dabs";
    EXPECT_EQ(brush.host.renders[0], PixelBox(100 - half, 100 - half, 100 + half, 100 + half));

    // A drag renders the union of its dabs and the pointer's square once.
    brush.host.renders.clear();
    owner.spacing = 10.0f;
    brush.stroke({100.0f, 100.0f}, along({130}));
    ASSERT_EQ(brush.host.renders.size(), 2u);
    // The first render belongs to the press. The drag places dabs at 110, 120 and 130, so its one
    // box runs from 110 - half to 130 + half, and the release adds no third render.
    EXPECT_EQ(brush.host.renders[1], PixelBox(110 - half, 100 - half, 130 + half, 100 + half));
}

TEST(BrushTools, EraseModeAndTinyOpacities)
{
    // Erase: strength opacity × 0.35 off a full mask.
    OnView<SxBrushTool> eraser("eraser", none, none, none, true);
    MaskOwner owner;
    // Erasing can only be seen on a mask that has something to remove, so it starts at 255
    // everywhere.
    std::memset(owner.mask.getRow(0), 255, owner.mask.byteCount());
    eraser.tool.callback = &owner;
    eraser.stroke({200.0f, 150.0f}, {});
    SxImageAlphaByte expected(400, 300);
    std::memset(expected.getRow(0), 255, expected.byteCount());
    SxBrush brush(40.0f, 1.0f, 0.5f);
    brush.buildTip();
    // 0.5 × 0.35 = 0.175. The dab is applied twice because a click places one on the press and one
    // on the release.
    eraseBrushDab(expected, nullptr, {200.0f, 150.0f}, brush, 0.175f);
    eraseBrushDab(expected, nullptr, {200.0f, 150.0f}, brush, 0.175f);
    EXPECT_TRUE(sameBytes(owner.mask, expected));
    EXPECT_LT(owner.mask.getRow(150)[200], 255);

    // An opacity of 1/255 or less is its own truncated byte: it paints no
    // more strongly than its tip says (a level of 0 leaves the mask alone).
    OnView<SxBrushTool> faint("faint", none, none, none, false);
    MaskOwner faintOwner;
    faint.tool.callback = &faintOwner;
    faint.tool.setBrushOpacity(1.0f / 255.0f);
    // In float arithmetic the product may land on 1 or just below it, and truncation then gives 1
    // or 0. The test repeats the calculation instead of fixing either result.
    const int level = int(std::trunc(1.0f / 255.0f * 255.0f));
    faint.stroke({200.0f, 150.0f}, {});
    SxImageAlphaByte reference(400, 300);
    SxBrush faintBrush(40.0f, 1.0f, 1.0f / 255.0f);
    faintBrush.buildTip();
    paintBrushDab(reference, nullptr, {200.0f, 150.0f}, uint8_t(level), faintBrush);
    paintBrushDab(reference, nullptr, {200.0f, 150.0f}, uint8_t(level), faintBrush);
    EXPECT_TRUE(sameBytes(faintOwner.mask, reference));
    // Two dabs with a level of at most 1 can raise a byte to 2 at the most.
    EXPECT_LE(maxByte(faintOwner.mask), 2);
}

TEST(BrushTools, SecondFingerPinchesAndPaintingWaitsForANewPress)
{
    // Both tools are built in each round, but only the chosen one's view gets the fingers. The
    // other owner stays as it was, so the shared checks below hold for it without effort.
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind == 0 ? "brush tool" : "line tool");
        OnView<SxBrushTool> brush("brush", none, none, none, false);
        OnView<SxBrushLineTool> line("line", none, none, none, false);
        MaskOwner maskOwner;
        LineOwner lineOwner;
        brush.tool.callback = &maskOwner;
        line.tool.lineCallback = &lineOwner;
        ToolTestView& view = kind == 0 ? brush.view : line.view;
        view.touch = true;

        const Finger f0 = fingerAt(0, {100.0f, 100.0f}), f1 = fingerAt(1, {200.0f, 100.0f});
        view.pointerDown(f0.press()); // one finger: the stroke starts
        // A copy of the mask with the first finger's dab. That dab stays when the second finger
        // turns the gesture into a pinch, so later states are compared with this and not with an
        // empty mask.
        const SxImageAlphaByte afterFirstPress(maskOwner.mask);
        const size_t pointsAfterPress = lineOwner.segments.size();
        view.pointerDown(f1.press());
        view.pointerDrag(f1.at({300.0f, 100.0f}));
        view.pointerDrag(f0.at({101.0f, 100.0f}));
        EXPECT_FALSE(view.zoomRequests.empty()) << "two fingers zoom";
        view.pointerUp(f1.at({300.0f, 100.0f}));
        // The pinch may have changed zoom and offset. They are put back so that view and picture
        // points agree again for the rest of the gesture.
        view.zoom = 1.0f;
        view.offset = {};
        view.pointerDrag(f0.at({250.0f, 200.0f})); // the finger left down paints nothing
        view.pointerUp(f0.at({250.0f, 200.0f}));
        EXPECT_TRUE(sameBytes(maskOwner.mask, afterFirstPress));
        EXPECT_EQ(lineOwner.segments.size(), pointsAfterPress);
        EXPECT_TRUE(lineOwner.ended.empty()) << "a pinch is no stroke end";

        // All fingers up: a new press paints again.
        const Finger again = fingerAt(0, {300.0f, 200.0f});
        // The new press lies away from the first dab, so in the brush round it has to change bytes
        // the mask did not have before.
        view.pointerDown(again.press());
        view.pointerUp(again.press());
        // The brush tool is judged by its mask, the line tool by its stroke ends. The pinch
        // reported no end, so this click's must be the first.
        if (kind == 0)
            EXPECT_FALSE(sameBytes(maskOwner.mask, afterFirstPress));
        else
            EXPECT_EQ(lineOwner.ended.size(), 1u);
    }
}

TEST(BrushTools, RingCursorSizeFollowsSoftnessAndZoom)
{
    struct Case
    {
        float softness, zoom;
        int pictureSide; // made at twice the on-screen size
    };
    // The ring's side is trunc(brush size × (1 - 0.15 × softness)), with softness counted up to 1,
    // then times zoom and doubled. For the first case 40 × 0.85 = 34, which gives 68. For the last
    // 40 × 0.925 = 37, and 37 × 2 × 2 = 148.
    const Case cases[] = {
        {1.0f, 1.0f, 68},  // 15 % smaller than the 40 px brush on screen
        {0.0f, 1.0f, 80},  // the brush size
        {2.0f, 1.0f, 68},  // the shrink is at most 15 %
        {0.5f, 2.0f, 148}, // 2 × trunc(0.925 × 40) × zoom
    };
    for (const Case& c : cases)
    {
        OnView<SxBrushTool> brush("brush", none, none, none, false);
        brush.view.zoom = c.zoom;
        brush.tool.setBrushSoftness(c.softness);
        EXPECT_EQ(brush.tool.getCursorPicture().getWidth(), c.pictureSide) << c.softness << " " << c.zoom;
        // The system cursor is hidden because the view draws the ring itself.
        EXPECT_EQ(brush.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NoCursor));
    }

    // The tip cursor is the brush tip at twice the zoomed size.
    OnView<SxBrushTool> tip("brush", none, none, none, false);
    tip.tool.ringCursor = false;
    tip.tool.setBrushSize(30.0f);
    // 30 px at zoom 1, doubled, is the tip of a 60 px brush. The width is taken from such a brush
    // because a tip's width need not equal the brush size.
    EXPECT_EQ(tip.tool.getCursorPicture().getWidth(), SxBrush(60.0f, 1.0f, 0.5f).scaledTip(1.0f)->width);
}

TEST(BrushTools, CursorIsDrawnAtThePointerAndGoesWhenThePointerLeaves)
{
    OnView<SxBrushTool> brush("brush", none, none, none, false);
    brush.tool.setBrushSoftness(0.0f); // ring diameter 40 on screen
    // A move without a press is enough to place the drawn cursor.
    brush.tool.toolMouseMove(fingerAt(0, {}).at({200.0f, 150.0f}));
    const juce::Image shown = brush.view.createComponentSnapshot(brush.view.getLocalBounds());
    auto brightness = [&shown](int x, int y) { return shown.getPixelAt(x, y).getBrightness(); };
    // The white ring lies about 17 px from the pointer on each side; the
    // centre stays black.
    float ringRight = 0.0f, ringLeft = 0.0f;
    // Takes the brightest of five pixels on each side, so the test does not depend on the exact
    // radius or on how the ring's edge is smoothed.
    for (int d = 15; d <= 19; ++d)
    {
        ringRight = std::max(ringRight, brightness(200 + d, 150));
        ringLeft = std::max(ringLeft, brightness(200 - d, 150));
    }
    EXPECT_GT(ringRight, 0.6f);
    EXPECT_GT(ringLeft, 0.6f);
    EXPECT_LT(brightness(200, 150), 0.1f);

    brush.tool.toolMouseExit(fingerAt(0, {}).at({200.0f, 150.0f}));
    // The position far outside the view stands for no pointer. The snapshot below shows that no
    // ring is left where it was.
    EXPECT_EQ(brush.tool.getLastPointerPosition(), SxPoint(-1000.0f, -1000.0f));
    EXPECT_EQ(brush.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    const juce::Image after = brush.view.createComponentSnapshot(brush.view.getLocalBounds());
    for (int d = 15; d <= 19; ++d)
        EXPECT_LT(after.getPixelAt(200 + d, 150).getBrightness(), 0.1f);
}

TEST(BrushTools, ToolsWithoutAnOwnerPaintAndReportNothing)
{
    OnView<SxBrushTool> brush("brush", none, none, none, false);
    OnView<SxBrushLineTool> line("line", none, none, none, false);
    OnView<SxColorBrushTool> colour("colour", none, none, none, false);
    brush.stroke({100.0f, 100.0f}, along({150, 200}));
    line.stroke({100.0f, 100.0f}, along({150, 200}));
    colour.stroke({100.0f, 100.0f}, along({150, 200}));
    // These calls go past the view. The count checked below covers this stroke alone, so
    // beginStroke() starts a new list and the points of the drag before are gone.
    line.tool.beginStroke(10, 10);
    line.tool.continueStroke(80, 10);
    line.tool.endStroke(80, 10);
    EXPECT_TRUE(brush.host.renders.empty());
    EXPECT_TRUE(line.host.renders.empty());
    EXPECT_TRUE(colour.host.renders.empty());
    const float spacing = float(line.tool.getBrush().scaledTip(1.0f)->width) / 5.0f;
    // One point for the start and one for each full spacing within the 70 px from 10 to 80. What
    // is left over adds none.
    EXPECT_EQ(line.tool.points.size(), size_t(1 + std::trunc(70.0f / spacing)))
        << "the line tool still records its points, a fifth of the tip apart";
    // Painting over the view draws nothing but the cursor.
    brush.view.createComponentSnapshot(brush.view.getLocalBounds());
    line.view.createComponentSnapshot(line.view.getLocalBounds());
    colour.view.createComponentSnapshot(colour.view.getLocalBounds());
}

TEST(BrushTools, ProgrammaticLineStrokesKeepTheirLeftover)
{
    OnView<SxBrushLineTool> line("line", none, none, none, false);
    LineOwner owner;
    owner.spacing = 10.0f;
    line.tool.lineCallback = &owner;
    // No pointer is pressed: the programmatic calls do not look at pointers.
    line.tool.beginStroke(100, 100);
    // Gives 110 and 120 and keeps the last 5 px. The next call measures from 120, so reaching 133
    // gives 130.
    line.tool.continueStroke(125, 100);
    line.tool.continueStroke(133, 100);
    line.tool.endStroke(133, 100);
    EXPECT_EQ(line.tool.points, along({100, 110, 120, 130}));
    ASSERT_EQ(owner.ended.size(), 1u);
    EXPECT_EQ(line.tool.getLastDabPoint(), SxPoint(133.0f, 100.0f)) << "the end point becomes the anchor";
    EXPECT_EQ(line.host.renders.size(), 4u);
}

TEST(ColourBrushTool, PaintsTheColourAndErasesAlpha)
{
    OnView<SxColorBrushTool> colour("colour", none, none, none, false);
    PaintOwner owner;
    owner.spacing = 10.0f;
    colour.tool.callback = &owner;
    colour.tool.setBrushColour(SxArgbColor(255, 0, 0, 255));
    colour.stroke({100.0f, 100.0f}, {});

    SxImageRgbaBytes expected(400, 300);
    clear(expected);
    SxBrush brush(40.0f, 1.0f, 0.5f);
    brush.buildTip();
    // The opacity of 0.5 comes in through the brush, so the last argument stays at 1. The owner's
    // image must match two such dabs exactly.
    paintBrushDabRgba(expected, nullptr, {100.0f, 100.0f}, SxArgbColor(255, 0, 0, 255).toWord(), brush, 1.0f);
    paintBrushDabRgba(expected, nullptr, {100.0f, 100.0f}, SxArgbColor(255, 0, 0, 255).toWord(), brush, 1.0f);
    EXPECT_EQ(std::memcmp(owner.image.getRow(0), expected.getRow(0), size_t(400 * 300 * 4)), 0)
        << "a click is two dabs on one spot";
    // The four bytes of a pixel are alpha, red, green and blue, so offset 3 is blue. The eraser
    // check below reads alpha at offset 0 and red at offset 1.
    EXPECT_GT(owner.image.getRow(100)[100 * 4 + 3], 0) << "blue";
    // The colour brush renders a margin of 3 px around its tip, where the mask brush uses 1.
    const float half = float(brush.scaledTip(1.0f)->width / 2) + 3.0f;
    ASSERT_EQ(colour.host.renders.size(), 2u);
    EXPECT_EQ(colour.host.renders[0], PixelBox(100 - half, 100 - half, 100 + half, 100 + half));

    // The cursor is a real mouse cursor while the tool is on.
    EXPECT_NE(colour.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    // Neither the normal nor the hidden cursor: this tool sets a picture of its own on the view,
    // unlike the brush tool, which hides the cursor and draws a ring.
    EXPECT_NE(colour.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NoCursor));

    OnView<SxColorBrushTool> eraser("eraser", none, none, none, true);
    PaintOwner erased;
    // Opaque white has every byte at 255, so a drop in any channel would show.
    fill(erased.image, 0xffffffffu);
    eraser.tool.callback = &erased;
    eraser.stroke({200.0f, 150.0f}, {});
    EXPECT_LT(erased.image.getRow(150)[200 * 4], 255) << "alpha lowered";
    EXPECT_EQ(erased.image.getRow(150)[200 * 4 + 1], 255) << "colour kept";
}
