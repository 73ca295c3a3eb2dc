// The widget and frame artwork: bars cut into end caps and middles, panel
// pieces, buttons, shadows and the icons of the tool bars, all drawn as
// shapes in the shared palette. Slices of one bar are drawn from one virtual
// bar, so that caps and middles meet without a seam when a widget stretches
// the middle between them.

#include "assets/InterfaceArtwork.h"

#include <cmath>
#include <deque>
#include <memory>

namespace InterfaceStyle
{
// Shades a rectangle from one colour at its top edge to another at its bottom. The gradient is
// tied to the rectangle's own edges, so the full range of shades fits in whatever its height. The
// corners stay square, which suits strips and backdrops that run to the edge of a picture.
void verticalShade(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill(juce::ColourGradient(top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
    g.fillRect(r);
}

// Builds the frame in three layers, where the order matters: first a dark copy shifted down by 2,
// then the shaded body over it, then the outline. Only the shadow's lower rim remains visible. It
// reaches 2 pixels below the given rectangle, so callers have to leave that much room inside the
// picture.
void drawPanelFrame(juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillRoundedRectangle(r.translated(0, 2), corner);
    g.setGradientFill(juce::ColourGradient(kRaised, r.getX(), r.getY(), kPanel, r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle(r, corner);
    g.setColour(kLine);
    // A stroke is centred on its path, so pulling the path in by half the line width keeps the
    // whole 1-pixel line inside the rectangle.
    g.drawRoundedRectangle(r.reduced(0.5f), corner, 1.0f);
}
} // namespace InterfaceStyle

using namespace InterfaceStyle;

namespace
{
using Draw = std::function<void(juce::Graphics&, int, int)>;
using R = juce::Rectangle<float>;

// ---------------------------------------------------------------- bars

enum class Part
{
    left,
    middle,
    right,
    // Both ends in one picture, for buttons drawn at a fixed width instead of being put together
    // from caps and a middle.
    whole
};

// The look of a bar: body shades, outline, corner radius (in stored pixels).
struct BarLook
{
    // The two shades are the ends of a vertical gradient. The outline colour also serves, at 80 %
    // of its alpha, for the dividers at inner ends.
    juce::Colour top, bottom, outline;
    // Besides rounding the ends, this value sets how far the highlight strip stays away from both
    // ends of the bar.
    float corner;
    // Colour of the thin strip below the top edge. The default is faint; most of the active looks
    // replace it with a stronger one.
    juce::Colour highlight = juce::Colours::white.withAlpha(0.06f);
};

// Draws one slice of a bar: the caps show its rounded ends, the middle only
// its straight run. "Inner" ends (between two segments) are square with a
// hairline divider instead of a rounded end.
void drawBarSlice(juce::Graphics& g, int w, int h, const BarLook& look, Part part, bool innerLeft = false,
                  bool innerRight = false)
{
    // The picture is a window onto a longer virtual bar. A cap 12 wide belongs to a bar 72 long:
    // the left cap shows 0 to 12 of it, and for the right cap the bar runs from -60 to 12. A
    // middle 24 wide lies in a bar from -72 to 96. The ends that do not belong to a slice thus
    // fall outside its picture, and the clipping leaves straight edges there.
    const float fw = float(w), fh = float(h);
    R bar;
    switch (part)
    {
    case Part::left:
        bar = {0, 0, fw * 6, fh};
        break;
    case Part::middle:
        bar = {-fw * 3, 0, fw * 7, fh};
        break;
    case Part::right:
        bar = {-fw * 5, 0, fw * 6, fh};
        break;
    case Part::whole:
        bar = {0, 0, fw, fh};
        break;
    }
    // An inner flag turns a rounded end square. A middle slice gets two square ends here, but they
    // lie outside its picture, so the choice has no visible effect there.
    const bool roundLeft = (part == Part::left || part == Part::whole) && !innerLeft;
    const bool roundRight = (part == Part::right || part == Part::whole) && !innerRight;
    // The 1.5-pixel outline reaches 0.75 beyond the body, so an inset of 1 keeps it from being cut
    // at the picture's edge.
    const R body = bar.reduced(1.0f, 1.0f);
    juce::Path shape;
    // The four flags stand for top left, top right, bottom left and bottom right, which is why the
    // left and right choices alternate.
    shape.addRoundedRectangle(body.getX(), body.getY(), body.getWidth(), body.getHeight(), look.corner, look.corner,
                              roundLeft, roundRight, roundLeft, roundRight);
    // Both gradient points share the same x, so the colour depends on the row alone. Slices of
    // equal height therefore agree row by row where they touch, whatever their widths.
    g.setGradientFill(juce::ColourGradient(look.top, 0, body.getY(), look.bottom, 0, body.getBottom(), false));
    g.fillPath(shape);
    g.setColour(look.highlight);
    // The strip spans the virtual bar, not the picture, so it runs on from cap to middle. With a
    // corner of 10 and a cap 12 wide it starts at x = 11, leaving a single pixel of it on the cap,
    // and the middle carries it across its full width.
    g.fillRect(body.getX() + look.corner, body.getY() + 1, body.getWidth() - 2 * look.corner, 1.5f);
    g.setColour(look.outline);
    g.strokePath(shape, juce::PathStrokeType(1.5f));
    // Dividers sit on the picture's outer edge, outside the inset body, and stop 3 pixels short of
    // the body's top and bottom. Two neighbouring segments each draw their own, so the lines touch
    // and read as one 3-pixel divider. The test of the part keeps a middle slice from drawing one.
    g.setColour(look.outline.withMultipliedAlpha(0.8f));
    if (innerLeft && (part == Part::left || part == Part::whole))
        g.fillRect(0.0f, body.getY() + 3, 1.5f, body.getHeight() - 6);
    if (innerRight && (part == Part::right || part == Part::whole))
        g.fillRect(fw - 1.5f, body.getY() + 3, 1.5f, body.getHeight() - 6);
}

// These looks live at namespace scope because the recipes made from them hold references and are
// drawn later. They have to outlive the returned recipe list.
const BarLook cyanLook{kCyan.darker(0.35f), kCyan.darker(0.8f), kCyan.darker(0.1f), 10.0f};
const BarLook cyanActiveLook{kCyan.brighter(0.15f), kCyan.darker(0.3f), kCyan.brighter(0.5f), 10.0f,
                             juce::Colours::white.withAlpha(0.18f)};
const BarLook segmentLook{kRaised, kPanel, kLine, 9.0f};
const BarLook segmentActiveLook{kAccent.darker(0.5f), kAccent.darker(1.0f), kAccent.withAlpha(0.8f), 9.0f,
                                juce::Colours::white.withAlpha(0.12f)};
const BarLook panelBarLook{kRaised.brighter(0.05f), kPanel, kLine, 8.0f};
const BarLook tabLook{kPanel, kInk, kLine, 12.0f};
const BarLook tabActiveLook{kMuted.brighter(0.5f), kMuted, kGlyph, 12.0f};

// Wraps a bar slice as a drawing function for a recipe. The part and the flags are copied, but the
// look is captured by reference: it must be an object that lives as long as the returned function.
// A temporary or a loop-local copy would be gone by the time the picture is drawn.
Draw slice(const BarLook& look, Part part, bool innerLeft = false, bool innerRight = false)
{
    return [&look, part, innerLeft, innerRight](juce::Graphics& g, int w, int h)
    { drawBarSlice(g, w, h, look, part, innerLeft, innerRight); };
}

// The panel frame pieces: a bar with only its top (or bottom) corners round.
void drawPanelPiece(juce::Graphics& g, int w, int h, Part part, bool topBar)
{
    // Uses the same virtual bar idea as drawBarSlice, without an inset. A left piece 52 wide shows
    // the start of a bar 312 long, a right piece shows its last 52 pixels, and a middle piece 118
    // wide sees a stretch with both ends out of view.
    const float fw = float(w), fh = float(h);
    R bar = part == Part::left    ? R(0, 0, fw * 6, fh)
            : part == Part::right ? R(-fw * 5, 0, fw * 6, fh)
                                  : R(-fw * 3, 0, fw * 7, fh);
    const bool left = part == Part::left, right = part == Part::right;
    juce::Path shape;
    // A corner is round only where the bar's outer side and the piece's outer end meet: the left
    // piece of the top bar rounds its top left corner alone. A middle piece has four square
    // corners.
    shape.addRoundedRectangle(bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight(), 12, 12, topBar && left,
                              topBar && right, !topBar && left, !topBar && right);
    // The top bar ends in the panel shade and the bottom bar begins with it, so both lead into the
    // body band between them, which is filled with a slightly darker version of the same colour.
    g.setGradientFill(juce::ColourGradient(topBar ? kRaised.brighter(0.08f) : kPanel, 0, 0,
                                           topBar ? kPanel : kInk.brighter(0.05f), 0, fh, false));
    g.fillPath(shape);
    g.setColour(kLine);
    // The path runs exactly along the picture's edges, so half of this 2-pixel stroke is clipped
    // and 1 pixel of it shows.
    g.strokePath(shape, juce::PathStrokeType(2.0f));
    g.setColour(juce::Colours::white.withAlpha(topBar ? 0.07f : 0.03f));
    // The highlight keeps clear of the 12-pixel corner at the outer end only. For pieces 52 wide
    // it covers 12 to 52 on the left piece and 0 to 40 on the right one, and the middle has it
    // across the full width.
    g.fillRect(left ? 12.0f : 0.0f, 2.0f, fw - (left || right ? 12.0f : 0.0f), 1.5f);
}

// The body band between the bars: flat dark with the frame's side lines.
void drawBodyBand(juce::Graphics& g, int w, int h, Part part)
{
    // The fill comes first, since it covers the whole picture and would wipe out the side lines. A
    // middle band gets no line, so repeating or stretching it shows no seams.
    g.fillAll(kPanel.darker(0.1f));
    g.setColour(kLine);
    if (part == Part::left)
        g.fillRect(0, 0, 2, h);
    if (part == Part::right)
        g.fillRect(w - 2, 0, 2, h);
}

// ---------------------------------------------------------------- icons

// Icon strokes scale with the picture.
juce::PathStrokeType strokeFor(R area, float weight = 0.075f)
{
    // The weight is a share of the icon's width, not a number of pixels. A 56-pixel picture at the
    // usual share of 0.62 gives an icon about 34.7 wide and a stroke of about 2.6. Curved joints
    // and rounded ends keep the open line ends soft.
    return juce::PathStrokeType(area.getWidth() * weight, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// Adds an open arrow head whose tip points along the angle, with 0 to the right and a quarter turn
// pointing down, as y grows downwards. The wings lie 2.5 radians, about 143 degrees, off that
// direction and so sweep back from the tip. It begins its own sub-path and leaves the pen at the
// second wing, so a caller has to start a new sub-path before adding more lines.
void arrowHead(juce::Path& p, juce::Point<float> tip, float angle, float size)
{
    p.startNewSubPath(tip + juce::Point<float>(std::cos(angle + 2.5f), std::sin(angle + 2.5f)) * size);
    p.lineTo(tip);
    p.lineTo(tip + juce::Point<float>(std::cos(angle - 2.5f), std::sin(angle - 2.5f)) * size);
}

// Every icon of the tool bars as a stroked outline in the area.
void drawGlyph(juce::Graphics& g, const juce::String& glyph, R a, juce::Colour colour)
{
    // Both axes are scaled by the width, so the area is expected to be square; icon, faceIcon and
    // drawDropHint all pass a square. Glyph coordinates are shares of it, from 0 at the top left
    // to 1 at the bottom right.
    const float s = a.getWidth();
    const auto at = [&](float fx, float fy) { return juce::Point<float>(a.getX() + fx * s, a.getY() + fy * s); };
    juce::Path p;
    // The branches collect outlines in one path that is stroked or filled once at the end. Solid
    // parts of an otherwise outlined icon are painted straight to the graphics context inside
    // their branch, in the colour set here.
    bool fill = false;
    g.setColour(colour);
    // Glyphs are chosen by exact text. A name that matches no branch leaves the path empty, so the
    // picture comes out blank without an error. A new icon thus needs a branch here as well as an
    // entry in widgetArtwork.
    if (glyph == "photo")
    {
        p.addRoundedRectangle(R(at(0.1f, 0.2f), at(0.9f, 0.8f)), s * 0.06f);
        p.startNewSubPath(at(0.15f, 0.72f));
        p.lineTo(at(0.38f, 0.45f));
        p.lineTo(at(0.55f, 0.62f));
        p.lineTo(at(0.68f, 0.5f));
        p.lineTo(at(0.85f, 0.7f));
        p.addEllipse(R(at(0.62f, 0.28f), at(0.74f, 0.4f)));
    }
    else if (glyph == "save")
    {
        p.startNewSubPath(at(0.5f, 0.12f));
        p.lineTo(at(0.5f, 0.6f));
        arrowHead(p, at(0.5f, 0.62f), juce::MathConstants<float>::halfPi, s * 0.2f);
        p.startNewSubPath(at(0.15f, 0.6f));
        p.lineTo(at(0.15f, 0.85f));
        p.lineTo(at(0.85f, 0.85f));
        p.lineTo(at(0.85f, 0.6f));
    }
    else if (glyph == "undo" || glyph == "redo")
    {
        const bool undo = glyph == "undo";
        // Arc angles run clockwise from the top, unlike those of arrowHead. Redo is the mirror
        // image of undo: the arc angles change sign, the tip moves from 0.22 to 0.78, and the
        // heading of -2.1 becomes -1.05, which is close to the same slope on the other side.
        p.addCentredArc(a.getCentreX(), a.getCentreY() + s * 0.08f, s * 0.3f, s * 0.26f, 0, undo ? -1.4f : 1.4f,
                        undo ? 1.9f : -1.9f, true);
        const auto tip = undo ? at(0.22f, 0.48f) : at(0.78f, 0.48f);
        arrowHead(p, tip, undo ? -2.1f : -1.05f, s * 0.18f);
    }
    else if (glyph == "zoom-in" || glyph == "zoom-out")
    {
        // The lens is centred at 0.39, 0.39, and both sign strokes cross at that point. The
        // horizontal one serves both glyphs; zooming in adds the vertical one to make a plus.
        p.addEllipse(R(at(0.14f, 0.14f), at(0.64f, 0.64f)));
        p.startNewSubPath(at(0.58f, 0.58f));
        p.lineTo(at(0.86f, 0.86f));
        p.startNewSubPath(at(0.27f, 0.39f));
        p.lineTo(at(0.51f, 0.39f));
        if (glyph == "zoom-in")
        {
            p.startNewSubPath(at(0.39f, 0.27f));
            p.lineTo(at(0.39f, 0.51f));
        }
    }
    else if (glyph == "move" || glyph == "pan")
    {
        // Four arms, a quarter turn apart, start 0.08 from the centre. That leaves a gap in the
        // middle, into which the ring of the pan glyph, with a radius of 0.07, just fits.
        for (int i = 0; i < 4; ++i)
        {
            const float angle = float(i) * juce::MathConstants<float>::halfPi;
            const auto dir = juce::Point<float>(std::cos(angle), std::sin(angle));
            p.startNewSubPath(a.getCentre() + dir * (s * 0.08f));
            p.lineTo(a.getCentre() + dir * (s * 0.38f));
            arrowHead(p, a.getCentre() + dir * (s * 0.4f), angle, s * 0.13f);
        }
        if (glyph == "pan")
            p.addEllipse(R(s * 0.14f, s * 0.14f).withCentre(a.getCentre()));
    }
    else if (glyph == "crop")
    {
        p.startNewSubPath(at(0.28f, 0.08f));
        p.lineTo(at(0.28f, 0.72f));
        p.lineTo(at(0.92f, 0.72f));
        p.startNewSubPath(at(0.08f, 0.28f));
        p.lineTo(at(0.72f, 0.28f));
        p.lineTo(at(0.72f, 0.92f));
    }
    else if (glyph == "original")
    {
        p.addRoundedRectangle(R(at(0.12f, 0.2f), at(0.88f, 0.8f)), s * 0.05f);
        p.startNewSubPath(at(0.5f, 0.12f));
        p.lineTo(at(0.5f, 0.88f));
        // The left half is painted at once, since the path itself will only be stroked. It starts
        // slightly inside the frame, and the outline drawn later covers its edges.
        g.fillRect(R(at(0.14f, 0.22f), at(0.5f, 0.78f)));
    }
    else if (glyph == "info")
    {
        p.addEllipse(R(at(0.12f, 0.12f), at(0.88f, 0.88f)));
        p.startNewSubPath(at(0.5f, 0.45f));
        p.lineTo(at(0.5f, 0.7f));
        // This circle is smaller than the pen: with a radius of 0.025 and half a stroke of 0.0375,
        // its inside closes up and it appears as a solid dot.
        p.addEllipse(R(s * 0.05f, s * 0.05f).withCentre(at(0.5f, 0.31f)));
    }
    else if (glyph == "products")
    {
        for (int i = 0; i < 4; ++i)
        {
            // The remainder gives the column and the whole division the row. Squares of 0.3 at
            // steps of 0.38 leave gaps of 0.08 and end at 0.84, so the margin is 0.16 on both
            // sides.
            const float x = 0.16f + 0.38f * float(i % 2), y = 0.16f + 0.38f * float(i / 2);
            p.addRoundedRectangle(R(at(x, y), at(x + 0.3f, y + 0.3f)), s * 0.05f);
        }
    }
    else if (glyph == "dice" || glyph == "style")
    {
        p.addRoundedRectangle(R(at(0.14f, 0.14f), at(0.86f, 0.86f)), s * 0.12f);
        // The order counts: the first three dots form the diagonal and are the ones the style
        // glyph uses, while the dice takes all five. Reordering the table would change the style
        // icon.
        const float dots[][2] = {{0.33f, 0.33f}, {0.67f, 0.67f}, {0.5f, 0.5f}, {0.67f, 0.33f}, {0.33f, 0.67f}};
        for (int i = 0; i < (glyph == "dice" ? 5 : 3); ++i)
            g.fillEllipse(R(s * 0.1f, s * 0.1f).withCentre(at(dots[i][0], dots[i][1])));
        if (glyph == "style")
        {
            p.startNewSubPath(at(0.62f, 0.86f));
            p.quadraticTo(at(0.86f, 0.86f), at(0.86f, 0.62f));
        }
    }
    else if (glyph == "plus" || glyph == "minus")
    {
        p.startNewSubPath(at(0.22f, 0.5f));
        p.lineTo(at(0.78f, 0.5f));
        if (glyph == "plus")
        {
            p.startNewSubPath(at(0.5f, 0.22f));
            p.lineTo(at(0.5f, 0.78f));
        }
    }
    else if (glyph == "preset-add" || glyph == "preset-delete")
    {
        p.addRoundedRectangle(R(at(0.16f, 0.12f), at(0.7f, 0.78f)), s * 0.06f);
        p.startNewSubPath(at(0.6f, 0.8f));
        p.lineTo(at(0.88f, 0.8f));
        if (glyph == "preset-add")
        {
            p.startNewSubPath(at(0.74f, 0.66f));
            p.lineTo(at(0.74f, 0.94f));
        }
    }
    else if (glyph == "trash")
    {
        p.startNewSubPath(at(0.18f, 0.26f));
        p.lineTo(at(0.82f, 0.26f));
        p.startNewSubPath(at(0.4f, 0.26f));
        p.lineTo(at(0.42f, 0.14f));
        p.lineTo(at(0.58f, 0.14f));
        p.lineTo(at(0.6f, 0.26f));
        p.startNewSubPath(at(0.26f, 0.3f));
        p.lineTo(at(0.32f, 0.86f));
        p.lineTo(at(0.68f, 0.86f));
        p.lineTo(at(0.74f, 0.3f));
    }
    else if (glyph == "duplicate")
    {
        p.addRoundedRectangle(R(at(0.14f, 0.14f), at(0.62f, 0.62f)), s * 0.05f);
        p.addRoundedRectangle(R(at(0.38f, 0.38f), at(0.86f, 0.86f)), s * 0.05f);
    }
    else if (glyph == "fx")
    {
        juce::Path star;
        star.addStar(a.getCentre(), 5, s * 0.16f, s * 0.38f, 0.0f);
        p = star;
    }
    else if (glyph == "brush" || glyph == "brush-paint" || glyph == "brush-orig" || glyph == "brush-restore")
    {
        p.startNewSubPath(at(0.86f, 0.14f));
        p.lineTo(at(0.46f, 0.54f));
        juce::Path tip;
        tip.startNewSubPath(at(0.44f, 0.5f));
        tip.quadraticTo(at(0.24f, 0.52f), at(0.14f, 0.86f));
        tip.quadraticTo(at(0.48f, 0.76f), at(0.5f, 0.56f));
        tip.closeSubPath();
        // The bristles are filled here because the shared path is only stroked at the end. The
        // three variants add their mark at the lower right, away from the handle and the tip.
        g.fillPath(tip);
        if (glyph == "brush-restore")
            arrowHead(p, at(0.86f, 0.62f), 1.2f, s * 0.14f);
        if (glyph == "brush-orig")
            p.addEllipse(R(s * 0.16f, s * 0.16f).withCentre(at(0.76f, 0.74f)));
        if (glyph == "brush-paint")
            g.fillEllipse(R(s * 0.14f, s * 0.14f).withCentre(at(0.76f, 0.76f)));
    }
    else if (glyph == "eraser")
    {
        // The block is built around the origin so that it turns about its own centre before moving
        // to the middle of the icon. The base line is added after the transform; added earlier, it
        // would be tilted along with the block.
        p.addRoundedRectangle(-s * 0.3f, -s * 0.14f, s * 0.6f, s * 0.28f, s * 0.05f);
        p.applyTransform(juce::AffineTransform::rotation(-0.75f).translated(a.getCentre()));
        p.startNewSubPath(at(0.3f, 0.86f));
        p.lineTo(at(0.86f, 0.86f));
    }
    else if (glyph == "dropper")
    {
        p.startNewSubPath(at(0.16f, 0.84f));
        p.lineTo(at(0.22f, 0.66f));
        p.lineTo(at(0.58f, 0.3f));
        p.startNewSubPath(at(0.16f, 0.84f));
        p.lineTo(at(0.34f, 0.78f));
        p.lineTo(at(0.7f, 0.42f));
        p.startNewSubPath(at(0.5f, 0.22f));
        p.lineTo(at(0.78f, 0.5f));
        g.fillEllipse(R(at(0.6f, 0.12f), at(0.88f, 0.4f)));
    }
    else if (glyph == "reset")
    {
        // The arc runs clockwise from 0.6 to 5.6 radians and leaves a gap of about 1.3 radians
        // around the top.
        p.addCentredArc(a.getCentreX(), a.getCentreY(), s * 0.32f, s * 0.32f, 0, 0.6f, 5.6f, true);
        // The head sits at the start of the arc. Sine for x and negative cosine for y turn the
        // arc's clockwise-from-the-top angle into a position. Its heading of 4.0 radians points up
        // and to the left, against the arc's direction and into the gap.
        arrowHead(p, a.getCentre() + juce::Point<float>(std::sin(0.6f), -std::cos(0.6f)) * (s * 0.32f), 0.6f + 3.4f,
                  s * 0.14f);
    }
    else if (glyph == "adjust")
    {
        // Three slider tracks with their knobs at different places.
        const float knobs[] = {0.34f, 0.66f, 0.46f};
        for (int i = 0; i < 3; ++i)
        {
            const float y = 0.26f + 0.24f * float(i);
            p.startNewSubPath(at(0.14f, y));
            p.lineTo(at(0.86f, y));
            g.fillEllipse(R(s * 0.16f, s * 0.16f).withCentre(at(knobs[i], y)));
        }
    }
    else if (glyph == "append")
    {
        p.addRoundedRectangle(R(at(0.14f, 0.3f), at(0.7f, 0.86f)), s * 0.05f);
        p.startNewSubPath(at(0.3f, 0.14f));
        p.lineTo(at(0.86f, 0.14f));
        p.lineTo(at(0.86f, 0.7f));
        p.startNewSubPath(at(0.42f, 0.46f));
        p.lineTo(at(0.42f, 0.7f));
        p.startNewSubPath(at(0.3f, 0.58f));
        p.lineTo(at(0.54f, 0.58f));
    }
    else if (glyph == "ellipse" || glyph == "ellipse-add" || glyph == "ellipse-delete")
    {
        p.addEllipse(R(at(0.1f, 0.24f), at(0.7f, 0.76f)));
        // Adding and deleting share the horizontal stroke at the right, and adding crosses it with
        // a vertical one. The plain ellipse keeps its place, so the three icons line up when
        // swapped.
        if (glyph != "ellipse")
        {
            p.startNewSubPath(at(0.7f, 0.5f));
            p.lineTo(at(0.94f, 0.5f));
            if (glyph == "ellipse-add")
            {
                p.startNewSubPath(at(0.82f, 0.38f));
                p.lineTo(at(0.82f, 0.62f));
            }
        }
    }
    else if (glyph == "eye" || glyph == "eye-closed")
    {
        // A quadratic curve goes only halfway to its control point: with the ends at 0.5 and the
        // control at 0.12, the upper lid peaks at 0.31. The lower lid mirrors it and bottoms out
        // at 0.69.
        p.startNewSubPath(at(0.1f, 0.5f));
        p.quadraticTo(at(0.5f, 0.12f), at(0.9f, 0.5f));
        p.quadraticTo(at(0.5f, 0.88f), at(0.1f, 0.5f));
        if (glyph == "eye")
            g.fillEllipse(R(s * 0.22f, s * 0.22f).withCentre(a.getCentre()));
        else
        {
            p.startNewSubPath(at(0.18f, 0.82f));
            p.lineTo(at(0.82f, 0.18f));
        }
    }
    else if (glyph == "lock")
    {
        p.addRoundedRectangle(R(at(0.2f, 0.44f), at(0.8f, 0.88f)), s * 0.06f);
        // The shackle is the upper half of an ellipse whose centre lies on the body's top edge at
        // 0.44, so both of its ends meet the body.
        p.addCentredArc(a.getCentreX(), a.getY() + s * 0.44f, s * 0.2f, s * 0.24f, 0,
                        -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    }
    else if (glyph == "star" || glyph == "star-filled")
    {
        p.addStar(a.getCentre(), 5, s * 0.18f, s * 0.42f, 0.0f);
        fill = glyph == "star-filled";
    }
    else if (glyph == "close")
    {
        // A dark disc goes behind the cross to keep it readable over a picture. The icon colour
        // has to be set again afterwards, since the final stroke uses whatever colour is current.
        g.setColour(kInk.withAlpha(0.85f));
        g.fillEllipse(a.reduced(s * 0.06f));
        g.setColour(colour);
        p.addEllipse(a.reduced(s * 0.06f));
        p.startNewSubPath(at(0.34f, 0.34f));
        p.lineTo(at(0.66f, 0.66f));
        p.startNewSubPath(at(0.66f, 0.34f));
        p.lineTo(at(0.34f, 0.66f));
    }
    else if (glyph == "home")
    {
        p.startNewSubPath(at(0.14f, 0.5f));
        p.lineTo(at(0.5f, 0.16f));
        p.lineTo(at(0.86f, 0.5f));
        p.startNewSubPath(at(0.26f, 0.42f));
        p.lineTo(at(0.26f, 0.84f));
        p.lineTo(at(0.74f, 0.84f));
        p.lineTo(at(0.74f, 0.42f));
    }
    else if (glyph.startsWith("chevron"))
    {
        // Any chevron name other than right, down or left points up.
        const float angle = glyph == "chevron-right"  ? 0.0f
                            : glyph == "chevron-down" ? juce::MathConstants<float>::halfPi
                            : glyph == "chevron-left" ? juce::MathConstants<float>::pi
                                                      : -juce::MathConstants<float>::halfPi;
        // The tip is moved 0.14 forward because the wings reach back about 0.27 from it. The shape
        // then spans roughly 0.14 ahead of the centre to 0.13 behind it and looks centred in each
        // direction.
        arrowHead(p, a.getCentre() + juce::Point<float>(std::cos(angle), std::sin(angle)) * (s * 0.14f), angle,
                  s * 0.34f);
    }
    if (fill)
        g.fillPath(p);
    else
        g.strokePath(p, strokeFor(a));
}

// An icon centred in the picture at the given share of its smaller side.
Draw icon(const juce::String& glyph, juce::Colour colour, float share = 0.62f)
{
    // The name and colour are captured by value, so the caller's string may be gone by the time
    // the picture is drawn. Taking the smaller side keeps the icon square and whole in wide
    // pictures: 82 x 60 at a share of 0.8 gives an icon of 48.
    return [glyph, colour, share](juce::Graphics& g, int w, int h)
    {
        const float side = float(juce::jmin(w, h)) * share;
        drawGlyph(g, glyph, R(side, side).withCentre({float(w) / 2, float(h) / 2}), colour);
    };
}

// A round-cornered button face under an icon: the preset bar's tool buttons.
// They are 44 x 44, placed 8 pixels above the 28-pixel bar they sit on, so
// only rows 8 to 36 of the button show in the bar. The face fills those rows
// less a 2-pixel margin; a face over the whole button would be cut by the
// bar's top edge and reach into the thumbnails below.
Draw faceIcon(const juce::String& glyph, bool down, float share = 0.75f)
{
    return [glyph, down, share](juce::Graphics& g, int w, int h)
    {
        const float fw = float(w), fh = float(h);
        // The fractions are the 44-unit layout described above, so they hold at any picture size.
        // At 88 x 88 the face starts at row 20 and is 48 high, and the default share gives an icon
        // of 36 centred on the face, which is also the picture's centre.
        const R face(fw * 0.1f, fh * 10.0f / 44.0f, fw * 0.8f, fh * 24.0f / 44.0f);
        g.setColour(down ? kAccent.withAlpha(0.22f) : kRaised.withAlpha(0.9f));
        g.fillRoundedRectangle(face, fw * 0.14f);
        g.setColour(down ? kAccent.withAlpha(0.8f) : kLine);
        g.drawRoundedRectangle(face.reduced(1.0f), fw * 0.14f, 2.0f);
        const float side = face.getHeight() * share;
        drawGlyph(g, glyph, R(side, side).withCentre(face.getCentre()), down ? kAccent : kGlyph);
    };
}

// ---------------------------------------------------------------- pieces

void drawShadowPiece(juce::Graphics& g, int w, int h, const juce::String& where)
{
    // Corners fall off radially from the photo's corner, edges linearly from its edge.
    const auto shade = juce::Colours::black.withAlpha(0.55f), clear = juce::Colours::transparentBlack;
    const float fw = float(w), fh = float(h);
    if (where.startsWith("cntr"))
    {
        // For the edge pieces the last letter names the side of the photo they lie on. Left and
        // right pieces fade across, top and bottom ones fade up or down.
        const bool vertical = where.endsWith("L") || where.endsWith("R");
        const bool nearFirst = where.endsWith("B") || where.endsWith("R");
        // The dark end lies where the piece touches the photo. A left piece 44 wide is darkest at
        // x = 44 and clear at 0, while a right or bottom piece is darkest at 0.
        const float from = nearFirst ? 0.0f : (vertical ? fw : fh);
        const float to = nearFirst ? (vertical ? fw : fh) : 0.0f;
        g.setGradientFill(vertical ? juce::ColourGradient(shade, from, 0, clear, to, 0, false)
                                   : juce::ColourGradient(shade, 0, from, clear, 0, to, false));
        g.fillAll();
        return;
    }
    // The gradient's centre is the picture corner that touches the photo: for the upper left piece
    // this is the bottom right one. The radius is the picture's width, so in a square picture the
    // fade is as long as in the edge pieces and the shades match where they meet.
    const float cx = where.endsWith("L") ? fw : 0.0f, cy = where.startsWith("up") ? fh : 0.0f;
    g.setGradientFill(juce::ColourGradient(shade, cx, cy, clear, cx + fw, cy, true));
    g.fillAll();
}

void drawDropHint(juce::Graphics& g, int w, int h, const juce::String& words)
{
    const R area = R(0, 0, float(w), float(h)).reduced(float(w) * 0.06f);
    g.setColour(kInk.withAlpha(0.55f));
    g.fillRoundedRectangle(area, float(w) * 0.05f);
    juce::Path outline;
    outline.addRoundedRectangle(area, float(w) * 0.05f);
    juce::Path dashed;
    const float dashes[] = {float(w) * 0.03f, float(w) * 0.02f};
    juce::PathStrokeType(float(w) * 0.008f).createDashedStroke(dashed, outline, dashes, 2);
    g.setColour(kMuted);
    g.fillPath(dashed);
    const float side = float(juce::jmin(w, h)) * 0.3f;
    drawGlyph(g, "photo", R(side, side).withCentre({float(w) / 2, float(h) * 0.4f}), kMuted.brighter(0.3f));
    g.setColour(kGlyph);
    g.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), float(h) * 0.075f, juce::Font::plain));
    // The row of text is measured from the inset area, not from the picture. At 400 x 300 the area
    // starts at 24, so the words take rows 198 to 234, clear of the icon, which ends at 165. The
    // last argument turns off shortening with dots.
    g.drawText(words, area.withTrimmedTop(float(h) * 0.58f).withHeight(float(h) * 0.12f), juce::Justification::centred,
               false);
}

void drawActivityWindow2(juce::Graphics& g, int w, int h)
{
    const R r = R(0, 0, float(w), float(h)).reduced(8);
    drawPanelFrame(g, r, 18);
    // A quiet well behind the spinner (which sits at 130, 30, 200 x 200) and
    // a strip for the message line at 80 % of the height.
    g.setColour(kInk.withAlpha(0.55f));
    // The spinner's place is fixed in stored pixels, while the strip below follows the height: at
    // 338 it spans about 250 to 290. Resizing this picture therefore moves the strip but leaves
    // the well where it is.
    g.fillEllipse(R(130, 30, 200, 200).reduced(18));
    g.setColour(kInk.withAlpha(0.45f));
    g.fillRoundedRectangle(R(40, float(h) * 0.8f - 20, float(w) - 80, 40), 12);
}

void drawDialogButton(juce::Graphics& g, int w, int h, juce::Colour base, bool down)
{
    // The margin of 3 leaves room for the shadow, which is shifted down by 2.
    const R r = R(0, 0, float(w), float(h)).reduced(3);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillRoundedRectangle(r.translated(0, 2), 10);
    // At rest the face darkens towards the bottom. When pressed it starts dark and gets lighter
    // downwards, so the light seems to come from the other side and the button looks pushed in.
    g.setGradientFill(juce::ColourGradient(down ? base.darker(0.5f) : base, 0, r.getY(),
                                           down ? base.darker(0.2f) : base.darker(0.5f), 0, r.getBottom(), false));
    g.fillRoundedRectangle(r, 10);
    g.setColour(base.brighter(down ? 0.1f : 0.4f).withAlpha(0.9f));
    g.drawRoundedRectangle(r.reduced(1), 10, 2);
}

void drawToolDivider(juce::Graphics& g, int w, int h, std::vector<std::pair<float, float>> slots)
{
    // A recessed tray under the caption, with a shallow well for each tool.
    const R tray = R(0, 0, float(w), float(h)).reduced(4, 6);
    g.setColour(kInk.withAlpha(0.7f));
    g.fillRoundedRectangle(tray, 14);
    g.setColour(kLine);
    g.drawRoundedRectangle(tray.reduced(1), 14, 2);
    // Slots are pairs of left edge and width in on-screen units, doubled here to stored pixels.
    // The pair 100, 50 becomes a well from 200 to 300, less the 2-pixel inset. The wells are
    // painted after the tray so that they lie on top of its outline.
    for (const auto& [x, width] : slots)
    {
        g.setColour(kRaised.withAlpha(0.6f));
        g.fillRoundedRectangle(R(x * 2, 4, width * 2, 60).reduced(2), 10);
    }
}

void drawCheckBox(juce::Graphics& g, int w, int h, bool checked)
{
    const R box = R(0, 0, float(w), float(h)).reduced(3);
    g.setColour(checked ? kAccent.withAlpha(0.25f) : kInk);
    g.fillRoundedRectangle(box, 5);
    g.setColour(checked ? kAccent : kMuted);
    g.drawRoundedRectangle(box.reduced(1), 5, 2);
    if (checked)
    {
        juce::Path tick;
        tick.startNewSubPath(box.getX() + box.getWidth() * 0.22f, box.getCentreY());
        tick.lineTo(box.getX() + box.getWidth() * 0.44f, box.getBottom() - box.getHeight() * 0.24f);
        tick.lineTo(box.getRight() - box.getWidth() * 0.2f, box.getY() + box.getHeight() * 0.22f);
        g.strokePath(tick, juce::PathStrokeType(3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void drawDisc(juce::Graphics& g, int w, int h, juce::Colour fill, juce::Colour rim)
{
    const R r = R(0, 0, float(w), float(h)).reduced(1);
    g.setColour(fill);
    g.fillEllipse(r);
    g.setColour(rim);
    // Pulling the ellipse in by half the line width keeps the rim within the filled disc. Passing
    // the same colour twice gives a plain dot.
    g.drawEllipse(r.reduced(0.75f), 1.5f);
}

void drawRowBackground(juce::Graphics& g, int w, int h, bool selected)
{
    const R r = R(0, 0, float(w), float(h)).reduced(2);
    g.setColour(selected ? kAccent.withAlpha(0.2f) : kRaised.withAlpha(0.7f));
    g.fillRoundedRectangle(r, 8);
    g.setColour(selected ? kAccent.withAlpha(0.7f) : kLine);
    g.drawRoundedRectangle(r.reduced(1), 8, 2);
}

void drawSubRowBackground(juce::Graphics& g, int w, int h, bool selected)
{
    const R r = R(0, 0, float(w), float(h)).reduced(2);
    // Mixes the grey 60 % of the way to the accent colour for a selected strip and then lightens
    // it, so dark lettering stays readable in both states.
    g.setColour(selected ? kMuted.interpolatedWith(kAccent, 0.6f).brighter(0.2f) : kMuted.brighter(0.3f));
    g.fillRoundedRectangle(r, 6);
    g.setColour(selected ? kAccent : kLine);
    g.drawRoundedRectangle(r.reduced(1), 6, 2);
}

// Fades black between the given strength and nothing. With downwards set, the dark end is at the
// top and the shade thins out towards the bottom; otherwise it is the other way round.
void drawFade(juce::Graphics& g, int w, int h, bool downwards, float strength)
{
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(downwards ? strength : 0.0f), 0, 0,
                                           juce::Colours::black.withAlpha(downwards ? 0.0f : strength), 0, float(h),
                                           false));
    g.fillRect(0, 0, w, h);
}

// Draws faint rings one pixel apart, working inwards from the picture's edge, and leaves the
// centre clear. The inset is both the number of rings, with fractions dropped, and their corner
// radius: 12 gives rings at distances 0 to 11.
void drawSoftShadowFrame(juce::Graphics& g, int w, int h, float inset)
{
    for (int i = 0; i < int(inset); ++i)
    {
        g.setColour(juce::Colours::black.withAlpha(0.05f));
        g.drawRoundedRectangle(R(0, 0, float(w), float(h)).reduced(float(i)), inset, 1.0f);
    }
}

// The generated table keeps the name pointers: names live as long as the program.
const char* keepName(const juce::String& name)
{
    // Each string sits in its own allocation, so growing the vector moves only the owning pointers
    // and the text handed out earlier stays in place. A call adds an entry even for a name already
    // kept. The list has no lock, so names must be added from one thread at a time.
    static std::vector<std::unique_ptr<juce::String>> names;
    names.push_back(std::make_unique<juce::String>(name));
    return names.back()->toRawUTF8();
}

// Adds six recipes for one stretchable bar: two caps and a middle, at rest and active. With the
// prefix "Button_Cyan_" and the separator "_" the names run from "Button_Cyan_Left" to
// "Button_Cyan_Right_Active". Both looks are passed on by reference and must outlive the recipes.
void addBar(std::vector<ImageRecipe>& out, const juce::String& prefix, const juce::String& activeSep, int capW, int midW,
            int h, const BarLook& normal, const BarLook& active)
{
    for (const bool on : {false, true})
    {
        // This has to stay a reference. It then names the caller's lasting object, whereas a copy
        // would end with the loop pass and leave the stored drawing functions pointing at nothing.
        const BarLook& look = on ? active : normal;
        const juce::String suffix = on ? activeSep + "Active" : juce::String();
        out.push_back({keepName(prefix + "Left" + suffix), false, capW, h, slice(look, Part::left)});
        out.push_back({keepName(prefix + "Center" + suffix), false, midW, h, slice(look, Part::middle)});
        out.push_back({keepName(prefix + "Right" + suffix), false, capW, h, slice(look, Part::right)});
    }
}

} // namespace

// Draws sixteen rounded ticks around a centre. The moving form fades along the circle like a
// trail; the still form has equal grey ticks and a dot in the middle.
void drawSpinner(juce::Graphics& g, int w, int h, bool still)
{
    const auto centre = juce::Point<float>(float(w) / 2, float(h) / 2);
    const float outer = float(juce::jmin(w, h)) * 0.46f, inner = outer * 0.52f;
    for (int i = 0; i < 16; ++i)
    {
        const float angle = float(i) * juce::MathConstants<float>::twoPi / 16.0f;
        juce::Path tick;
        // The tick is built upright around the origin, from the inner to the outer radius, so that
        // one rotation and one shift put it in its place. Neighbours are 22.5 degrees apart, going
        // clockwise from the top.
        tick.addRoundedRectangle(-outer * 0.07f, -outer, outer * 0.14f, outer - inner, outer * 0.07f);
        tick.applyTransform(juce::AffineTransform::rotation(angle).translated(centre));
        // The power curve keeps most of the trail dim: the first tick has an alpha of about 0.13,
        // the eighth about 0.41 and the last 1. The brightest tick thus lies just before the top,
        // next to the faintest.
        const float fade = still ? 0.35f : 0.12f + 0.88f * std::pow(float(i + 1) / 16.0f, 1.6f);
        g.setColour((still ? kMuted : kAccent.interpolatedWith(juce::Colours::white, 0.25f)).withAlpha(fade));
        g.fillPath(tick);
    }
    if (still)
    {
        g.setColour(kAccent.withAlpha(0.8f));
        g.fillEllipse(juce::Rectangle<float>(outer * 0.3f, outer * 0.3f).withCentre(centre));
    }
}

// Collects the recipes of all widget pictures: a name, a size and a function that paints it.
// Nothing is painted here, so whatever a function refers to must still exist later; looks are
// therefore global or static, and other values are captured by copy. Sizes are in stored pixels,
// often twice those on screen.
std::vector<ImageRecipe> widgetArtwork()
{
    std::vector<ImageRecipe> out;
    const auto add = [&out](const juce::String& name, int w, int h, Draw draw) {
        out.push_back({keepName(name), false, w, h, std::move(draw)});
    };

    // Cyan text buttons: 12-pixel caps (6 on screen), 23 high on screen.
    addBar(out, "Button_Cyan_", "_", 12, 24, 46, cyanLook, cyanActiveLook);
    add("buttonArrowR", 20, 24, icon("chevron-right", kGlyph, 0.9f));
    add("buttonArrowR-down", 20, 24, icon("chevron-right", kAccent, 0.9f));

    // Segment buttons: outer ends rounded, inner ends square with a divider.
    for (const auto& [set, h] : {std::pair<juce::String, int>{"seg_phone_", 60}, {"seg_small_", 48}})
        for (const bool on : {false, true})
        {
            // A reference to the global look, as slice stores its address beyond this loop.
            const BarLook& look = on ? segmentActiveLook : segmentLook;
            // The two pieces of the left segment use a hyphen before "active" while the others use
            // an underscore. The spelling is part of the picture's name, so making it uniform
            // would rename those pictures.
            const juce::String a = on ? "_active" : "", dash = on ? "-active" : "";
            // The left segment is round on the left and square on the right, the centre one is
            // square at both ends, and the right one mirrors the left. All three share the single
            // middle picture added last.
            add(set + "L_left" + dash, 12, h, slice(look, Part::left));
            add(set + "L_right" + dash, 12, h, slice(look, Part::right, false, true));
            add(set + "C_left" + a, 12, h, slice(look, Part::left, true));
            add(set + "C_right" + a, 12, h, slice(look, Part::right, false, true));
            add(set + "R_left" + a, 12, h, slice(look, Part::left, true));
            add(set + "R_right" + a, 12, h, slice(look, Part::right));
            add(set + "center" + a, 24, h, slice(look, Part::middle));
        }

    // Style bar segments of the preset panel, in its three looks.
    for (const juce::String& suffix : {juce::String(), juce::String("_mac"), juce::String("_mac_multi")})
    {
        // The warmth only tints the top shade at rest, and weakly: it is multiplied by 0.3, so the
        // three looks mix in 0, 4.5 and 9 % of the cool accent. The active look is the same in
        // each set.
        const float warmth = suffix.isEmpty() ? 0.0f : suffix == "_mac" ? 0.15f : 0.3f;
        // Adding at the end of a deque leaves references to its earlier elements valid, where a
        // growing vector would move them. Being static, it also keeps the looks after this
        // function returns. Each call appends six more.
        static std::deque<BarLook> looks; // the slices keep references
        // Light at rest: the titles of segments at rest are dark grey.
        looks.push_back({kGlyph.interpolatedWith(kAccentCool, warmth * 0.3f), kGlyph.darker(0.35f), kMuted, 10.0f,
                         juce::Colours::white.withAlpha(0.25f)});
        looks.push_back({kAccent.darker(0.5f), kAccent.darker(1.0f), kAccent.withAlpha(0.8f), 10.0f,
                         juce::Colours::white.withAlpha(0.12f)});
        // The two looks just added: the resting one is second to last and the active one is last.
        const BarLook& normal = looks[looks.size() - 2];
        const BarLook& active = looks.back();
        // The "-l" pictures are square with a divider at both ends; those without it are square on
        // the left and rounded on the right. The application tabs below follow the same pattern
        // with "-l" and "-r".
        add("butn-style-bar-l" + suffix, 200, 56, slice(normal, Part::whole, true, true));
        add("butn-style-bar-l-active" + suffix, 200, 56, slice(active, Part::whole, true, true));
        add("butn-style-bar" + suffix, 200, 56, slice(normal, Part::whole, true, false));
        add("butn-style-bar-active" + suffix, 200, 56, slice(active, Part::whole, true, false));
    }
    for (const juce::String& name : {juce::String("butn-style-bar-stretch"), juce::String("butn-style-bar-stretch_mac"),
                                     juce::String("butn-style-bar-stretch_mac_multiApps")})
        add(name, 16, 56, [](juce::Graphics& g, int w, int h) { drawBarSlice(g, w, h, panelBarLook, Part::middle); });
    add("tab-app-name-l", 178, 60, slice(tabLook, Part::whole, true, true));
    add("tab-app-name-l-active", 178, 60, slice(tabActiveLook, Part::whole, true, true));
    add("tab-app-name-r", 178, 60, slice(tabLook, Part::whole, true, false));
    add("tab-app-name-r-active", 178, 60, slice(tabActiveLook, Part::whole, true, false));

    // Panel frame: top bar, body band, bottom bar, insets.
    for (const auto& [part, suffix] :
         {std::pair<Part, const char*>{Part::left, "left"}, {Part::middle, "center"}, {Part::right, "right"}})
    {
        const int w = part == Part::middle ? 118 : 52;
        // The part is copied under its own name because a structured binding cannot be captured
        // directly in C++17. The inner w is the picture width given at drawing time, not the one
        // chosen above.
        add(juce::String("ui_rpanel-top-") + suffix, w, 54,
            [part = part](juce::Graphics& g, int w, int h) { drawPanelPiece(g, w, h, part, true); });
        add(juce::String("ui_rpanel-bottom-") + suffix, w, 54,
            [part = part](juce::Graphics& g, int w, int h) { drawPanelPiece(g, w, h, part, false); });
        add(juce::String("ui_bpanel-") + suffix, w, 54,
            [part = part](juce::Graphics& g, int w, int h) { drawBodyBand(g, w, h, part); });
    }
    for (const char* where : {"top", "center", "bottom"})
        add(juce::String("ui_inset-rpanel-") + where, 446, 54,
            [where](juce::Graphics& g, int w, int h)
            {
                g.fillAll(kInk.withAlpha(0.9f));
                g.setColour(juce::Colours::black.withAlpha(0.5f));
                // The dark line along the top is left out of the bottom piece. The text is wrapped
                // in a string for the test, since comparing the bare pointers would not compare
                // their characters. Capturing the pointer itself is fine, as it refers to a
                // literal.
                if (juce::String(where) != "bottom")
                    g.fillRect(0, 0, w, 3);
                g.setColour(kLine.withAlpha(0.6f));
                g.fillRect(0, 0, 2, h);
                g.fillRect(w - 2, 0, 2, h);
            });
    add("activity-window2", 472, 338, drawActivityWindow2);
    add("activity-window_small", 300, 40,
        [](juce::Graphics& g, int w, int h)
        {
            const R r = R(0, 0, float(w), float(h)).reduced(2);
            g.setColour(kInk.withAlpha(0.92f));
            // Half the height less the margin gives fully round ends: at a height of 40 the shape
            // is 36 high with a radius of 18. The outline is one pixel further in, so its radius
            // is one smaller.
            g.fillRoundedRectangle(r, float(h) / 2 - 2);
            g.setColour(kLine);
            g.drawRoundedRectangle(r.reduced(1), float(h) / 2 - 3, 2);
        });

    // Top bar: the highlight behind icons and the icons themselves.
    add("butn_tool", 102, 60,
        [](juce::Graphics& g, int w, int h)
        {
            const R r = R(0, 0, float(w), float(h)).reduced(3);
            g.setColour(kRaised.withAlpha(0.9f));
            g.fillRoundedRectangle(r, 10);
            g.setColour(kLine.brighter(0.2f));
            g.drawRoundedRectangle(r.reduced(1), 10, 2);
        });
    add("butn_tool-down", 102, 60,
        [](juce::Graphics& g, int w, int h)
        {
            const R r = R(0, 0, float(w), float(h)).reduced(3);
            g.setColour(kInk);
            g.fillRoundedRectangle(r, 10);
            g.setColour(kAccent.withAlpha(0.7f));
            g.drawRoundedRectangle(r.reduced(1), 10, 2);
        });
    const std::pair<const char*, const char*> topBarIcons[] = {
        {"tool_get-photo", "photo"},   {"tool_save", "save"},         {"tool_undo", "undo"},
        {"tool_redo", "redo"},         {"tool_zoom-in", "zoom-in"},   {"tool_zoom-out", "zoom-out"},
        {"tool_crop", "crop"},         {"tool_original", "original"}, {"tool_info", "info"},
        {"tool_products", "products"}, {"tool_randomize", "dice"},    {"tool_move", "move"},
    };
    for (const auto& [name, glyph] : topBarIcons)
        add(name, 56, 56, icon(glyph, kGlyph));
    add("tool_move_active", 56, 56, icon("move", kAccent));
    add("tool_pan-clear", 56, 56, icon("pan", kGlyph));
    add("tool_pan-hover", 56, 56, icon("pan", kGlyph.brighter(0.4f)));
    add("tool_pan-down", 56, 56, icon("pan", kAccent));
    add("tool_random-style", 88, 88, faceIcon("style", false));
    add("tool_random-style-down", 88, 88, faceIcon("style", true));
    // Unlike the resting and pressed pictures, this one has no button face and is 56 pixels wide
    // instead of 88.
    add("tool_random-style-hover", 56, 56, icon("style", kGlyph.brighter(0.4f)));
    // The layer panel's random button sits on the dark title bar of the controls.
    add("tool_random-style_light", 56, 56, icon("style", kGlyph));
    add("tool_random-style-hover_light", 56, 56, icon("style", kAccent));
    add("tool_save-preset", 88, 88, faceIcon("preset-add", false));
    add("tool_save-preset-down", 88, 88, faceIcon("preset-add", true));
    add("tool_delete-preset", 88, 88, faceIcon("preset-delete", false));
    add("tool_delete-preset-down", 88, 88, faceIcon("preset-delete", true));
    for (const auto& [name, glyph] : {std::pair<const char*, const char*>{"ui_arrow-left", "chevron-left"},
                                      {"ui_arrow-right", "chevron-right"},
                                      {"ui_arrow-up", "chevron-up"},
                                      {"ui_arrow-down", "chevron-down"}})
        add(name, 82, 60, icon(glyph, kGlyph, 0.8f));
    // The panel's arrows sit alone on the bar and over the view's background:
    // large enough to find.
    add("ui_arrow_down_grey", 82, 60, icon("chevron-down", kGlyph.darker(0.3f), 0.8f));
    for (const char* side : {"L", "R"})
    {
        const juce::String glyph = juce::String(side) == "L" ? "chevron-left" : "chevron-right";
        add(juce::String("tool_arrow") + side, 60, 56, icon(glyph, kMuted, 0.5f));
        add(juce::String("tool_arrow") + side + "-hover", 60, 56, icon(glyph, kGlyph, 0.5f));
        add(juce::String("tool_arrow") + side + "-down", 60, 56, icon(glyph, kAccent, 0.5f));
    }
    add("icon_tab_home", 100, 54, icon("home", kGlyph, 0.7f));
    add("icon_tab_home_down", 100, 54, icon("home", kAccent, 0.7f));

    // Strips and dividers.
    add("tool_divider_1", 502, 94, [](juce::Graphics& g, int w, int h) { drawToolDivider(g, w, h, {{100, 50}}); });
    add("tool_divider_2or4", 502, 94,
        [](juce::Graphics& g, int w, int h) {
            // Positions are computed on the on-screen width of 251, half of the stored 502. The
            // wells are centred at 38.5 % and 61 % of it, and subtracting 25, half of a well's
            // width, gives their left edges.
            drawToolDivider(g, w, h, {{251 * 0.385f - 25, 50}, {251 * 0.61f - 25, 50}});
        });
    add("tool_divider_3", 502, 94,
        [](juce::Graphics& g, int w, int h) {
            drawToolDivider(g, w, h, {{59, 30}, {111, 30}, {164, 30}});
        });
    add("tool_divider-line", 4, 38,
        [](juce::Graphics& g, int, int h) {
            // The line is 2 pixels wide in the middle of a 4-pixel picture and fades in from
            // nothing at the top to full colour at the bottom.
            verticalShade(g, {1, 0, 2, float(h)}, kLine.withAlpha(0.0f), kLine);
        });
    add("icon_vert_divider", 4, 46,
        [](juce::Graphics& g, int, int h)
        {
            g.setColour(kLine);
            g.fillRect(1, 4, 2, h - 8);
        });
    add("breaker-bar", 2, 35,
        [](juce::Graphics& g, int, int)
        {
            g.setColour(kLine.brighter(0.3f));
            g.fillAll();
        });
    add("breaker-bar_share", 294, 2,
        [](juce::Graphics& g, int w, int)
        {
            // Both ends are transparent and the stop added at one half carries the colour, so the
            // line fades out towards both sides.
            juce::ColourGradient grad(kLine.withAlpha(0.0f), 0, 0, kLine.withAlpha(0.0f), float(w), 0, false);
            grad.addColour(0.5, kLine.brighter(0.3f));
            g.setGradientFill(grad);
            g.fillAll();
        });
    add("tab_breaker_bar_gradient", 100, 16, [](juce::Graphics& g, int w, int h) { drawFade(g, w, h, true, 0.5f); });
    add("tab_breaker_bar_dot", 12, 12, [](juce::Graphics& g, int w, int h) { drawDisc(g, w, h, kMuted, kLine); });
    add("bar_top-shadow", 16, 16, [](juce::Graphics& g, int w, int h) { drawFade(g, w, h, true, 0.6f); });
    add("ui_butn-bar_shadowtop", 64, 4, [](juce::Graphics& g, int w, int h) { drawFade(g, w, h, true, 0.6f); });
    add("ui_butn-bar_shadowbottom", 64, 4, [](juce::Graphics& g, int w, int h) { drawFade(g, w, h, false, 0.6f); });
    add("ui_butn-bar_preset", 64, 112,
        [](juce::Graphics& g, int w, int h) {
            verticalShade(g, {0, 0, float(w), float(h)}, kPanel, kInk);
        });
    add("ShareTableButton_Down", 516, 72,
        [](juce::Graphics& g, int w, int h)
        {
            g.setColour(kAccent.withAlpha(0.18f));
            g.fillRoundedRectangle(R(0, 0, float(w), float(h)).reduced(4), 10);
        });

    // Small controls.
    add("Notify_Number_Circle", 26, 26,
        [](juce::Graphics& g, int w, int h) { drawDisc(g, w, h, juce::Colour(0xffb8483e), kInk); });
    add("Thumbnail_Number-Circle", 40, 40,
        [](juce::Graphics& g, int w, int h) { drawDisc(g, w, h, kInk.withAlpha(0.85f), kAccent); });
    add("check_box_square_inactive", 32, 32, [](juce::Graphics& g, int w, int h) { drawCheckBox(g, w, h, false); });
    add("check_box_square_active", 32, 32, [](juce::Graphics& g, int w, int h) { drawCheckBox(g, w, h, true); });
    add("swipe_dot_normal", 15, 15, [](juce::Graphics& g, int w, int h) { drawDisc(g, w, h, kLine, kLine); });
    add("swipe_dot_active", 15, 15, [](juce::Graphics& g, int w, int h) { drawDisc(g, w, h, kAccent, kAccent); });
    add("ui_slider-thumb", 44, 44, [](juce::Graphics& g, int w, int h) { drawDisc(g, w, h, kGlyph, kInk); });
    add("ui_slider_thumb_phone", 38, 38,
        [](juce::Graphics& g, int w, int h)
        {
            drawDisc(g, w, h, kGlyph, kInk);
            g.setColour(kAccent);
            g.fillEllipse(R(float(w) * 0.3f, float(h) * 0.3f).withCentre({float(w) / 2, float(h) / 2}));
        });
    add("butn_blu-dialog-r", 194, 62,
        [](juce::Graphics& g, int w, int h) { drawDialogButton(g, w, h, kAccentCool, false); });
    add("butn_blu-dialog-r-down", 194, 62,
        [](juce::Graphics& g, int w, int h) { drawDialogButton(g, w, h, kAccentCool, true); });
    add("butn_blk-dialog-r", 194, 62,
        [](juce::Graphics& g, int w, int h) { drawDialogButton(g, w, h, kRaised, false); });
    add("butn_blk-dialog-long", 386, 62,
        [](juce::Graphics& g, int w, int h) { drawDialogButton(g, w, h, kRaised, false); });
    add("butn_blk-dialog-long-down", 386, 62,
        [](juce::Graphics& g, int w, int h) { drawDialogButton(g, w, h, kRaised, true); });
    // The crop panel: its apply button and the four corner handles, each an
    // L of the rectangle's white edge with a dark rim so it reads on any photo.
    add("crop_apply", 184, 62, [](juce::Graphics& g, int w, int h) { drawDialogButton(g, w, h, kCyan, false); });
    add("crop_apply-down", 184, 62, [](juce::Graphics& g, int w, int h) { drawDialogButton(g, w, h, kCyan, true); });
    for (const auto& [name, turns] : {std::pair<const char*, int>{"crop_corner-tl", 0},
                                      {"crop_corner-tr", 1},
                                      {"crop_corner-br", 2},
                                      {"crop_corner-bl", 3}})
        add(name, 40, 40,
            [turns = turns](juce::Graphics& g, int w, int h)
            {
                // Drawn for the top-left corner, then turned into place; the
                // corner point is the image's centre.
                const float c = float(w) / 2, len = float(w) / 2 - 2, thick = 7;
                juce::Path bracket;
                // Both arms are centred on the corner point at 20, 20 of a 40-pixel picture: 7
                // thick, they start at 16.5 and end at 38. The 1.5 pixels of rim outside them then
                // still fit in.
                bracket.addRectangle(c - thick / 2, c - thick / 2, len + thick / 2, thick);
                bracket.addRectangle(c - thick / 2, c - thick / 2, thick, float(h) / 2 - 2 + thick / 2);
                // A positive turn is clockwise on screen. One quarter turn takes the arms pointing
                // right and down to down and left, which is the top right corner. Turning about
                // the picture's centre keeps the corner point in the same place in all four
                // handles.
                bracket.applyTransform(juce::AffineTransform::rotation(
                    float(turns) * juce::MathConstants<float>::halfPi, c, float(h) / 2));
                g.setColour(kInk.withAlpha(0.85f));
                // The rim has to come before the white. The fill then covers the inner half of the
                // stroke, along with the lines where the two arms overlap, and leaves a dark edge
                // of 1.5 pixels around one L shape.
                g.strokePath(bracket, juce::PathStrokeType(3.0f));
                g.setColour(juce::Colours::white);
                g.fillPath(bracket);
            });
    add("butn_close", 46, 46, icon("close", kGlyph, 0.9f));
    add("butn_favorite", 46, 46, icon("star", kGlyph, 0.8f));
    add("butn_favorite_active", 46, 46, icon("star-filled", kAccent, 0.8f));
    add("box_big_drag_here", 400, 300,
        [](juce::Graphics& g, int w, int h) { drawDropHint(g, w, h, "Drag image here"); });
    add("drag-image-here", 544, 544,
        [](juce::Graphics& g, int w, int h) { drawDropHint(g, w, h, "Drag a photo here"); });

    // Photo shadows around the image view, and shadows under thumbnails.
    for (const char* where : {"up-L", "up-R", "low-L", "low-R", "cntr-T", "cntr-B", "cntr-L", "cntr-R"})
        add(juce::String("doc_shadow-") + where, 44, 44,
            [where](juce::Graphics& g, int w, int h) { drawShadowPiece(g, w, h, where); });
    // The last number is both the width of the shadow border and its corner radius.
    add("shadow-preset", 212, 212, [](juce::Graphics& g, int w, int h) { drawSoftShadowFrame(g, w, h, 12); });
    add("shadow-image-list", 64, 64, [](juce::Graphics& g, int w, int h) { drawSoftShadowFrame(g, w, h, 8); });
    add("ImageListBorder", 64, 64,
        [](juce::Graphics& g, int w, int h)
        {
            g.setColour(kAccent);
            g.drawRoundedRectangle(R(0, 0, float(w), float(h)).reduced(2), 6, 3);
        });
    // The thumbnail list's opener (before a choice exists), its backdrop,
    // its panel's Close button and the shadow along the panel's top.
    add("ImageListOpenerPlaceholder", 100, 100, icon("photo", kMuted, 0.7f));
    add("ImageListOpenerBackground", 100, 100,
        [](juce::Graphics& g, int w, int h) { verticalShade(g, {0, 0, float(w), float(h)}, kRaised, kInk); });
    add("ImageListCloseButton", 184, 62,
        [](juce::Graphics& g, int w, int h) { drawDialogButton(g, w, h, kAccentCool, false); });
    add("ImageListCloseButton-down", 184, 62,
        [](juce::Graphics& g, int w, int h) { drawDialogButton(g, w, h, kAccentCool, true); });
    add("ImageListPanelShadow", 64, 16, [](juce::Graphics& g, int w, int h) { drawFade(g, w, h, true, 0.6f); });

    // Add-on and layer panel tools.
    const std::pair<const char*, const char*> mtabIcons[] = {
        {"append_preset", "append"},
        {"brush-on", "brush"},
        {"eraser", "eraser"},
        {"brush_orig", "brush-orig"},
        {"brush_restore", "brush-restore"},
        {"brush_paint", "brush-paint"},
        {"eye-dropper", "dropper"},
        {"reset", "reset"},
    };
    // Each tool gets a resting and an active picture of the same size, which differ only in the
    // icon's colour.
    for (const auto& [name, glyph] : mtabIcons)
    {
        add(juce::String("icon_Mtab_") + name, 48, 48, icon(glyph, kGlyph, 0.7f));
        add(juce::String("icon_Mtab_") + name + "_active", 48, 48, icon(glyph, kAccent, 0.7f));
    }
    const std::pair<const char*, const char*> layerTools[] = {
        {"add", "plus"},
        {"add_lessSpace", "plus"},
        {"delete", "trash"},
        {"delete_lessSpace", "trash"},
        {"layer_duplicate", "duplicate"},
        {"layer_fx", "fx"},
    };
    // The "_lessSpace" names give the same picture as the plain ones, at the same size. The icon
    // takes half of the smaller side, here 35 of 70 pixels.
    for (const auto& [name, glyph] : layerTools)
    {
        add(juce::String("tool_M_") + name, 70, 88, icon(glyph, kGlyph, 0.5f));
        add(juce::String("tool_M_") + name + "_down", 70, 88, icon(glyph, kAccent, 0.5f));
    }
    // The three visibility states differ in shape or shade: an open eye, a crossed-out muted one,
    // and an open eye in a darker grey for the dimmed state.
    add("layer_show", 40, 40, icon("eye", kGlyph, 0.9f));
    add("layer_hide", 40, 40, icon("eye-closed", kMuted, 0.9f));
    add("layer_dim", 40, 40, icon("eye", kMuted.darker(0.3f), 0.9f));
    add("layer_lock", 40, 40, icon("lock", kGlyph, 0.9f));
    add("layer_layer_inactive", 512, 100, [](juce::Graphics& g, int w, int h) { drawRowBackground(g, w, h, false); });
    add("layer_layer_selected", 512, 100, [](juce::Graphics& g, int w, int h) { drawRowBackground(g, w, h, true); });
    // Sub-rows are mid-grey strips: their names are written in dark grey.
    add("sublayer_fx_inactive", 512, 52, [](juce::Graphics& g, int w, int h) { drawSubRowBackground(g, w, h, false); });
    add("sublayer_fx_selected", 512, 52, [](juce::Graphics& g, int w, int h) { drawSubRowBackground(g, w, h, true); });
    add("layer_name_bkgnd", 300, 44,
        [](juce::Graphics& g, int w, int h)
        {
            g.setColour(kInk);
            g.fillRoundedRectangle(R(0, 0, float(w), float(h)).reduced(2), 6);
        });
    add("Ellipse_New_Toolbar", 100, 54, icon("ellipse", kGlyph, 0.8f));
    add("Ellipse_New_Toolbar_Active", 100, 54, icon("ellipse", kAccent, 0.8f));
    // The detail tool's button and the tab of the effects' "Adjust" page, at
    // twice their size on screen like the other tool and tab buttons.
    add("tool_ellipse", 100, 54, icon("ellipse", kGlyph, 0.8f));
    add("tool_ellipse_hover", 100, 54, icon("ellipse", kGlyph.brighter(0.5f), 0.8f));
    add("tool_ellipse_active", 100, 54, icon("ellipse", kAccent, 0.8f));
    add("icon_Mtab_adjust", 100, 54, icon("adjust", kGlyph, 0.7f));
    add("icon_Mtab_adjust_active", 100, 54, icon("adjust", kAccent, 0.7f));
    for (const char* kind : {"add", "delete"})
    {
        // The glyph name has a hyphen before the kind, but the picture names do not: the result is
        // "tool_ellipseadd", drawn with "ellipse-add".
        const juce::String glyph = juce::String("ellipse-") + kind;
        add(juce::String("tool_ellipse") + kind, 104, 54, icon(glyph, kGlyph, 0.8f));
        add(juce::String("tool_ellipse") + kind + "_hover", 104, 54, icon(glyph, kGlyph.brighter(0.5f), 0.8f));
        add(juce::String("tool_ellipse") + kind + "_active", 104, 54, icon(glyph, kAccent, 0.8f));
    }
    // With this share the glyph is 30.4 wide, set in by 0.8, so the dropper's tip lands near 5.7,
    // 26.3 in the picture. Changing the share or the size moves the tip, which matters wherever
    // the cursor's active point is set.
    add("eyedropper_cursor", 32, 32, icon("dropper", juce::Colours::white, 0.95f));
    return out;
}
