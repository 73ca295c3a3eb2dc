/*
 * Checks that a layer stack can be written to a property set and rebuilt from it, with layer
 * settings held either as XML text or as child sets. Saving writes numbered keys per layer, and
 * loading creates objects by class name from the registry, so a test that loads layers must have
 * the classes registered first. One group covers undo, where a snapshot matching the live stack
 * reloads a single layer in place and any mismatch rebuilds the stack. Others feed in damaged
 * counts, unknown names and bad selections, append presets under a layer limit, and test the
 * registry itself.
 */
#include "LayerTestSupport.h"

#include "effects/layers/LayerHost.h"

#include <gtest/gtest.h>

namespace
{
// Selects the child set form; default options store each layer's settings as XML text.
LayerSettingsOptions childSetOptions()
{
    LayerSettingsOptions options;
    options.useChildSets = 1;
    return options;
}

// Lists names from the bottom up, so the photo's StaticImageLayer comes first.
std::vector<juce::String> classNames(const LayerManager& manager)
{
    std::vector<juce::String> names;
    for (const Layer* layer : manager.getLayers())
        names.push_back(layer->getClassName());
    return names;
}

TEST(LayerStackPropertySet, SavingOneEffectWritesItsKeys)
{
    TestStack stack(1);
    stack.manager.selectLayer(stack.effects[0], true);
    SxPropertySet set;
    stack.manager.saveToPropertySet(set, {});
    // The fallback of -9 is never a stored value here, so a missing key cannot pass for a real
    // one.
    EXPECT_EQ(set.getIntValue("LayerCount", -9), 1);
    EXPECT_EQ(set.getIntValue("SelectedLayer", -9), 1);
    // Effect keys are numbered by stack index. The photo holds 0, so the first effect gets 1.
    EXPECT_EQ(set.getValue("ClassName1"), "CountingEffect");
    EXPECT_EQ(set.getIntValue("SubLayerCount1", -9), 0);
    EXPECT_TRUE(set.getValue("EffectDictionary1").startsWith("<?xml") ||
                set.getValue("EffectDictionary1").startsWith("<plist"));
    EXPECT_EQ(set.readNestedSet("EffectDictionary1").getIntValue("strength"), 1);
    EXPECT_FALSE(set.containsKey("ClassName0")); // the photo is never stored
    EXPECT_TRUE(set.childSets.empty());
}

TEST(LayerStackPropertySet, WholeStackRoundTripsInBothForms)
{
    RegisteredTestClasses classes;
    for (const bool childSets : {false, true})
    {
        SCOPED_TRACE(childSets ? "child sets" : "XML text");
        const LayerSettingsOptions options = childSets ? childSetOptions() : LayerSettingsOptions{};
        TestStack source(2);
        // The two layers differ in name, visibility, opacity and strength, so a swap or a lost
        // setting shows up after loading.
        source.effects[0]->name = "Under";
        source.effects[1]->setVisible(false);
        source.effects[1]->opacity = 0.5f;
        source.manager.selectLayer(source.effects[0], true);
        SxPropertySet set;
        source.manager.saveToPropertySet(set, options);

        // Starts with only a photo, so both effects found later must come from the set.
        TestStack target(0);
        RecordingManagerCallback& requests = target.managerCallback;
        target.manager.loadFromPropertySet(set, nullptr, options);
        ASSERT_EQ(target.manager.getLayerCount(), 3);
        EXPECT_EQ(target.manager.getLayer(0), target.photoLayer); // the photo stays
        auto* lower = dynamic_cast<CountingEffect*>(target.manager.getLayer(1));
        auto* upper = dynamic_cast<CountingEffect*>(target.manager.getLayer(2));
        // A failed cast gives null, so this has to stop the test before the pointers are used.
        ASSERT_TRUE(lower != nullptr && upper != nullptr);
        EXPECT_EQ(lower->name, "Under");
        EXPECT_EQ(lower->strength, 1);
        EXPECT_EQ(upper->strength, 2);
        EXPECT_FALSE(upper->isVisible());
        EXPECT_FLOAT_EQ(upper->opacity, 0.5f);
        EXPECT_EQ(lower->owner, &target.manager);
        EXPECT_EQ(target.manager.getSelectedIndex(), 1);
        // The whole load asks for one redraw of the full image, not one per layer.
        ASSERT_EQ(requests.requests.size(), 1u);
        EXPECT_TRUE(requests.requests[0].wholeImage);

        auto result = target.manager.renderLayers(nullptr, false, false);
        EXPECT_EQ(ColourWord::blue(result->getPixel(0, 0)), 1); // the hidden top layer is skipped
    }
}

TEST(LayerStackPropertySet, UndoReloadsOnlyTheActiveLayerWhenTheStackHasTheSameShape)
{
    RegisteredTestClasses classes;
    TestStack stack(2);
    stack.manager.selectLayer(stack.effects[1], true);
    SxPropertySet snapshot;
    stack.manager.saveToPropertySet(snapshot, childSetOptions());
    // Names the layer to reload by its stack index: 2 is effects[1], as the photo is 0.
    snapshot.setIntValue("ActiveUndoLayer", 2);

    // Both layers move away from the snapshot, so afterwards the strengths show which one was
    // reloaded: 2 against an unchanged 60.
    stack.effects[1]->strength = 50;
    stack.effects[0]->strength = 60;
    // Leaves both layers clean and, with the next line, the request list empty, so what is checked
    // below stems from the load.
    stack.manager.renderLayers(nullptr, false, false);
    stack.managerCallback.requests.clear();

    stack.manager.loadFromPropertySet(snapshot, nullptr, childSetOptions());
    ASSERT_EQ(stack.manager.getLayerCount(), 3);
    EXPECT_EQ(stack.manager.getLayer(1), stack.effects[0]); // same objects
    EXPECT_EQ(stack.manager.getLayer(2), stack.effects[1]);
    EXPECT_EQ(stack.effects[1]->strength, 2);  // reloaded
    EXPECT_EQ(stack.effects[0]->strength, 60); // untouched
    EXPECT_EQ(stack.effects[0]->loadCount, 0);
    EXPECT_TRUE(stack.effects[1]->needsRender());
    EXPECT_FALSE(stack.effects[0]->needsRender());
    ASSERT_EQ(stack.managerCallback.requests.size(), 1u);
    EXPECT_TRUE(stack.managerCallback.requests[0].wholeImage);
    // Still the selection stored in the snapshot. A live selection that differs would rule out the
    // in-place reload.
    EXPECT_EQ(stack.manager.getSelectedIndex(), 2);
}

TEST(LayerStackPropertySet, UndoFastPathIsRefusedWhenTheShapeDiffers)
{
    RegisteredTestClasses classes;
    struct Case
    {
        const char* label;
        // Receives the snapshot, the live stack and the load options, since the conditions to be
        // broken are spread over all three.
        std::function<void(SxPropertySet&, TestStack&, LayerSettingsOptions&)> alter;
    };
    // Each row breaks one condition for reloading in place and leaves the others intact. An undo
    // layer of 3, for example, lies just past the two effects at 1 and 2.
    const Case cases[] = {
        {"class name differs", [](SxPropertySet& s, TestStack&, LayerSettingsOptions&)
         { s.setStringValue("ClassName1", "GardenCountingEffect"); }},
        {"layer count differs",
         [](SxPropertySet& s, TestStack&, LayerSettingsOptions&) { s.setIntValue("LayerCount", 1); }},
        {"selection differs",
         [](SxPropertySet&, TestStack& t, LayerSettingsOptions&) { t.manager.selectLayer(t.effects[0], true); }},
        {"child sets off", [](SxPropertySet&, TestStack&, LayerSettingsOptions& o) { o.useChildSets = 0; }},
        {"undo layer out of range",
         [](SxPropertySet& s, TestStack&, LayerSettingsOptions&) { s.setIntValue("ActiveUndoLayer", 3); }},
        {"no undo layer",
         [](SxPropertySet& s, TestStack&, LayerSettingsOptions&) { s.removeValue("ActiveUndoLayer"); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestStack stack(2);
        stack.manager.selectLayer(stack.effects[1], true);
        SxPropertySet snapshot;
        stack.manager.saveToPropertySet(snapshot, childSetOptions());
        // The XML form as well, so that the child-sets-off case still finds settings.
        for (int i = 1; i <= 2; ++i)
            snapshot.storeNestedSet("EffectDictionary" + juce::String(i),
                                    snapshot.getChildSet("EffectDictionary" + juce::String(i)));
        snapshot.setIntValue("ActiveUndoLayer", 2);
        LayerSettingsOptions options = childSetOptions();
        c.alter(snapshot, stack, options);
        // A created object takes its tag from the registered prototype, so -5 can only be found on
        // an object that survived the load. The tagging comes after the change, just before
        // loading.
        for (CountingEffect* effect : stack.effects)
            effect->prototypeTag = -5; // marks the objects that were there before

        stack.manager.loadFromPropertySet(snapshot, nullptr, options);
        // The case with a stored count of 1 ends with the photo and one effect; the others have
        // more.
        ASSERT_GE(stack.manager.getLayerCount(), 2);
        // Rebuilt: only new objects in the stack.
        for (Layer* layer : stack.manager.getLayers())
        {
            // The photo layer is no CountingEffect, so its cast gives null and it is let through.
            auto* effect = dynamic_cast<CountingEffect*>(layer);
            EXPECT_TRUE(effect == nullptr || effect->prototypeTag != -5);
        }
    }
}

TEST(LayerStackPropertySet, UnknownClassNamesAreSkipped)
{
    RegisteredTestClasses classes;
    SxPropertySet set;
    set.setIntValue("LayerCount", 3);
    set.setIntValue("SelectedLayer", 3);
    set.setStringValue("ClassName1", "CountingEffect");
    set.setStringValue("ClassName2", "countingeffect"); // case differs
    set.setStringValue("ClassName3", "GardenCountingEffect");

    TestStack stack(1);
    // The effect already in the stack is replaced, not kept below the loaded ones.
    stack.manager.loadFromPropertySet(set, nullptr, {});
    EXPECT_EQ(classNames(stack.manager),
              (std::vector<juce::String>{"StaticImageLayer", "CountingEffect", "GardenCountingEffect"}));
    // The stored selection 3 names no rebuilt layer: the top one is selected.
    EXPECT_EQ(stack.manager.getSelectedIndex(), 2);
    auto* rebuilt = dynamic_cast<CountingEffect*>(stack.manager.getLayer(1));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->strength, 7); // no settings stored: the defaults of loadSettings
    EXPECT_EQ(rebuilt->loadCount, 1);
}

TEST(LayerStackPropertySet, StoredSelectionOutsideTheStackSelectsTheTopLayer)
{
    RegisteredTestClasses classes;
    // The valid indices are 1 and 2. The values lie below them, at the photo, just past the top
    // and far past it; the final 1 shows that a good index is still followed.
    for (const int stored : {-1, 0, 3, 99, 1})
    {
        SCOPED_TRACE(stored);
        SxPropertySet set;
        set.setIntValue("LayerCount", 2);
        set.setIntValue("SelectedLayer", stored);
        set.setStringValue("ClassName1", "CountingEffect");
        set.setStringValue("ClassName2", "CountingEffect");
        TestStack stack(0);
        stack.manager.loadFromPropertySet(set, nullptr, {});
        ASSERT_EQ(stack.manager.getLayerCount(), 3);
        EXPECT_EQ(stack.manager.getSelectedIndex(), stored == 1 ? 1 : 2);
        EXPECT_EQ(stack.manager.getSelectedLayers().size(), 1u);
    }
}

TEST(LayerStackPropertySet, ADamagedLayerCountIsNotFollowed)
{
    RegisteredTestClasses classes;
    SxPropertySet set;
    // Only ClassName1 exists, so one layer is the right outcome. A loop that followed either count
    // blindly would run two billion times.
    set.setIntValue("LayerCount", 2000000000);
    set.setStringValue("ClassName1", "CountingEffect");
    set.setIntValue("SubLayerCount1", 2000000000);
    TestStack stack(0);
    stack.manager.loadFromPropertySet(set, nullptr, {}); // returns promptly
    EXPECT_EQ(classNames(stack.manager), (std::vector<juce::String>{"StaticImageLayer", "CountingEffect"}));
}

TEST(LayerStackPropertySet, SubLayersTravelAsXmlText)
{
    RegisteredTestClasses classes;
    TestStack source(1);
    auto sub = std::make_unique<GardenCountingEffect>();
    sub->strength = 12;
    source.effects[0]->addSubLayer(std::move(sub));
    SxPropertySet set;
    // Child sets are asked for, yet the sub-layer's settings are still read back from text below.
    source.manager.saveToPropertySet(set, childSetOptions());
    EXPECT_EQ(set.getIntValue("SubLayerCount1"), 1);
    // The layer number counts from 1 with the photo at 0, while the sub-layer number starts at 0,
    // hence 1Sub0.
    EXPECT_EQ(set.getValue("SubLayerClassName1Sub0"), "GardenCountingEffect");
    EXPECT_EQ(set.readNestedSet("SubLayerEffectDictionary1Sub0").getIntValue("strength"), 12);

    TestStack target(0);
    target.manager.loadFromPropertySet(set, nullptr, childSetOptions());
    Layer* layer = target.manager.getLayer(1);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->subLayers.size(), 1u);
    auto* loadedSub = dynamic_cast<GardenCountingEffect*>(layer->subLayers[0].get());
    ASSERT_NE(loadedSub, nullptr);
    EXPECT_EQ(loadedSub->strength, 12);
    // Loading has to link a sub-layer both to the layer that holds it and to the manager.
    EXPECT_EQ(loadedSub->parent, layer);
    EXPECT_EQ(loadedSub->owner, &target.manager);
}

TEST(LayerStackPropertySet, LayerPresetOfSelectedLayersAppendsOnTop)
{
    RegisteredTestClasses classes;
    TestStack source(3);
    source.manager.selectLayer(source.effects[1], true);
    source.manager.selectLayer(source.effects[2], false);
    SxPropertySet preset;
    source.manager.saveSelectedLayersToPropertySet(preset);
    // Only the two selected layers are counted. Their keys start at 0, unlike those of a whole
    // stack, which start at 1.
    EXPECT_EQ(preset.getIntValue("LayerCount"), 2);
    EXPECT_EQ(preset.getValue("ClassName0"), "CountingEffect");
    EXPECT_EQ(preset.getValue("ClassName1"), "CountingEffect");
    // Strengths 2 and 3 belong to effects[1] and effects[2], so the preset keeps the order from
    // the bottom up.
    EXPECT_EQ(preset.readNestedSet("EffectDictionary0").getIntValue("strength"), 2);
    EXPECT_EQ(preset.readNestedSet("EffectDictionary1").getIntValue("strength"), 3);
    EXPECT_FALSE(preset.containsKey("SelectedLayer"));
    EXPECT_FALSE(preset.containsKey("ClassName2"));

    TestStack target(1);
    EXPECT_TRUE(target.manager.appendLayersFromPropertySet(preset, nullptr));
    ASSERT_EQ(target.manager.getLayerCount(), 4);
    EXPECT_EQ(target.manager.getLayer(1), target.effects[0]);
    // Index 0 is the photo, 1 the effect already there, and 2 and 3 are the appended pair.
    EXPECT_EQ(dynamic_cast<CountingEffect*>(target.manager.getLayer(3))->strength, 3);
    // The preset stores no selection, so the topmost new layer becomes the only selected one.
    EXPECT_EQ(target.manager.getSelectedLayers(), (std::vector<Layer*>{target.manager.getLayer(3)}));
    EXPECT_EQ(target.managerCallback.requests.size(), 1u);
}

// Lowers the layer limit to 2 so that a small preset can exceed it.
class LimitedHost : public LayerHost
{
public:
    uint32_t getMaximumLayerCount() const override { return 2; }
};

TEST(LayerStackPropertySet, AppendingBeyondTheLayerLimitChangesNothing)
{
    RegisteredTestClasses classes;
    SxPropertySet preset;
    preset.setIntValue("LayerCount", 2);
    preset.setStringValue("ClassName0", "CountingEffect");
    preset.setStringValue("ClassName1", "CountingEffect");

    LimitedHost host;
    LayerHost::install(&host);
    TestStack stack(1);
    // One effect plus two from the preset makes 3, over the limit of 2. The append is refused as a
    // whole instead of adding the one layer that would fit.
    EXPECT_FALSE(stack.manager.appendLayersFromPropertySet(preset, nullptr));
    EXPECT_EQ(stack.manager.getLayerCount(), 2);
    stack.manager.removeLayer(stack.effects[0]);
    EXPECT_TRUE(stack.manager.appendLayersFromPropertySet(preset, nullptr));
    // Two effects now meet the limit exactly, and the total of 3 shows that the photo is not
    // counted against it.
    EXPECT_EQ(stack.manager.getLayerCount(), 3);
    // The host is a local object, so it is taken out of use before it goes out of scope. The
    // checks above are EXPECT and do not return early, so this line is reached even when one
    // fails.
    LayerHost::install(nullptr);
}

TEST(EffectRegistry, NamesAreComparedWholeAndTheFirstPrototypeWins)
{
    RegisteredTestClasses classes;
    CountingEffect secondPrototype;
    secondPrototype.prototypeTag = 2;
    classes.counting.prototypeTag = 1;
    // Registers a second prototype under a name already taken. The tag of 1 on the created object
    // shows that the earlier one is used.
    registerEffectClass(&secondPrototype);

    auto garden = createLayerByClassName("GardenCountingEffect");
    ASSERT_NE(garden, nullptr);
    EXPECT_EQ(garden->getClassName(), "GardenCountingEffect");
    auto counting = createLayerByClassName("CountingEffect");
    ASSERT_NE(counting, nullptr);
    EXPECT_EQ(counting->getClassName(), "CountingEffect");
    EXPECT_EQ(dynamic_cast<CountingEffect&>(*counting).prototypeTag, 1);
    EXPECT_NE(counting.get(), &classes.counting); // a new object

    // Wrong case, a mere prefix, extra text in front and an empty name must each fail to match.
    for (const char* name : {"countingeffect", "Counting", "Class CountingEffect", ""})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(createLayerByClassName(name), nullptr);
    }
    // The search does not go the other way: an effect class is not offered as a sub-layer.
    EXPECT_EQ(createSubLayerByClassName("CountingEffect"), nullptr);
    // The prototype is a local registered by address, so it leaves the registry before its scope
    // ends.
    unregisterLayerClass(&secondPrototype);

    StaticImageLayer subPrototype;
    registerSubLayerClass(&subPrototype);
    EXPECT_NE(createLayerByClassName("StaticImageLayer"), nullptr); // sub-layer classes are searched second
    EXPECT_NE(createSubLayerByClassName("StaticImageLayer"), nullptr);
    unregisterLayerClass(&subPrototype);
    // Once the prototype is withdrawn the name is unknown again, so the objects made above came
    // from it.
    EXPECT_EQ(createLayerByClassName("StaticImageLayer"), nullptr);
}

TEST(EffectRegistry, NestedPropertySetsAsXmlText)
{
    SxPropertySet child;
    child.setIntValue("a", 3);
    SxPropertySet parent;
    writeChildPropertySet(child, parent, "nested");
    EXPECT_EQ(readChildPropertySet(parent, "nested").getIntValue("a"), 3);
    // Text cut off in mid-tag reads as an empty set, just like a missing key, so a caller cannot
    // tell the two apart by the result.
    parent.setStringValue("broken", "<plist><dict");
    EXPECT_TRUE(readChildPropertySet(parent, "broken").getAllProperties().size() == 0);
    EXPECT_TRUE(readChildPropertySet(parent, "missing").getAllProperties().size() == 0);
}
} // namespace
