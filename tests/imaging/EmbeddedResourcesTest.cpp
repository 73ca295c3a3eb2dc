/*
 * Checks that images and other data built into the program can be found by name and decoded. The
 * tests of the resources first run the same start-up, which installs the image table and then
 * creates the globals; lookups then hand back a data pointer and size, which are decoded or
 * compared with the table. Images and presets are matched without regard to case, whereas named
 * resources go by a case-sensitive hash. The last test drives the start-up sequence itself with
 * recording steps, so it needs a process where the globals do not exist yet.
 */
#include "imaging/EmbeddedResources.h"
#include "assets/InterfaceImages.h"
#include "imaging/ProgramGlobals.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The program's start-up as the application does it: the artwork installs
// its table in its slot, then every global is set up in order.
void startUp()
{
    // A function-local static runs its initialiser once per process, so each test can call startUp
    // whether it runs alone or after others. The table's step has to be installed before
    // createAll, which runs the steps.
    static const bool done = []
    {
        ProgramGlobals::installStep(ProgramGlobals::Slot::embeddedImageTable, installInterfaceImages);
        ProgramGlobals::createAll();
        return true;
    }();
    (void)done;
}

// A failed decode shows as a null reference, so callers assert on the result before reading its
// size.
SxRef<SxImageRgbaBytes> decoded(const uint8_t* data, int32_t size)
{
    return loadSxImageFromMemory(data, size_t(size), nullptr);
}
} // namespace

TEST(EmbeddedResources, InterfaceImagesHaveTheirNamesFormatsAndSizes)
{
    startUp();
    struct Row
    {
        const char* name;
        bool jpeg;
        int width, height; // 0: any size
    };
    const Row rows[] = {
        {"activity-window", false, 472, 338},
        {"BackgroundTile", false, 100, 100},
        {"breaker-bar", false, 2, 35},
        {"segment-button-pressed", true, 0, 0},
        {"segment-button", true, 0, 0},
        {"icon_tab_selection 2", false, 48, 48},
        {"Slate_Wizard_Page_1", true, 0, 0},
        {"Slate_Wizard_Page_1_Tablet", false, 1200, 1336},
        {"Slate_Wizard_Page_1_Phone", true, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const uint8_t* data = nullptr;
        int32_t size = 0;
        ASSERT_TRUE(findEmbeddedImage(row.name, data, size));
        // Guards the two byte reads that follow. Names carry no extension, so the format is told
        // from the data: a JPEG stream starts with FF D8.
        ASSERT_GT(size, 4);
        EXPECT_EQ(data[0] == 0xFF && data[1] == 0xD8, row.jpeg);
        const auto image = decoded(data, size);
        ASSERT_NE(image.get(), nullptr);
        if (row.width != 0)
        {
            EXPECT_EQ(image->width, row.width);
            EXPECT_EQ(image->height, row.height);
        }
    }
}

TEST(EmbeddedResources, LookupsIgnoreCaseButNotExtensions)
{
    startUp();
    const uint8_t* data = nullptr;
    int32_t size = 0;
    EXPECT_TRUE(findEmbeddedImage("BACKGROUNDTILE", data, size));
    EXPECT_GT(size, 0);
    // The output variables still hold the tile from the successful lookup, so the checks after
    // this prove that a miss clears both of them.
    EXPECT_FALSE(findEmbeddedImage("BackgroundTile.png", data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(findEmbeddedImage(nullptr, data, size));

    // A JPEG entry decodes to an opaque colour image.
    const SxRef<SxImageRgbaBytes> button = loadEmbeddedImage("segment-button");
    ASSERT_NE(button.get(), nullptr);
    for (int y = 0; y < button->height; ++y)
        for (int x = 0; x < button->width; ++x)
            ASSERT_EQ(ColourWord::alpha(button->getPixel(x, y)), 255);
    // The same entries can also be loaded as alpha images, and an unknown name gives a null
    // reference.
    EXPECT_NE(loadEmbeddedAlphaImage("breaker-bar").get(), nullptr);
    EXPECT_FALSE(loadEmbeddedImage("no such image"));

    // The image-by-name loaders search the registry first.
    const SxRef<SxImageRgbaBytes> tile = loadSxImageByName("backgroundtile");
    ASSERT_NE(tile.get(), nullptr);
    EXPECT_EQ(tile->width, 100);
    EXPECT_NE(loadSxAlphaImageByName("Activity-Window").get(), nullptr);
}

TEST(EmbeddedResources, RegistryHoldsTheTableInOrder)
{
    startUp();
    const EmbeddedResourceTable& table = getEmbeddedImageTable();
    const EmbeddedResourceRegistry& registry = getEmbeddedResourceRegistry();
    ASSERT_EQ(table.count, interfaceImageTable().count);
    // Names, sizes and data are parallel arrays sharing one index, so the count is asserted before
    // the loop reads all three. The data pointers must be equal, not just the bytes: the registry
    // refers to the table's data without copying it.
    ASSERT_EQ(registry.names.size(), table.count);
    for (int i = 0; i < table.count; ++i)
    {
        EXPECT_EQ(registry.names[i], juce::String(table.names[i]));
        EXPECT_EQ(registry.sizes[size_t(i)], table.sizes[i]);
        EXPECT_EQ(registry.data[size_t(i)], table.data[i]);
    }
    EXPECT_EQ(registry.names[0], "activity-window");

    // Lookups over a registry: missing names and empty entries give null.
    EmbeddedResourceRegistry custom;
    custom.names.add("empty");
    custom.sizes.push_back(0);
    custom.data.push_back(table.data[0]);
    EXPECT_FALSE(findEmbeddedColourImage(custom, "EMPTY"));
    EXPECT_FALSE(findEmbeddedAlphaImage(custom, "missing"));
}

TEST(EmbeddedResources, NamedResourcesAreFoundByHash)
{
    startUp();
    int32_t size = 0;
    const uint8_t* icon = getNamedResource("icon_png", size);
    ASSERT_NE(icon, nullptr);
    const auto image = decoded(icon, size);
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->width, 1024);
    EXPECT_EQ(image->height, 1024);

    // Case matters here, unlike in the image lookups, because the hash is taken over the bytes of
    // the name as given.
    EXPECT_EQ(getNamedResource("ICON_PNG", size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(getNamedResource("", size), nullptr);
    EXPECT_EQ(getNamedResource(nullptr, size), nullptr);
    // h = h * 31 + c over signed bytes, wrapping.
    EXPECT_EQ(namedResourceHash("ab"), 97 * 31 + 98);
    // The bytes C3 and A9 count as -61 and -87, giving -1978; read as unsigned they would give 195
    // · 31 + 169 = 6214 and miss the entry.
    EXPECT_EQ(namedResourceHash("\xC3\xA9"), (-61) * 31 + (-87));
}

TEST(EmbeddedResources, OnlyTheIconIsCarriedAmongTheNamedResources)
{
    startUp();
    // The host plug-in descriptions and the sandbox entitlements are not
    // carried: their names find nothing.
    for (const char* name : {"Zovuviru_entitlements", "PIGeneral_r", "PIMI_r", "PIPL_r"})
    {
        // Starts at a value no miss should leave behind, so the check shows that the size is
        // really set to 0.
        int32_t size = 123;
        EXPECT_EQ(getNamedResource(name, size), nullptr) << name;
        EXPECT_EQ(size, 0) << name;
    }
    int32_t size = 0;
    EXPECT_NE(getNamedResource("icon_png", size), nullptr);
    EXPECT_GT(size, 0);
}

TEST(EmbeddedResources, BuiltInPresetTablesLookUpLikeTheImageTable)
{
    startUp();
    // The effects fill their tables; until then both are empty.
    const uint8_t* data = nullptr;
    int32_t size = 0;
    EXPECT_EQ(getBuiltInPresetTable(BuiltInPresetEffect::zovuviru).count, 0);
    EXPECT_FALSE(findBuiltInPresetResource(getBuiltInPresetTable(BuiltInPresetEffect::gardenZovuviru), "Sunset.pre",
                                           data, size));

    // A table of the same shape as theirs.
    const uint8_t* thumb = nullptr;
    int32_t thumbSize = 0;
    // Borrows a real JPEG as the thumbnail, so that the image loader has something it can decode.
    // The assertion comes before the table is installed, so stopping here leaves nothing
    // installed.
    ASSERT_TRUE(findEmbeddedImage("segment-button", thumb, thumbSize));
    static const uint8_t preset[] = "<plist/>";
    // Thumbnail and preset share a base name, so the extension is part of the lookup here and
    // decides which of the two is found.
    const char* const names[] = {"Artistic Touch.jpg", "Artistic Touch.pre"};
    const uint8_t* const datas[] = {thumb, preset};
    // One is taken off the literal's size to drop its terminating zero: 9 - 1 = 8 bytes.
    const int32_t sizes[] = {thumbSize, int32_t(sizeof(preset) - 1)};
    const EmbeddedResourceTable table{2, names, datas, sizes};
    installBuiltInPresetTable(BuiltInPresetEffect::zovuviru, &table);
    EXPECT_TRUE(findBuiltInPresetResource(getBuiltInPresetTable(BuiltInPresetEffect::zovuviru), "artistic touch.pre",
                                          data, size));
    EXPECT_EQ(data, preset);
    EXPECT_NE(loadBuiltInPresetImage(table, "ARTISTIC TOUCH.JPG").get(), nullptr);
    EXPECT_FALSE(loadBuiltInPresetImage(table, "Artistic Touch.pre")); // not an image
    EXPECT_FALSE(loadBuiltInPresetAlphaImage(table, "Other.jpg"));
    // The table is a local variable installed by address, so it is taken out again before it goes
    // out of scope. Only non-stopping checks stand between the two calls, so this line is reached
    // even when one of them fails.
    installBuiltInPresetTable(BuiltInPresetEffect::zovuviru, nullptr);
}

TEST(ProgramGlobalsTest, StepsRunInSlotOrderOnce)
{
    // Runs in its own process under ctest; when the whole executable runs,
    // an earlier test may have set the globals up already.
    if (ProgramGlobals::isCreated())
        GTEST_SKIP() << "globals already set up in this process";
    std::vector<int> order;
    // Steps are installed from the highest slot down, so an ascending result can only come from
    // the slot numbers, not from the order of installation. Each creation step records its slot,
    // and each teardown step records 100 plus its slot.
    for (int slot = int(ProgramGlobals::Slot::count) - 1; slot >= 0; --slot)
    {
        if (slot == int(ProgramGlobals::Slot::embeddedResourceRegistry))
            continue; // keep imaging's own step
        ProgramGlobals::installStep(
            ProgramGlobals::Slot(slot), [&order, slot] { order.push_back(slot); },
            [&order, slot] { order.push_back(100 + slot); });
    }
    // The second createAll must add nothing to the record, and destroyAll must run the teardown
    // steps in reverse. Slot 2 is absent from both halves of the expected list, because the
    // registry's own step was kept and does not record.
    ProgramGlobals::createAll();
    ProgramGlobals::createAll();
    ProgramGlobals::destroyAll();
    const std::vector<int> expected = {0,   1,   3,   4,   5,   6,   7,   8,   9,   10,  11,
                                       111, 110, 109, 108, 107, 106, 105, 104, 103, 101, 100};
    EXPECT_EQ(order, expected);
}
