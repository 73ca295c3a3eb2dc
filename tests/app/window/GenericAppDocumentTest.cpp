/*
 * Shows a GenericAppDocument in a real window and checks by pixel what it displays for a missing
 * image, a fitted one, a substitute, a partly refreshed one and an overlay. A test builds a
 * ShownView, hands the view solid-colour images, pumps the message loop where posted messages or
 * repaints must run, then reads either a snapshot of the component or the view's own picture.
 * Reference counts on the images tell which of them the view holds on to. The view is driven from
 * the message thread, except in the last test, where a worker feeds it while the main thread keeps
 * pumping.
 */
#include "app/GenericAppDocument.h"

#include "effects/painting/UpdateDocumentCallbackMessage.h"
#include "imaging/SxImagePixelOps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace
{
// The returned handle holds the only reference, so the count starts at 1; the reference-count
// checks below build on that.
SxRef<SxImageRgbaBytes> solid(int width, int height, uint32_t colour)
{
    SxRef<SxImageRgbaBytes> image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    fill(*image, colour);
    return image;
}

// Alpha comes first in make, then red, green and blue.
constexpr uint32_t red = ColourWord::make(255, 255, 0, 0);
constexpr uint32_t blue = ColourWord::make(255, 0, 0, 255);
constexpr uint32_t green = ColourWord::make(255, 0, 255, 0);

// Opaque colours as the view shows them; partial copies premultiply with a
// rounding that may be one level darker than whole conversions.
juce::Colour pictureAt(const juce::Image& picture, int x, int y)
{
    const juce::Colour c = picture.getPixelAt(x, y);
    // Snaps both ends only: 254 becomes 255 and 1 becomes 0, while 2 to 253 pass unchanged, so a
    // real mix of colours still fails an exact comparison.
    auto level = [](juce::uint8 v) { return juce::uint8(v >= 254 ? 255 : v <= 1 ? 0 : v); };
    return juce::Colour(level(c.getRed()), level(c.getGreen()), level(c.getBlue()));
}

// The view in a real window, so that paint and repaints go through a peer.
struct ShownView
{
    juce::DocumentWindow window{"view", juce::Colours::black, 0};
    // Created with new because the window takes it over in setContentOwned and deletes it; nothing
    // here may delete it.
    GenericAppDocument* view = new GenericAppDocument();

    ShownView()
    {
        window.setUsingNativeTitleBar(false);
        // Sized before the hand-over, since the window then fits itself to its content.
        view->setSize(1000, 600);
        window.setContentOwned(view, true);
        window.setVisible(true);
        pump(50);
    }
    static void pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }
    juce::Image snapshot() { return view->createComponentSnapshot(view->getLocalBounds()); }
    juce::Colour seenAt(int x, int y) { return pictureAt(snapshot(), x, y); }
};
} // namespace

TEST(GenericAppDocument, WithoutAnImageShowsThePlaceholderAndNothingElse)
{
    ShownView shown;
    GenericAppDocument& view = *shown.view;
    EXPECT_TRUE(view.hasPlaceholder());
    EXPECT_EQ(view.getImageBounds(), PixelBox(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(view.getImageSize(), juce::Point<float>());
    view.zoomToFit(false);
    EXPECT_EQ(view.getZoom(), 1.0f) << "nothing to fit";
    view.refreshRegion(PixelBox(0.0f, 0.0f, 10.0f, 10.0f)); // no image: nothing happens
}

TEST(GenericAppDocument, SetImageShowsItFittedAndDropsThePlaceholder)
{
    ShownView shown;
    GenericAppDocument& view = *shown.view;
    SxRef<SxImageRgbaBytes> photo = solid(2000, 1000, red);
    view.setImage(photo.get());
    view.zoomToFit(false);
    EXPECT_FALSE(view.hasPlaceholder());
    EXPECT_EQ(view.getImageBounds(), PixelBox(0.0f, 0.0f, 1999.0f, 999.0f));
    // The photo takes 950 of the view's 1000 pixels in width: 950 / 2000 = 0.475, which leaves 25
    // on each side. Its height becomes 475, so (600 - 475) / 2 = 62.5 remains above it.
    EXPECT_FLOAT_EQ(view.getZoom(), 0.475f);
    EXPECT_FLOAT_EQ(view.getOffset().x, 25.0f);
    EXPECT_FLOAT_EQ(view.getOffset().y, 62.5f);

    shown.pump(50);
    EXPECT_EQ(shown.seenAt(500, 300), juce::Colour(255, 0, 0)) << "the centre shows the photo";
    EXPECT_NE(shown.seenAt(10, 300), juce::Colour(255, 0, 0)) << "the margin does not";

    // The view keeps no reference of its own on the shown image.
    EXPECT_EQ(photo->getReferenceCount(), 1);
}

TEST(GenericAppDocument, SubstituteIsDrawnInsteadUntilTheNextImage)
{
    ShownView shown;
    GenericAppDocument& view = *shown.view;
    SxRef<SxImageRgbaBytes> photo = solid(200, 100, red);
    view.setImage(photo.get());
    view.zoomToFit(false);
    {
        // Another size: stretched into the picture's box.
        SxRef<SxImageRgbaBytes> progress = solid(50, 10, blue);
        view.setSubstituteImage(progress.get());
        EXPECT_EQ(progress->getReferenceCount(), 2) << "the view holds the substitute";
    }
    shown.pump(50);
    EXPECT_EQ(shown.seenAt(500, 300), juce::Colour(0, 0, 255));

    // Progressive drawing of an effect reaches the view through its message.
    SxRef<SxImageRgbaBytes> posted = solid(200, 100, green);
    (new UpdateDocumentCallbackMessage(posted.get()))->post();
    // The posted message is handled only while the loop runs, so the view changes its substitute
    // during this pump.
    shown.pump(50);
    EXPECT_EQ(view.getSubstituteImage(), posted.get());
    EXPECT_EQ(shown.seenAt(500, 300), juce::Colour(0, 255, 0));

    // Setting the same photo again is enough to drop the substitute.
    view.setImage(photo.get());
    EXPECT_EQ(view.getSubstituteImage(), nullptr);
    EXPECT_EQ(posted->getReferenceCount(), 1) << "dropping the substitute releases it";
    shown.pump(50);
    EXPECT_EQ(shown.seenAt(500, 300), juce::Colour(255, 0, 0));
}

TEST(GenericAppDocument, RefreshRegionCopiesOnlyTheClippedBox)
{
    ShownView shown;
    GenericAppDocument& view = *shown.view;
    SxRef<SxImageRgbaBytes> painting = solid(100, 80, red);
    view.setImage(painting.get());
    fill(*painting, blue); // the layer paints on; the view still has the old picture
    EXPECT_EQ(pictureAt(view.getPicture(), 50, 40), juce::Colour(255, 0, 0));

    // Half outside the image: clipped, not refused.
    view.refreshRegion(PixelBox(60.0f, -20.0f, 140.0f, 30.0f));
    // Clipping leaves columns 60 to 99 and rows 0 to 30, both ends included. (99, 0) and (60, 30)
    // are corners of that box; (59, 30) and (60, 31) lie one pixel outside it and keep the old
    // red.
    EXPECT_EQ(pictureAt(view.getPicture(), 99, 0), juce::Colour(0, 0, 255));
    EXPECT_EQ(pictureAt(view.getPicture(), 60, 30), juce::Colour(0, 0, 255));
    EXPECT_EQ(pictureAt(view.getPicture(), 59, 30), juce::Colour(255, 0, 0));
    EXPECT_EQ(pictureAt(view.getPicture(), 60, 31), juce::Colour(255, 0, 0));
}

TEST(GenericAppDocument, ImagesArriveFromAWorkerThread)
{
    ShownView shown;
    GenericAppDocument& view = *shown.view;
    SxRef<SxImageRgbaBytes> first = solid(64, 64, red);
    SxRef<SxImageRgbaBytes> overlay = solid(64, 64, ColourWord::make(0, 0, 0, 0));
    view.setImage(first.get());
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            view.setSubstituteImage(first.get());
            view.setOverlayImage(overlay.get());
            fill(*overlay, green);
            const PixelBox box(0.0f, 0.0f, 9.0f, 9.0f);
            view.setOverlayImage(overlay.get(), &box);
            done = true;
        });
    const juce::uint32 end = juce::Time::getMillisecondCounter() + 20000;
    // Pumps instead of joining at once: a view call that waits for the message thread could never
    // return while this thread is blocked in join.
    while (!done && juce::Time::getMillisecondCounter() < end)
        shown.pump(5);
    if (!done)
    {
        // The worker is stuck in the view; joining it would hang the whole run.
        ADD_FAILURE() << "the worker thread never got its images to the view";
        std::abort();
    }
    worker.join();
    // The overlay is green at (5, 5), yet the picture stays red: overlay pixels are not mixed into
    // it.
    EXPECT_EQ(pictureAt(view.getPicture(), 5, 5), juce::Colour(255, 0, 0));
    ASSERT_EQ(view.getOverlayImage(), overlay.get());
    view.setOverlayImage(nullptr);
    EXPECT_EQ(overlay->getReferenceCount(), 1);
}
