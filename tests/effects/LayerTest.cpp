/*
 * Checks the layer base class by driving its public calls and then reading its fields: when it
 * renders, how it sizes its images, how settings round-trip, and who owns the tools, sub-layers
 * and add-ons handed to it. Ownership moves in and out as unique_ptr while the tests keep raw
 * pointers for comparison, and counters bumped in destructors show when an object really went.
 * Tests that need a host install a local one through LayerHost::install, run the layer in an inner
 * block so that it is destroyed while the host is still installed, and then install null before
 * the host leaves scope.
 */
#include "LayerTestSupport.h"

#include "effects/layers/AddonCallback.h"
#include "effects/layers/LayerHost.h"
#include "effects/layers/SxTool.h"
#include "imaging/SxImagePixelOps.h"
#include "platform/ApplicationIdentity.h"
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

namespace
{
// The request borrows the raw pointer, so the caller has to keep the image alive until the last
// call that uses the request.
LayerRenderRequest requestWithInput(SxImageRgbaBytes* input)
{
    LayerRenderRequest request;
    request.inputImage = input;
    return request;
}

TEST(Layer, RendersOnlyWhenDirtyWithoutOutputOrAfterTheInputSizeChanged)
{
    CountingEffect layer;
    auto small = makePhoto(4, 3);
    auto request = requestWithInput(small.get());

    // A new layer has neither output nor a completed render, so this first call must render. The
    // pointer is kept because the next call has to return the very same image.
    SxImageRgbaBytes* first = layer.getRenderedImage(request);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(layer.renderCount, 1);
    EXPECT_FALSE(layer.needsRender());

    EXPECT_EQ(layer.getRenderedImage(request), first); // clean, same size: no render
    EXPECT_EQ(layer.renderCount, 1);

    auto large = makePhoto(5, 3);
    request.inputImage = large.get();
    SxImageRgbaBytes* resized = layer.getRenderedImage(request); // clean, but the input size changed
    EXPECT_EQ(layer.renderCount, 2);
    EXPECT_EQ(resized->width, 5);

    layer.releaseOutputImage(); // no output to compare with
    layer.getRenderedImage(request);
    EXPECT_EQ(layer.renderCount, 3);

    // Input and output sizes agree at this point, so the dirty mark alone must cause the fourth
    // render.
    layer.invalidate();
    layer.getRenderedImage(request);
    EXPECT_EQ(layer.renderCount, 4);
}

TEST(Layer, PrepareOutputImageKeepsPixelsOfTheSameSizeAndZeroesANewOne)
{
    Layer layer;
    auto input = makePhoto(3, 2);
    auto request = requestWithInput(input.get());
    layer.prepareOutputImage(request);
    ASSERT_TRUE(layer.outputImage);
    // (2, 1) is the last pixel of a 3 x 2 image, so a zero here shows that the clearing reached
    // the end of the buffer.
    EXPECT_EQ(layer.outputImage->getPixel(2, 1), 0u);
    fill(*layer.outputImage, 0xffeeddccu);
    // Comparing addresses as well as pixels tells a reused image from a new one that happens to
    // hold the same contents.
    SxImageRgbaBytes* kept = layer.outputImage.get();

    layer.prepareOutputImage(request);
    EXPECT_EQ(layer.outputImage.get(), kept);
    EXPECT_EQ(layer.outputImage->getPixel(1, 1), 0xffeeddccu);

    // Going from 3 x 2 to 2 x 2 changes the width alone, which is enough to replace the output.
    // The old fill colour must not show through in the new image.
    auto other = makePhoto(2, 2);
    request.inputImage = other.get();
    layer.prepareAuxiliaryImage(request);
    layer.prepareOutputImage(request);
    EXPECT_EQ(layer.outputImage->width, 2);
    EXPECT_EQ(layer.outputImage->getPixel(1, 1), 0u);
    EXPECT_EQ(layer.auxiliaryImage->width, 2);

    request.inputImage = nullptr; // nothing to size it by
    layer.prepareOutputImage(request);
    EXPECT_FALSE(layer.outputImage);
}

TEST(Layer, SettingsTakeTheirDefaultsAndRoundTrip)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<const char*, const char*>> pairs;
        juce::String name;
        float opacity;
        bool visible;
    };
    const Case cases[] = {
        {"empty set", {}, "", 1.0f, true},
        {"hidden", {{"visible", "0"}}, "", 1.0f, false},
        {"all keys", {{"layerName", "Sky"}, {"layerOpacity", "0.25"}, {"visible", "1"}}, "Sky", 0.25f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Layer layer;
        // Every field starts away from its default, so a key missing from the set must be
        // overwritten and not just left alone. In the "hidden" case, for example, opacity has to
        // go from 0.5 back to 1 although the set says nothing about it.
        layer.name = "old";
        layer.opacity = 0.5f;
        layer.visible = false;
        layer.dirty = false;
        SxPropertySet set;
        for (const auto& [key, value] : c.pairs)
            set.setStringValue(key, value);
        layer.loadSettings(set, {});
        EXPECT_EQ(layer.name, c.name);
        EXPECT_FLOAT_EQ(layer.opacity, c.opacity);
        EXPECT_EQ(layer.visible, c.visible);
        // The mark was cleared before loading, so it is loadSettings itself that asks for a new
        // render.
        EXPECT_TRUE(layer.needsRender());
    }

    Layer saved;
    saved.name = "Portrait one";
    saved.opacity = 0.75f;
    saved.visible = false;
    SxPropertySet set;
    saved.saveSettings(set, {});
    // The flag is stored as the text "0", the same form the "hidden" case above reads back.
    EXPECT_EQ(set.getValue("visible"), "0");
    Layer loaded;
    loaded.loadSettings(set, {});
    EXPECT_EQ(loaded.name, "Portrait one");
    EXPECT_FLOAT_EQ(loaded.opacity, 0.75f);
    EXPECT_FALSE(loaded.visible);
}

TEST(Layer, LayerNameFallsBackToTheDisplayName)
{
    Layer base;
    EXPECT_EQ(base.getLayerName(), "Layer");
    CountingEffect effect;
    EXPECT_EQ(effect.getLayerName(), "Counting");
    effect.name = "Mine";
    EXPECT_EQ(effect.getLayerName(), "Mine");
    // The display name comes from the base class here, so the fallback for an unnamed static image
    // layer is the same as for a plain layer.
    EXPECT_EQ(StaticImageLayer().getDisplayName(), "Layer");
}

// Stands in for the frame: it holds one active tool and counts how often it is told to drop it. It
// does not own the tool.
class RecordingHost : public LayerHost
{
public:
    SxTool* getActiveTool() override { return active; }
    void clearActiveTool() override
    {
        active = nullptr;
        ++clears;
    }
    SxTool* active = nullptr;
    int clears = 0;
};

// Reports its own destruction through a counter held by reference, so the counter must be declared
// before whatever owns the tool.
class CountedTool : public SxTool
{
public:
    explicit CountedTool(int& destroyedCounter) : SxTool("counted", {}, {}, {}), destroyed(destroyedCounter) {}
    ~CountedTool() override { ++destroyed; }
    int& destroyed;
};

TEST(Layer, ToolsKeepTheFirstActiveAndAreDeletedOnce)
{
    int destroyed = 0;
    RecordingHost host;
    LayerHost::install(&host);
    {
        Layer layer;
        SxTool* first = layer.addTool(std::make_unique<CountedTool>(destroyed));
        // Adding a second tool appends it to the list but leaves the first one active.
        SxTool* second = layer.addTool(std::make_unique<CountedTool>(destroyed));
        EXPECT_EQ(layer.getActiveTool(), first);
        EXPECT_EQ(layer.getTools(), (std::vector<SxTool*>{first, second}));
        EXPECT_TRUE(layer.hasTools());
        EXPECT_EQ(layer.addTool(nullptr), nullptr);
        EXPECT_EQ(layer.tools.size(), 2u);

        // Removing hands the tool back undeleted; a stranger changes nothing.
        std::unique_ptr<SxTool> firstBack = layer.removeTool(first);
        EXPECT_EQ(firstBack.get(), first);
        // Taking out the active tool moves the active role to a tool that remains. When the second
        // goes too, nothing is left to take it and the active tool becomes null.
        EXPECT_EQ(layer.getActiveTool(), second);
        // The pointer is still valid because firstBack owns the tool, but the layer no longer
        // lists it, so the result is null.
        EXPECT_EQ(layer.removeTool(first), nullptr);
        std::unique_ptr<SxTool> secondBack = layer.removeTool(second);
        EXPECT_EQ(layer.getActiveTool(), nullptr);
        EXPECT_FALSE(layer.hasTools());
        EXPECT_EQ(destroyed, 0);

        // Ownership returns to the layer, leaving both locals empty. Without that, deleteTools
        // could not bring the counter to 2.
        layer.addTool(std::move(firstBack));
        layer.addTool(std::move(secondBack));
        // The host now points at a tool that is about to be deleted. The layer has to make it let
        // go first, and exactly once although two tools are deleted.
        host.active = second;
        layer.deleteTools();
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(host.active, nullptr); // the frame forgot the tool before it went
        EXPECT_EQ(host.clears, 1);
        EXPECT_EQ(layer.getActiveTool(), nullptr);
    }
    LayerHost::install(nullptr);
}

TEST(Layer, SubLayerInsertionAndRemoval)
{
    Layer layer;
    Layer* a = layer.addSubLayer(std::make_unique<Layer>());
    // The position names the element to insert after, so -1 means before the first. The list goes
    // from a to b, a, and the next call with 0 puts c behind b, giving b, c, a.
    Layer* b = layer.insertSubLayer(std::make_unique<Layer>(), -1); // at the front
    Layer* c = layer.insertSubLayer(std::make_unique<Layer>(), 0);  // after position 0
    EXPECT_EQ(layer.getSubLayers(), (std::vector<Layer*>{b, c, a}));
    Layer* d = layer.insertSubLayerBefore(std::make_unique<Layer>(), a);
    Layer* e = layer.insertSubLayerBefore(std::make_unique<Layer>(), nullptr); // no reference: at the end
    EXPECT_EQ(layer.getSubLayers(), (std::vector<Layer*>{b, c, d, a, e}));

    Layer stranger;
    EXPECT_EQ(layer.removeSubLayer(&stranger), nullptr);
    EXPECT_EQ(layer.subLayers.size(), 5u);
    std::unique_ptr<Layer> taken = layer.removeSubLayer(c); // whoever removes a sub-layer holds it
    EXPECT_EQ(taken.get(), c);
    // The returned owner is dropped at once, which deletes the sub-layer; d and e must not be
    // dereferenced from here on. By contrast, c stays alive in taken.
    layer.removeSubLayer(d);
    layer.removeSubLayer(e);
    EXPECT_EQ(layer.getSubLayers(), (std::vector<Layer*>{b, a}));

    // Both marks are cleared by hand so that the one later found on the sub-layer can only have
    // been passed down by its parent.
    layer.dirty = false;
    a->dirty = false;
    layer.setNeedsRender(true);
    EXPECT_TRUE(a->needsRender());
}

TEST(Layer, RequestRenderGoesThroughTheManager)
{
    TestStack stack(2);
    CountingEffect& lower = *stack.effects[0];
    CountingEffect& upper = *stack.effects[1];
    lower.dirty = upper.dirty = false;

    // A null region stands for the whole image. The layer above is marked as well, yet the
    // manager's owner receives a single request.
    lower.requestRender(nullptr);
    EXPECT_TRUE(lower.needsRender());
    EXPECT_TRUE(upper.needsRender());
    ASSERT_EQ(stack.managerCallback.requests.size(), 1u);
    EXPECT_TRUE(stack.managerCallback.requests[0].wholeImage);

    lower.dirty = upper.dirty = false;
    const PixelBox region(1, 1, 3, 2);
    // A request from the top layer leaves the one below clean, and the region arrives at the
    // callback unchanged.
    upper.requestRender(&region);
    EXPECT_TRUE(upper.needsRender());
    EXPECT_FALSE(lower.needsRender());
    ASSERT_EQ(stack.managerCallback.requests.size(), 2u);
    EXPECT_FALSE(stack.managerCallback.requests[1].wholeImage);
    EXPECT_EQ(stack.managerCallback.requests[1].region, region);

    Layer loose; // in no stack: only marked
    loose.dirty = false;
    loose.requestRender(nullptr);
    EXPECT_TRUE(loose.needsRender());
}

// Counts the calls a layer passes on to its add-ons and its own destruction. The counter is held
// by reference and must outlive the layer that owns the add-on.
class CountingAddon : public AddonCallback
{
public:
    CountingAddon(Layer& owner, int& destroyedCounter) : AddonCallback(owner), destroyed(destroyedCounter) {}
    ~CountingAddon() override { ++destroyed; }

    bool controlChanged(juce::Component*) override
    {
        ++changes;
        return true;
    }
    void createControls(Layer&) override {}
    void loadSettings(const SxPropertySet& set, const LayerSettingsOptions&) override
    {
        // The fallback of -1 differs from the initial 0, so a call that found no key can be told
        // from no call at all.
        loaded = set.getIntValue("addonValue", -1);
    }
    void saveSettings(SxPropertySet& set, const LayerSettingsOptions&) override { set.setIntValue("addonValue", 42); }
    void prepareForImage(SxImageRgbaBytes*, bool) override { ++prepared; }
    void releaseTools() override {}
    void rescaleGeometry(const SxImageRgbaBytes*, const SxImageRgbaBytes*) override {}
    void restoreGeometry(const SxImageRgbaBytes*, const SxImageRgbaBytes*) override {}
    void renderMask(LayerRenderRequest&) override { ++masks; }

    int& destroyed;
    int changes = 0;
    int loaded = 0;
    int prepared = 0;
    int masks = 0;
};

TEST(Layer, AddonsTakePartAndAreDeletedWithTheLayerExactlyOnce)
{
    int destroyed = 0;
    {
        Layer layer;
        // The layer returns the base type; the cast down is valid because this very expression
        // created a CountingAddon.
        auto* kept = static_cast<CountingAddon*>(layer.addAddon(std::make_unique<CountingAddon>(layer, destroyed)));
        AddonCallback* dropped = layer.addAddon(std::make_unique<CountingAddon>(layer, destroyed));
        EXPECT_EQ(layer.addons.size(), 2u);
        EXPECT_EQ(kept->getOwner(), &layer);
        layer.removeAddon(dropped); // handed back and, unheld, deleted
        EXPECT_EQ(destroyed, 1);
        ASSERT_EQ(layer.addons.size(), 1u);
        EXPECT_EQ(layer.addons[0].get(), kept);

        SxPropertySet set;
        // Saving and loading go through the layer, so the 42 that arrives in the add-on shows that
        // both directions reach it with the same set as the layer's own settings.
        layer.saveSettings(set, {});
        EXPECT_EQ(set.getIntValue("addonValue"), 42);
        layer.loadSettings(set, {});
        EXPECT_EQ(kept->loaded, 42);

        layer.controlChanged(nullptr);
        EXPECT_EQ(kept->changes, 1);
        auto input = makePhoto(2, 2);
        auto request = requestWithInput(input.get());
        layer.getRenderedImage(request);
        EXPECT_EQ(kept->masks, 1);
        // A new source image makes the output stale, so the layer releases it in addition to
        // telling its add-ons.
        layer.sourceImageChanged(input.get(), false);
        EXPECT_EQ(kept->prepared, 1);
        EXPECT_FALSE(layer.outputImage);
        layer.removeAddon(nullptr); // not in the list: nothing changes
        EXPECT_EQ(layer.addons.size(), 1u);
    }
    // One destruction came from the add-on dropped earlier and one from the add-on the layer still
    // owned at the end of the block.
    EXPECT_EQ(destroyed, 2);
}

// Drops another add-on of its layer when a control changes.
class DroppingAddon : public CountingAddon
{
public:
    using CountingAddon::CountingAddon;
    bool controlChanged(juce::Component* control) override
    {
        // The returned owner is discarded, so the victim is deleted here, while the layer is still
        // in the middle of calling its add-ons.
        getOwner()->removeAddon(victim);
        return CountingAddon::controlChanged(control);
    }
    AddonCallback* victim = nullptr;
};

TEST(Layer, AnAddonDroppedDuringACallIsNotCalledAfterwards)
{
    int destroyed = 0;
    Layer layer;
    // The order of the two additions matters: the dropping add-on must be called first, otherwise
    // the victim would already have had its turn. Afterwards the victim pointer dangles and is not
    // read again; the counter tells its fate.
    auto* dropping = static_cast<DroppingAddon*>(layer.addAddon(std::make_unique<DroppingAddon>(layer, destroyed)));
    auto* victim = static_cast<CountingAddon*>(layer.addAddon(std::make_unique<CountingAddon>(layer, destroyed)));
    dropping->victim = victim;
    layer.controlChanged(nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(dropping->changes, 1);
    EXPECT_EQ(layer.addons.size(), 1u);
}

TEST(Layer, CopySettingsFromTakesTheOthersSettingsButNotItsSelection)
{
    CountingEffect source;
    source.name = "Copy me";
    source.strength = 99;
    source.selected = true;
    source.savable = false;
    LayerManager manager;
    // The owner is copied along with the settings, and so is savable. Of the values checked, the
    // selection is the one that stays with the copy's own state.
    source.owner = &manager;

    CountingEffect copy;
    copy.dirty = false;
    copy.copySettingsFrom(source);
    EXPECT_EQ(copy.name, "Copy me");
    EXPECT_EQ(copy.strength, 99);
    EXPECT_FALSE(copy.selected);
    EXPECT_FALSE(copy.savable);
    EXPECT_EQ(copy.owner, &manager);
    EXPECT_TRUE(copy.needsRender());
}

TEST(Layer, PresetFilesGoIntoTheClassFolderAndStayInsideIt)
{
    CountingEffect layer;
    const juce::File folder = layer.getPresetFolder();
    EXPECT_EQ(folder, UserFolders::localApplicationData()
                          .getChildFile(ApplicationIdentity::current().getApplicationName())
                          .getChildFile("EffectPresets")
                          .getChildFile("Counting"));
    // This expects the folder to be absent at the start; files left there by an earlier run would
    // make it fail.
    EXPECT_FALSE(layer.hasPresetFolder());

    const char data[] = "preset bytes";
    // The size leaves out the terminating zero: the array has 13 bytes and 12 are written.
    layer.installPresetFile("One.pre", data, sizeof(data) - 1, {});
    EXPECT_TRUE(layer.hasPresetFolder());
    EXPECT_EQ(folder.getChildFile("One.pre").loadFileAsString(), "preset bytes");
    layer.installPresetFile("One.pre", "xy", 2, {}); // the file already there is kept
    EXPECT_EQ(folder.getChildFile("One.pre").loadFileAsString(), "preset bytes");
    // Null data with a length of zero is a valid request and still creates the file.
    layer.installPresetFile("Empty.pre", nullptr, 0, {});
    EXPECT_TRUE(folder.getChildFile("Empty.pre").existsAsFile());
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 2); // no temporary file left behind

    // The last argument replaces the class name as the folder, so the file lands beside "Counting"
    // and not in it.
    layer.installPresetFile("Two.pre", "ab", 2, "Shared");
    EXPECT_TRUE(folder.getSiblingFile("Shared").getChildFile("Two.pre").existsAsFile());

    layer.installPresetFile("../Escape.pre", "ab", 2, {});
    layer.installPresetFile("Three.pre", "ab", 2, "..");
    EXPECT_FALSE(folder.getParentDirectory().getChildFile("Escape.pre").exists());
    // With ".." as the folder name, the path would lead from EffectPresets up to the application's
    // folder, which is the place tested here. The next line covers EffectPresets itself.
    EXPECT_FALSE(folder.getParentDirectory().getSiblingFile("Three.pre").exists());
    EXPECT_FALSE(folder.getParentDirectory().getChildFile("Three.pre").exists());
}
} // namespace

namespace
{
// Logs each tool it is asked to activate and gives a preset answer, so a test can tell a result
// that came from the host from one the layer reached alone.
class ActivatingHost : public LayerHost
{
public:
    bool activateTool(SxTool* tool, bool) override
    {
        asked.push_back(tool);
        return answer;
    }
    SxTool* getPanTool() override { return &pan; }
    bool usesAlternateTopBar() const override { return true; }
    SxTool* getActiveTool() override { return active; }

    std::vector<SxTool*> asked;
    bool answer = true;
    SxTool pan{"panTool", {}, {}, {}};
    SxTool* active = nullptr;
};

TEST(Layer, ToolActivationAsksTheFrameOnlyForAToolNotYetSelected)
{
    ActivatingHost host;
    LayerHost::install(&host);
    {
        Layer layer;
        // The layer has no tools of its own yet, and the default it reports belongs to the host.
        EXPECT_EQ(layer.getDefaultTool(), &host.pan);
        SxTool* tool = layer.addTool(std::make_unique<SxTool>("tool", juce::Image(), juce::Image(), juce::Image()));
        SxTool* other = layer.addTool(std::make_unique<SxTool>("tool", juce::Image(), juce::Image(), juce::Image()));

        EXPECT_TRUE(layer.activateTool(other, false));
        EXPECT_EQ(host.asked, (std::vector<SxTool*>{other}));
        EXPECT_EQ(layer.getActiveTool(), other);

        tool->setSelected(true);
        // The host would now refuse, so a true result proves it was not consulted; the log staying
        // at one entry confirms it.
        host.answer = false;
        EXPECT_TRUE(layer.activateTool(tool, false)); // selected already: its own state
        EXPECT_EQ(host.asked.size(), 1u);
        EXPECT_EQ(layer.getActiveTool(), tool);

        // With the alternative top bar the frame lets go of the layer's tool
        // when the panel goes.
        host.active = other;
        layer.deleteEffectUI();
        EXPECT_EQ(host.asked.back(), nullptr);
        // This host's activateTool just logs, so the pointer is cleared by hand before the layer
        // and its tools are destroyed.
        host.active = nullptr;
    }
    LayerHost::install(nullptr);
}
} // namespace
