/*
 * Checks how a sheet turns one atlas image and a property list into sprite frames, mostly on small
 * images whose results can be worked out by hand. The text from frameDescription goes into
 * loadDescription together with the image and a scale, which fills the frames, their mean colours
 * and the shared vertex and index arrays; fitting, cutting out a frame and Sprite::setFrame then
 * read that state. Frames are numbered from 1 in the text but from 0 in frameAt, and box edges are
 * inclusive, hence the "- 1" in the expected values. Tests that lend an image call
 * setOwnsImage(false) before loading, because the sheet reorders the bytes of that image in place
 * while it holds it.
 */
#include "SpriteTestSupport.h"

#include "imaging/ContentPack.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteSheet.h"

#include <gtest/gtest.h>

namespace
{
// A transparent black image whose only reference is the one returned: adopt takes over the
// reference of the new object without adding another, which the reference count checks below rely
// on.
SxRef<SxImageRgbaBytes> blankImage(int w, int h)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    std::fill(image->pixels, image->pixels + image->byteCount(), uint8_t(0));
    return image;
}
} // namespace

TEST(SpriteSheet, ReadsFramesNumberedFromOneAndScalesThem)
{
    // Keys formatted with 0 are a decoy: the first frame is read from "1_...".
    const juce::String text =
        frameDescription({{10, 4, 20, 8}, {40, 12, 6, 16}}, {{"0_x", "99"}, {"0_width", "1"}, {"0_name", "zero"}});
    // The scale applies to the frame boxes, not to the image. Frame 2 is (40, 12) to (45, 27) at
    // scale 1 and (20, 6) to (22, 13) at 0.5, while texture coordinates are divided by 80 and 40
    // in both rounds.
    for (float scale : {1.0f, 0.5f})
    {
        SpriteSheet sheet;
        sheet.loadDescription(blankImage(80, 40), text, scale);
        ASSERT_EQ(sheet.frameCount(), 2);
        EXPECT_EQ(sheet.frameAt(0).name, "frame1");
        EXPECT_EQ(sheet.frameAt(1).name, "frame2");
        const SpriteFrame& f = sheet.frameAt(1);
        EXPECT_TRUE(f.valid);
        EXPECT_EQ(f.bounds, PixelBox(40 * scale, 12 * scale, 40 * scale + 6 * scale - 1, 12 * scale + 16 * scale - 1));
        // Each frame owns four vertices and six indices (two triangles), so frame 2 begins at
        // index 6 and its corners are vertices 4 to 7.
        EXPECT_EQ(f.firstIndex, 6);
        ASSERT_EQ(sheet.quadVertices.size(), 8u);
        ASSERT_EQ(sheet.quadIndices.size(), 12u);
        EXPECT_EQ(sheet.quadIndices[6], 4u);
        EXPECT_EQ(sheet.quadIndices[8], 6u);
        EXPECT_EQ(sheet.quadIndices[11], 4u);
        const auto& v = sheet.quadVertices[6]; // frame 2, corner (width, height)
        EXPECT_FLOAT_EQ(v[0], 6 * scale);
        EXPECT_FLOAT_EQ(v[1], 16 * scale);
        // Vertices carry the corner in frame units first, then the texture coordinate of the last
        // pixel inside the frame: 45 / 80 and 27 / 40 at scale 1.
        EXPECT_FLOAT_EQ(v[2], (40 * scale + 6 * scale - 1) / 80.0f);
        EXPECT_FLOAT_EQ(v[3], (12 * scale + 16 * scale - 1) / 40.0f);
    }
}

TEST(SpriteSheet, MeanColourWeighsColourByAlpha)
{
    auto image = blankImage(4, 2);
    image->setPixel(ColourWord::make(255, 255, 255, 255), 0, 0); // frame 1: one white pixel of four
    image->setPixel(ColourWord::make(128, 200, 100, 0), 2, 0);   // frame 3: two pixels, weighted
    image->setPixel(ColourWord::make(255, 0, 100, 200), 3, 0);
    SpriteSheet sheet;
    sheet.loadDescription(image, frameDescription({{0, 0, 2, 2}, {0, 1, 1, 1}, {2, 0, 2, 1}}), 1.0f);
    ASSERT_EQ(sheet.frameCount(), 3);

    // Alpha is averaged over all four pixels, 255 / 4 = 63.75 cut to 63, but the three transparent
    // ones have no weight in the colour, which stays pure white.
    EXPECT_EQ(sheet.frameAt(0).meanColour, ColourWord::make(63, 255, 255, 255));
    // Element 1 of meanLab behaves as the lightness: close to 100 for white here, close to 0 for
    // black below.
    EXPECT_GT(sheet.frameAt(0).meanLab[1], 99.0f); // white

    EXPECT_EQ(sheet.frameAt(1).meanColour, 0u); // fully transparent: black
    EXPECT_FLOAT_EQ(sheet.frameAt(1).meanLab[0], 0.0f);
    EXPECT_NEAR(sheet.frameAt(1).meanLab[1], 0.0f, 1e-3f);

    // w1 = 128/255, w2 = 1: R = (200 w1) / (w1 + 1) etc., sums truncated per pixel.
    const uint32_t c = sheet.frameAt(2).meanColour;
    // (128 + 255) / 2 = 191.5, truncated.
    EXPECT_EQ(ColourWord::alpha(c), 191);
    EXPECT_EQ(ColourWord::red(c), int(100.0 / (128.0 / 255.0 + 1.0)));
    // The truncation of each pixel's share shows here: 100 * 128 / 255 = 50.196 counts as 50, and
    // 150 / 1.502 gives 99. Exact sums would give 100.
    EXPECT_EQ(ColourWord::green(c), int((50.0 + 100.0) / (128.0 / 255.0 + 1.0)));
    EXPECT_EQ(ColourWord::blue(c), int(200.0 / (128.0 / 255.0 + 1.0)));
}

TEST(SpriteSheet, FramesAreClippedToTheImageAndIncompleteFramesAreInvalid)
{
    // In a 32 x 32 image, frame 1 spans x = -4 to 5 and keeps 0 to 5; frame 2 spans 30 to 49 on
    // both axes and keeps 30 to 31. Frame 3 starts beyond the right edge, and frame 4 is empty.
    const juce::String text = frameDescription({{-4, 2, 10, 4}, {30, 30, 20, 20}, {40, 0, 5, 5}, {0, 0, 8, 0}});
    // Frame 5 lacks its height: invalid, not a division by zero.
    const juce::String withIncomplete =
        text.replace("<key>count</key><string>4</string>", "<key>count</key><string>5</string><key>5_x</key><string>1"
                                                           "</string><key>5_y</key><string>1</string><key>5_width</key>"
                                                           "<string>3</string>");
    SpriteSheet sheet;
    sheet.loadDescription(blankImage(32, 32), withIncomplete, 1.0f);
    // The replacement above matches the count pair exactly as frameDescription writes it. If that
    // format changes, nothing is replaced and the count stays at 4, which stops the test here.
    ASSERT_EQ(sheet.frameCount(), 5);
    EXPECT_TRUE(sheet.frameAt(0).valid);
    EXPECT_EQ(sheet.frameAt(0).bounds, PixelBox(0, 2, 5, 5));
    EXPECT_TRUE(sheet.frameAt(1).valid);
    EXPECT_EQ(sheet.frameAt(1).bounds, PixelBox(30, 30, 31, 31));
    EXPECT_FALSE(sheet.frameAt(2).valid); // wholly outside
    EXPECT_FALSE(sheet.frameAt(3).valid); // no height
    EXPECT_FALSE(sheet.frameAt(4).valid); // missing key
    // Invalid frames can still be asked for by index; they answer with a zero size and a null
    // image.
    for (int i = 2; i < 5; ++i)
    {
        EXPECT_EQ(sheet.fitFrameSize(i, {40, 40}), juce::Point<float>(0, 0)) << i;
        EXPECT_FALSE(sheet.frameImage(i));
    }
    EXPECT_EQ(sheet.quadIndices.size(), 30u);                            // invalid frames keep their numbering
    // The clipped size counts, not the declared one: 10 x 4 would have given 40 x 16. Invalid
    // frames must be left out of the minimum, or their zero size would make it 0.
    EXPECT_FLOAT_EQ(sheet.smallestFittedExtent({40, 40}), 40.0f / 1.5f); // 6 x 4 -> 40 x 26.7; 2 x 2 -> 40 x 40

    Sprite sprite;
    sprite.setFrame(sheet, 4);
    for (float t : sprite.texCoords)
        EXPECT_EQ(t, 0.0f);
}

TEST(SpriteSheet, AbsurdCountsAndBrokenTextsGiveNoRunawayAndNoFrames)
{
    SpriteSheet sheet;
    sheet.loadDescription(blankImage(8, 8), "<plist><dict><key>count</key><string>1e9</string></dict></plist>", 1.0f);
    // An integer reading of "1e9" may stop after the leading 1, so a single frame is accepted as
    // well as none.
    EXPECT_LE(sheet.frameCount(), 1);
    sheet.loadDescription(blankImage(8, 8), "not xml at all", 1.0f);
    EXPECT_EQ(sheet.frameCount(), 0);
    // A text that yields no frames still leaves the sheet holding its image.
    ASSERT_NE(sheet.getImage(), nullptr);
    sheet.loadDescription(blankImage(8, 8), "<plist><dict/></plist>", 1.0f);
    EXPECT_EQ(sheet.frameCount(), 0);
    // With no frame to measure the answer is this large fallback, not 0.
    EXPECT_FLOAT_EQ(sheet.smallestFittedExtent({40, 40}), 50000.0f);
}

TEST(SpriteSheet, FitsFramesToABoxKeepingTheirAspect)
{
    SpriteSheet sheet;
    sheet.loadDescription(blankImage(200, 200), frameDescription({{0, 0, 100, 50}, {0, 0, 50, 100}, {0, 0, 60, 60}}),
                          1.0f);
    // The longer side of the frame takes the matching side of the box and the other follows the
    // aspect: 40 * 50 / 100 = 20.
    EXPECT_EQ(sheet.fitFrameSize(0, {40, 40}), juce::Point<float>(40, 20));
    EXPECT_EQ(sheet.fitFrameSize(1, {40, 40}), juce::Point<float>(20, 40));
    EXPECT_EQ(sheet.fitFrameSize(2, {40, 40}), juce::Point<float>(40, 40));
    // The result may therefore stick out of the box, here 20 high in a box of 10.
    EXPECT_EQ(sheet.fitFrameSize(0, {40, 10}), juce::Point<float>(40, 20)); // the box's own aspect plays no part
    // The smallest single side over all the fitted frames: 40 x 20, 20 x 40 and 40 x 40 give 20.
    EXPECT_FLOAT_EQ(sheet.smallestFittedExtent({40, 40}), 20.0f);
}

TEST(SpriteSheet, HoldsItsImageInRgbaOrderAndGivesABorrowedImageBack)
{
    auto image = blankImage(2, 1);
    // Four different channel values, so that any wrong byte order shows up in the checks.
    image->setPixel(ColourWord::make(1, 2, 3, 4), 0, 0);
    {
        // The inner scope ends the sheet, and with it the loan, before the image is looked at
        // again.
        SpriteSheet sheet;
        sheet.setOwnsImage(false);
        sheet.loadDescription(image, frameDescription({{0, 0, 1, 1}}), 1.0f);
        EXPECT_EQ(image->pixels[0], 2); // R, G, B, A
        EXPECT_EQ(image->pixels[3], 1);
        auto piece = sheet.frameImage(0);
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->pixels[0], 2);
    }
    // getPixel reads the alpha-first order, so this holds only once the sheet has put the bytes
    // back.
    EXPECT_EQ(image->getPixel(0, 0), ColourWord::make(1, 2, 3, 4));
    EXPECT_EQ(image->getReferenceCount(), 1);
}

TEST(SpriteSheet, AKeptAtlasReusesItsFramesOnlyForTheSameTextScaleAndSize)
{
    // Sheets of an atlas with a texture key take the frames an earlier sheet
    // parsed; each load must still give what a fresh parse of its own text,
    // scale and image gives.
    auto small = blankImage(8, 4);
    small->setPixel(ColourWord::make(255, 10, 20, 30), 1, 1);
    small->setPixel(ColourWord::make(100, 200, 100, 0), 5, 2);
    auto large = blankImage(16, 8);
    large->setPixel(ColourWord::make(200, 40, 50, 60), 2, 2);
    const juce::String one = frameDescription({{0, 0, 4, 4}, {4, 0, 4, 4}});
    const juce::String other = frameDescription({{0, 0, 2, 4}, {2, 0, 6, 3}, {4, 2, 4, 2}});
    struct Case
    {
        const char* name;
        const SxRef<SxImageRgbaBytes>* image;
        const juce::String* text;
        float scale;
    };
    // The order matters, as each load meets what the ones before it left under the key. A wrong
    // reuse would show in the numbers: at "other size" the right edge of frame 2 is 7 / 16, where
    // the small image gives 7 / 8.
    const Case cases[] = {
        {"first load", &small, &one, 1.0f},  {"same again", &small, &one, 1.0f},
        {"other text", &small, &other, 1.0f}, {"other scale", &small, &one, 0.5f},
        {"other size", &large, &one, 1.0f},  {"first text again", &small, &one, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto kept = std::make_unique<SpriteSheet>();
        kept->textureKey = "test/kept atlas";
        kept->setOwnsImage(false);
        kept->loadDescription(*c.image, *c.text, c.scale);
        // Byte 36 is the first byte of pixel 9, which is (1, 1) in the 8 pixel wide image. It
        // reads 10, the red value, in R, G, B, A order and would read 255, the alpha, otherwise.
        // In the 16 pixel wide image it is the blank pixel (9, 0).
        const uint8_t keptRed = (*c.image)->pixels[4 * (1 + 8)];
        // Copies, because kept is destroyed before the comparison and references into it would
        // dangle.
        const std::vector<SpriteFrame> frames = kept->frames;
        const auto vertices = kept->quadVertices;
        const auto indices = kept->quadIndices;
        kept.reset(); // gives the image back in A, R, G, B order

        // Gets no texture key, so it serves as the independent parse that the kept frames are
        // measured against.
        SpriteSheet fresh;
        fresh.setOwnsImage(false);
        fresh.loadDescription(*c.image, *c.text, c.scale);
        EXPECT_EQ(keptRed, (*c.image)->pixels[4 * (1 + 8)]); // both held it in R, G, B, A order
        ASSERT_EQ(int(frames.size()), fresh.frameCount());
        for (int i = 0; i < fresh.frameCount(); ++i)
        {
            EXPECT_EQ(frames[size_t(i)].bounds, fresh.frameAt(i).bounds);
            EXPECT_EQ(frames[size_t(i)].meanColour, fresh.frameAt(i).meanColour);
            EXPECT_EQ(frames[size_t(i)].name, fresh.frameAt(i).name);
        }
        EXPECT_EQ(vertices, fresh.quadVertices);
        EXPECT_EQ(indices, fresh.quadIndices);
    }
}

TEST(SpriteSheet, KeepsASharedImageAliveWhenItsLenderLetsGo)
{
    auto image = blankImage(2, 1);
    image->setPixel(ColourWord::make(1, 2, 3, 4), 0, 0);
    // A raw pointer adds no reference. After the reset it stays valid only because the sheet holds
    // one, the single reference counted below.
    SxImageRgbaBytes* const lent = image.get();
    SpriteSheet sheet;
    sheet.setOwnsImage(false);
    sheet.loadDescription(image, frameDescription({{0, 0, 1, 1}}), 1.0f);
    image.reset(); // as when the cache that lent the atlas is emptied mid-render
    ASSERT_EQ(sheet.getImage(), lent);
    EXPECT_EQ(lent->getReferenceCount(), 1);
    auto piece = sheet.frameImage(0);
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->pixels[0], 2);
}

TEST(Sprite, SetFrameScaleAndDefaults)
{
    SpriteSheet sheet;
    sheet.loadDescription(blankImage(100, 50), frameDescription({{10, 5, 20, 10}}), 1.0f);
    Sprite s;
    EXPECT_EQ(s.colour, 255u);
    EXPECT_EQ(s.opacity, 1.0f);
    s.setFrame(sheet, 0);
    // Corners run left top, right top, right bottom, left bottom. The far edges are (10 + 20 - 1)
    // / 100 = 0.29 and (5 + 10 - 1) / 50 = 0.28.
    const float expected[8] = {0.1f, 0.1f, 0.29f, 0.1f, 0.29f, 0.28f, 0.1f, 0.28f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(s.texCoords[i], expected[i]) << i;

    s.setSize(10, 4);
    s.setTranslation(3, 5);
    s.setPosition(7, 8);
    s.setQuadOrigin(1, 2);
    // Works on the values already set: size and translation double, while the position and the
    // quad origin keep theirs.
    s.scale(2.0f);
    EXPECT_EQ(s.size[0], 20.0f);
    EXPECT_EQ(s.size[1], 8.0f);
    EXPECT_EQ(s.translation[0], 6.0f);
    EXPECT_EQ(s.translation[1], 10.0f);
    EXPECT_EQ(s.position[0], 7.0f);
    EXPECT_EQ(s.quadOrigin[1], 2.0f);
}

TEST(SpriteSheet, RealBrushAtlasesLoadWithTheirFrames)
{
    for (const char* name : {"Brushes_05", "Brushes_06", "Brushes_Design", "Brushes_Depth"})
    {
        SxRef<SxImageRgbaBytes> image = loadContentPackColourImage("Brushes_02", name);
        ASSERT_TRUE(image) << name;
        juce::MemoryBlock description;
        loadContentPackData("Brushes_02", juce::String(name) + "_Atlas", description);
        SpriteSheet sheet;
        sheet.loadDescription(image, description.toString(), 1.0f);
        // Also catches a description that came back empty, which would give no frames.
        ASSERT_GT(sheet.frameCount(), 4) << name;
        for (const SpriteFrame& f : sheet.frames)
        {
            EXPECT_TRUE(f.valid) << name << " " << f.name;
            // The mean is truncated, so a frame with only a trace of paint would come out as 0 and
            // fail.
            EXPECT_GT(ColourWord::alpha(f.meanColour), 0) << name << " " << f.name;
            EXPECT_FALSE(f.name.isEmpty());
        }
        // In a square box the longer side of a frame becomes 100, so a smaller result needs at
        // least one frame that is not square. It also rules out the fallback for an empty sheet.
        EXPECT_LT(sheet.smallestFittedExtent({100, 100}), 100.0f);
    }
}
