/*
 * Exercises a layer stack that renders from the photo at index 0 upwards and keeps each layer's
 * output for reuse. The effects in the test stack count their renders, record what they were given
 * and leave their own mark in the blue channel, so a test can tell which layers ran and which one
 * produced the result. Most tests render once to reach a clean state, change one thing, then
 * compare the counts or dirty marks. The others cover selection, ownership when layers enter or
 * leave the stack, second passes and pinned layers.
 */
#include "LayerTestSupport.h"
#include "imaging/SxImagePixelOps.h"

#include <gtest/gtest.h>

namespace
{
// Counts come in the order of stack.effects, lowest layer first, and add up over the life of the
// stack.
std::vector<int> renderCounts(const TestStack& stack)
{
    std::vector<int> counts;
    for (const CountingEffect* effect : stack.effects)
        counts.push_back(effect->renderCount);
    return counts;
}

// Identifies the layer that drew last: the lowest effect leaves 1, the next 2, the third 3.
uint8_t blueAt(const SxImageRgbaBytes& image)
{
    return ColourWord::blue(image.getPixel(0, 0));
}

TEST(LayerManager, PhotoOnlyStackReturnsThePhotoOrAClone)
{
    TestStack stack(0);
    // The last argument says whether the caller takes the image. Without it the stack's own image
    // comes back, here the photo itself.
    auto shared = stack.manager.renderLayers(nullptr, false, false);
    EXPECT_EQ(shared.get(), stack.photo.get());

    auto taken = stack.manager.renderLayers(nullptr, false, true);
    ASSERT_TRUE(taken);
    // The photo layer still needs its source, so taking the result of a bare stack has to yield a
    // copy.
    EXPECT_NE(taken.get(), stack.photo.get());
    EXPECT_EQ(taken->width, 6);
    EXPECT_EQ(taken->getPixel(5, 3), stack.photo->getPixel(5, 3));
    EXPECT_EQ(stack.photoLayer->sourceImage, stack.photo.get());

    LayerManager empty;
    // With no layers at all, not even a photo, the result is null.
    EXPECT_FALSE(empty.renderLayers(nullptr, false, true));
}

TEST(LayerManager, RendersBottomUpAndOnlyWhatChanged)
{
    TestStack stack(3);
    auto result = stack.manager.renderLayers(nullptr, false, false);
    EXPECT_EQ(renderCounts(stack), (std::vector<int>{1, 1, 1}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.get(), stack.effects[2]->outputImage.get());
    EXPECT_EQ(blueAt(*result), 3); // the top layer's mark
    // The base image is the photo even for a layer in the middle, not the output of the layer
    // beneath.
    EXPECT_EQ(stack.effects[1]->seenBaseImage, stack.photo.get());
    EXPECT_NE(stack.effects[1]->seenChangeMask, nullptr); // the photo layer's mask travels up

    struct Step
    {
        const char* label;
        std::function<void()> change;
        std::vector<int> counts;
    };
    // Counts carry over from step to step, so the order of the rows matters. Marking the middle
    // layer turns {1, 1, 1} into {1, 2, 2}, and the next row starts from there.
    const Step steps[] = {
        {"nothing changed", [] {}, {1, 1, 1}},
        {"middle layer changed", [&] { stack.manager.invalidateFrom(stack.effects[1], false); }, {1, 2, 2}},
        {"top layer changed", [&] { stack.effects[2]->invalidate(); }, {1, 2, 3}},
        {"photo of another size",
         [&, replacement = makePhoto(3, 3)]
         {
             // Nothing is invalidated by hand here: the new source image alone makes all three
             // effects render again. stack.photo is replaced first because the layer's source is
             // taken from it.
             stack.photo = replacement;
             stack.photoLayer->sourceImage = stack.photo.get();
         },
         {2, 3, 4}},
        {"everything invalid", [&] { stack.manager.invalidateAll(); }, {3, 4, 5}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.label);
        step.change();
        stack.manager.renderLayers(nullptr, false, false);
        EXPECT_EQ(renderCounts(stack), step.counts);
    }
}

TEST(LayerManager, HiddenLayersAreSkippedAndPassNothingOn)
{
    TestStack stack(2);
    stack.effects[1]->setVisible(false);
    auto result = stack.manager.renderLayers(nullptr, false, false);
    EXPECT_EQ(renderCounts(stack), (std::vector<int>{1, 0}));
    EXPECT_EQ(blueAt(*result), 1);

    stack.effects[0]->setVisible(false);
    result = stack.manager.renderLayers(nullptr, false, false);
    // With both effects hidden the photo comes straight through, and no count moves.
    EXPECT_EQ(result.get(), stack.photo.get());
    EXPECT_EQ(renderCounts(stack), (std::vector<int>{1, 0}));

    stack.effects[1]->setVisible(true); // takes the photo directly
    result = stack.manager.renderLayers(nullptr, false, false);
    EXPECT_EQ(renderCounts(stack), (std::vector<int>{1, 1}));
    EXPECT_EQ(stack.effects[1]->seenBaseImage, stack.photo.get());
}

TEST(LayerManager, TheRegionReachesEveryLayer)
{
    TestStack stack(2);
    stack.manager.renderLayers(nullptr, false, false);
    for (const CountingEffect* effect : stack.effects)
    {
        ASSERT_EQ(effect->seenRegions.size(), 1u);
        // A null region means the whole image. The photo is 6 pixels wide and the box ends at
        // column 5, so the bounds are inclusive.
        EXPECT_EQ(effect->seenRegions[0], PixelBox(0, 0, 5, 3));
        EXPECT_EQ(effect->renderRequest.dirtyRegion, PixelBox(0, 0, 5, 3));
    }

    const PixelBox region(1, 1, 2, 2);
    // Clean layers would not render again, and then no second region would be recorded.
    stack.manager.invalidateAll();
    stack.manager.renderLayers(&region, true, false);
    EXPECT_EQ(stack.effects[1]->seenRegions.back(), region);
    // The second argument of renderLayers reaches the effects as the caller flag.
    EXPECT_EQ(stack.effects[1]->seenCallerFlag, 1);
}

TEST(LayerManager, APendingRequestServesOneRender)
{
    TestStack stack(1);
    LayerRenderRequest pending;
    pending.previewScale = 0.5f;
    pending.fullResolution = 1;
    pending.presetPreview = 1;
    stack.manager.setNextRenderRequest(pending);
    stack.manager.renderLayers(nullptr, false, false);
    EXPECT_FLOAT_EQ(stack.effects[0]->seenScale, 0.5f);
    EXPECT_EQ(stack.effects[0]->seenFullResolution, 1);
    EXPECT_EQ(stack.effects[0]->renderRequest.presetPreview, 1);
    // The request is used up by the render, so the next one cannot inherit its scale or
    // resolution.
    EXPECT_EQ(stack.manager.pendingRequest, nullptr);

    stack.manager.invalidateAll();
    stack.manager.renderLayers(nullptr, false, false);
    EXPECT_FLOAT_EQ(stack.effects[0]->seenScale, 2.5f); // the callback's scale again
    EXPECT_EQ(stack.effects[0]->seenFullResolution, 0);
}

TEST(LayerManager, TakingTheResultLeavesTheTopLayerWithoutOutput)
{
    TestStack stack(2);
    auto taken = stack.manager.renderLayers(nullptr, false, true);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->getReferenceCount(), 1); // nobody else holds it
    // The top output is handed over rather than copied, unlike the photo of a bare stack, which
    // its layer keeps.
    EXPECT_FALSE(stack.effects[1]->outputImage);
    EXPECT_TRUE(stack.effects[0]->outputImage);
    EXPECT_EQ(blueAt(*taken), 2);

    stack.manager.renderLayers(nullptr, false, false); // nothing changed, but the output is gone
    // The lower layer still has its output, so only the top count rises from 1 to 2.
    EXPECT_EQ(renderCounts(stack), (std::vector<int>{1, 2}));
}

TEST(LayerManager, FullResolutionKeepsOnlyThePhotoAndTheTopImage)
{
    TestStack stack(3);
    stack.manager.fullResolution = true;
    auto result = stack.manager.renderLayers(nullptr, false, false);
    // The intermediate outputs are gone once renderLayers returns, while the photo stays as the
    // source for a later render.
    EXPECT_FALSE(stack.effects[0]->outputImage);
    EXPECT_FALSE(stack.effects[1]->outputImage);
    EXPECT_TRUE(stack.effects[2]->outputImage);
    EXPECT_EQ(stack.photoLayer->sourceImage, stack.photo.get());
    EXPECT_EQ(blueAt(*result), 3);
}

TEST(LayerManager, InvalidationMarksFromTheLayerUp)
{
    TestStack stack(3);
    // Rendering clears the dirty marks, so those found below come from the invalidation alone.
    stack.manager.renderLayers(nullptr, false, false);
    stack.effects[2]->reRenderOnChange = false;

    // The second argument comes out as showOverlay in the request sent to the callback.
    stack.manager.invalidateFrom(stack.effects[0], true);
    EXPECT_TRUE(stack.effects[0]->needsRender());
    EXPECT_TRUE(stack.effects[1]->needsRender());
    EXPECT_FALSE(stack.effects[2]->needsRender()); // does not re-render on change
    EXPECT_FALSE(stack.photoLayer->needsRender());
    ASSERT_EQ(stack.managerCallback.requests.size(), 1u);
    EXPECT_TRUE(stack.managerCallback.requests[0].wholeImage);
    EXPECT_TRUE(stack.managerCallback.requests[0].showOverlay);

    stack.manager.renderLayers(nullptr, false, false);
    // The result says whether there was a layer above to mark. The named layer itself stays clean,
    // which sets this call apart from invalidateFrom.
    EXPECT_FALSE(stack.manager.invalidateAbove(stack.effects[2], false)); // the top layer
    EXPECT_FALSE(stack.effects[2]->needsRender());
    EXPECT_TRUE(stack.manager.invalidateAbove(stack.effects[0], false));
    EXPECT_FALSE(stack.effects[0]->needsRender());
    EXPECT_TRUE(stack.effects[1]->needsRender());

    CountingEffect stranger;
    // It has to start clean, or the mark checked below would prove nothing.
    stranger.dirty = false;
    stack.manager.invalidateFrom(&stranger, true); // not in the stack: still marked and notified
    EXPECT_TRUE(stranger.needsRender());
    // One request came from each invalidateFrom call, so the two invalidateAbove calls sent none.
    EXPECT_EQ(stack.managerCallback.requests.size(), 2u);
}

TEST(LayerManager, SelectionAndItsIndex)
{
    TestStack stack(3);
    // Without a selection the index is 0, which is also the photo's place. Only the null from
    // getSelectedLayer tells that nothing is selected.
    EXPECT_EQ(stack.manager.getSelectedIndex(), 0);
    EXPECT_EQ(stack.manager.getSelectedLayer(), nullptr);

    // True replaces the selection, false adds to it. The index is 2 because the photo and
    // effects[0] lie below.
    stack.manager.selectLayer(stack.effects[1], true);
    EXPECT_EQ(stack.manager.getSelectedIndex(), 2);
    EXPECT_EQ(stack.managerCallback.selectionChanges, 1);
    stack.manager.selectLayer(stack.effects[2], false);
    EXPECT_EQ(stack.manager.getSelectedLayers(), (std::vector<Layer*>{stack.effects[1], stack.effects[2]}));
    stack.manager.selectLayer(stack.effects[0], true);
    EXPECT_EQ(stack.manager.getSelectedLayers(), (std::vector<Layer*>{stack.effects[0]}));
    stack.manager.deselectLayers(stack.effects[0], false);
    EXPECT_EQ(stack.manager.getSelectedLayer(), nullptr);

    stack.manager.selectLayer(stack.effects[0], true);
    auto inserted = std::make_unique<CountingEffect>();
    // The raw pointer is taken before the move, since the manager owns the layer afterwards.
    Layer* added = inserted.get();
    stack.manager.insertLayerAfterSelection(std::move(inserted));
    // The selected effects[0] is at 1, so the new layer lands at 2 and the others move up.
    EXPECT_EQ(stack.manager.indexOf(added), 2);
    EXPECT_EQ(added->owner, &stack.manager);

    EXPECT_TRUE(stack.manager.hasVisibleLayerAbove(stack.effects[0]));
    EXPECT_FALSE(stack.manager.hasVisibleLayerAbove(stack.effects[2]));
}

TEST(LayerManager, SingleEffectModeSwapsTheLayerAtIndexOne)
{
    TestStack stack(0);
    auto first = std::make_unique<CountingEffect>();
    CountingEffect* firstEffect = first.get();
    // There was no effect to displace yet, so null comes back.
    EXPECT_EQ(stack.manager.setEffectLayer(std::move(first), false), nullptr);
    EXPECT_EQ(stack.manager.getEffectLayer(), firstEffect);
    EXPECT_EQ(firstEffect->owner, &stack.manager);

    auto second = std::make_unique<GardenCountingEffect>();
    Layer* secondEffect = second.get();
    auto handedBack = stack.manager.setEffectLayer(std::move(second), false);
    EXPECT_EQ(handedBack.get(), firstEffect); // the caller holds it again
    EXPECT_EQ(stack.manager.getEffectLayer(), secondEffect);
    EXPECT_EQ(stack.manager.getLayerCount(), 2);
}

TEST(LayerManager, RemovingALayerMarksTheLayersAboveIt)
{
    TestStack stack(3);
    stack.manager.renderLayers(nullptr, false, false);
    stack.manager.removeLayer(stack.effects[1]);
    EXPECT_EQ(stack.manager.getLayerCount(), 3);
    EXPECT_FALSE(stack.effects[0]->needsRender());
    EXPECT_TRUE(stack.effects[2]->needsRender());

    CountingEffect stranger;
    stack.manager.removeLayer(&stranger); // not in the stack: nothing happens
    EXPECT_EQ(stack.manager.detachLayer(&stranger), nullptr);
    EXPECT_EQ(stack.manager.getLayerCount(), 3);

    auto rest = stack.manager.removeLayers(false, false);
    EXPECT_EQ(rest.size(), 2u);
    // Both remaining effects come back to the caller as owner, and only the photo stays in the
    // stack.
    EXPECT_EQ(rest[0].get(), stack.effects[2]); // top first
    EXPECT_EQ(stack.manager.getLayerCount(), 1);
}
} // namespace

namespace
{
// Adds a second pass that paints blue 200, a value no first pass in these tests leaves, so its
// image is easy to recognise.
class SecondPassEffect : public CountingEffect
{
public:
    bool hasSecondPass() const override { return true; }
    SxImageRgbaBytes* renderSecondPass(LayerRenderRequest& request) override
    {
        ++secondPasses;
        // Has to come before the fill, which dereferences secondPassImage. The returned pointer is
        // borrowed: the effect goes on owning the image.
        prepareSecondPassImage(request);
        fill(*secondPassImage, ColourWord::make(255, 0, 0, 200));
        return secondPassImage.get();
    }
    int secondPasses = 0;
};

// Only reports itself as pinned; moving it into place is the work of keepPinnedLayerFirst.
class PinnedEffect : public CountingEffect
{
public:
    bool isPinned() const override { return true; }
};

TEST(LayerManager, SecondPassesRunAfterTheStackAndGiveTheResult)
{
    TestStack stack(1);
    auto second = std::make_unique<SecondPassEffect>();
    SecondPassEffect* secondPass = second.get();
    // Placed below effects[0], so its image can only become the result because second passes run
    // last, not because it is on top.
    stack.manager.insertLayerAt(std::move(second), 0); // directly above the photo

    auto shared = stack.manager.renderLayers(nullptr, false, false);
    EXPECT_EQ(secondPass->secondPasses, 1);
    EXPECT_EQ(shared.get(), secondPass->secondPassImage.get());

    auto taken = stack.manager.renderLayers(nullptr, false, true);
    EXPECT_NE(taken.get(), secondPass->secondPassImage.get()); // a copy
    EXPECT_EQ(ColourWord::blue(taken->getPixel(0, 0)), 200);
    EXPECT_TRUE(stack.effects[0]->outputImage); // the layers keep their images

    secondPass->setVisible(false);
    auto skipped = stack.manager.renderLayers(nullptr, false, false);
    // The two renders while it was visible each ran the pass, although nothing had changed in
    // between. The hidden one added none.
    EXPECT_EQ(secondPass->secondPasses, 2);
    EXPECT_EQ(ColourWord::blue(skipped->getPixel(0, 0)), 1);
}

TEST(LayerManager, APinnedLayerIsKeptDirectlyAbovePhoto)
{
    TestStack stack(2);
    auto pinned = std::make_unique<PinnedEffect>();
    Layer* pinnedLayer = pinned.get();
    // Appending puts it on top at index 3, so the move down to 1 is visible.
    stack.manager.appendLayer(std::move(pinned));
    EXPECT_EQ(stack.manager.findPinnedLayer(), pinnedLayer);
    stack.manager.keepPinnedLayerFirst();
    EXPECT_EQ(stack.manager.indexOf(pinnedLayer), 1);
    EXPECT_EQ(stack.manager.getLayerCount(), 4);
    EXPECT_EQ(stack.manager.getLayer(0), stack.photoLayer);
}
} // namespace
