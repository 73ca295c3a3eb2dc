#pragma once

#include "assets/ArtworkCore.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Simulated brush strokes for the brush atlases. A stroke is first described
// by random choices (its bristles, how loaded each is, how the brush lands and
// lifts) and then rendered at any size, so the depth atlas can hold the
// relief of exactly the strokes of the colour atlases. Every stroke runs from
// top to bottom of its frame: the long axis is vertical, the direction the
// painting effects turn along the image's flow field.

enum class StrokeKind
{
    flatBrush,  // loaded flat bristle brush: streaks, blunt start, dry-brush end
    roundBrush, // filbert/round: rounded start, fuller body, tapered tail
    knife,      // palette knife: crisp edges, scraped lines, thin skipped end
    comma       // round brush pressed and pulled: heavy head, long tapering tail
};

struct Bristle
{
    float u = 0.0f;         // place across the brush, -1..1
    float load = 1.0f;      // paint it carries at the start
    float depletion = 1.0f; // how fast it runs dry
    float thickness = 1.0f; // relative width of its track
    float endT = 1.0f;      // where along the stroke it leaves the canvas
    uint32_t seed = 0;
};

struct StrokeDescription
{
    StrokeKind kind = StrokeKind::flatBrush;
    float aspect = 0.4f;      // frame width / frame height
    float startLength = 0.1f; // part of the length used by the landing
    float endLength = 0.3f;   // part used by the lift-off
    float startShape = 0.5f;  // exponent of the landing profile (small = blunt)
    float endShape = 1.0f;    // exponent of the lift-off taper
    float endWidth = 0.0f;    // width left at the very end (0 = a point)
    float bend = 0.0f;        // arc of the centre line, part of the half width
    float sway = 0.0f;        // S-shaped wave of the centre line
    float dryness = 0.5f;     // how much paint is used up along the stroke
    float gain = 3.0f;        // density of deposited paint
    float hair = 0.2f;        // fine hair streaks inside the tracks
    float edgeRoughness = 0.08f;
    float impasto = 1.0f; // relief scale
    bool flip = false;    // lands at the bottom instead of the top
    uint32_t seed = 0;
    std::vector<Bristle> bristles;
};

// Paint coverage (alpha), relief (height) and the body's soft outline without
// dry breaks (envelope) of one rendered stroke, 0..1. The relief falls to 0
// where the envelope does.
struct StrokeImage
{
    Plane alpha;
    Plane height;
    Plane envelope;
};

StrokeDescription describeStroke(StrokeKind kind, ArtRandom& random);
StrokeImage renderStroke(const StrokeDescription& stroke, int frameWidth, int frameHeight);

struct AtlasFrame
{
    juce::String name;
    int x = 0, y = 0, width = 0, height = 0;
};

// Several strokes packed into one image with transparent gutters between
// frames, so that bilinear sampling at a frame's edge never reads its
// neighbour.
struct StrokeAtlas
{
    int width = 0;
    int height = 0;
    Plane alpha;
    Plane relief;
    std::vector<AtlasFrame> frames;
};

// What the atlas's coverage holds: the paint as the colour strokes lay it, or
// the strokes' soft outlines, which carry the relief of the depth atlas.
enum class AtlasCoverage
{
    paint,
    envelope
};

StrokeAtlas packStrokeAtlas(const std::vector<StrokeImage>& strokes, const juce::String& namePrefix, int atlasWidth,
                            int gutter, AtlasCoverage coverage);

// The frame description that sprite sheets read: a property list with "count"
// and, numbered from 1, "<n>_name", "<n>_x", "<n>_y", "<n>_width", "<n>_height".
juce::String atlasDescriptionXml(const StrokeAtlas& atlas);
