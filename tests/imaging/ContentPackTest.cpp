#include "imaging/ContentPack.h"
#include "imaging/ContentPackWriter.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxPropertySet.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
juce::MemoryBlock blockOf(const juce::String& text)
{
    return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// A 4 x 3 picture with known pixels, encoded as PNG.
juce::MemoryBlock smallPng()
{
    juce::Image image(juce::Image::ARGB, 4, 3, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixelAt(x, y, juce::Colour(uint8_t(x * 60), uint8_t(y * 100), uint8_t(200), uint8_t(255)));
    image.setPixelAt(3, 2, juce::Colours::transparentBlack);
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    juce::PNGImageFormat().writeImageToStream(image, out);
    out.flush();
    return block;
}

// Collects the log lines written while it is installed.
class LogCapture : public juce::Logger
{
public:
    LogCapture() { juce::Logger::setCurrentLogger(this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger(nullptr); }
    void logMessage(const juce::String& message) override { lines.add(message); }
    juce::StringArray lines;
};

class ContentPackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestEnvironment::makeTempFolder("contentpack");
        setContentPackFolder(folder);
    }

    void TearDown() override { setContentPackFolder({}); }

    juce::File packFile() const { return folder.getChildFile("PennaroZovuviru.bin"); }

    // A pack with brushes (stored with folders and extensions), a picture
    // and option text.
    void writeSamplePack(int version)
    {
        ContentPackWriter writer;
        writer.addEntry("Brushes_02", "art\\brushes\\Brushes_05.png", smallPng());
        writer.addEntry("Brushes_02", "art\\brushes\\Brushes_05_Atlas.plist", blockOf("<plist/>"));
        writer.addEntry("Brushes_02", "version.1\\README", blockOf("no extension here"));
        writer.addEntry("Canvas", "Canvas_Large_t.png", smallPng());
        writer.addOptionText("Canvas_optionData", "size 12\r\n\tname \"two words\"  last");
        ASSERT_TRUE(writer.writeTo(packFile(), version, contentPackScrambleByte()));
        setContentPackFolder(folder); // forget any catalogue read before
    }

    juce::File folder;
};

TEST_F(ContentPackTest, FindsEntriesByWholeAndReducedNameInBothVersions)
{
    for (int version : {0, 1})
    {
        SCOPED_TRACE(version);
        writeSamplePack(version);
        EXPECT_EQ(contentPackVersion, 0); // nothing loaded before the first lookup
        struct Case
        {
            const char* pack;
            const char* name;
            const char* expected; // null: not found
        };
        const Case cases[] = {
            {"Brushes_02", "art\\brushes\\Brushes_05_Atlas.plist", "<plist/>"},
            {"Brushes_02", "Brushes_05_Atlas", "<plist/>"},
            {"Brushes_02", "README", "no extension here"},            // no dot after the last backslash
            {"Brushes_02", "version.1\\README", "no extension here"}, // whole stored name
            {"Brushes_02", "Brushes_05_Atlas.plist", nullptr},        // neither whole nor reduced
            {"Brushes_02", "brushes_05_atlas", nullptr},              // names are case-sensitive
            {"brushes_02", "Brushes_05_Atlas", nullptr},              // and so are pack names
            {"Canvas", "Brushes_05_Atlas", nullptr},                  // another pack's entry
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            juce::MemoryBlock block;
            loadContentPackData(c.pack, c.name, block);
            EXPECT_EQ(block.toString(), juce::String(c.expected != nullptr ? c.expected : ""));
        }
        EXPECT_EQ(contentPackVersion, version);
        EXPECT_EQ(getContentPackImageCount("Brushes_02"), 3);
        EXPECT_EQ(getContentPackImageCount("Nothing"), 0);
        EXPECT_EQ(getContentPackImageNames("Brushes_02", false),
                  juce::StringArray({"Brushes_05", "Brushes_05_Atlas", "README"}));
        EXPECT_EQ(getContentPackImageNames("Brushes_02", true),
                  juce::StringArray(
                      {"art\\brushes\\Brushes_05.png", "art\\brushes\\Brushes_05_Atlas.plist", "version.1\\README"}));
    }
}

TEST_F(ContentPackTest, VersionOneStoresEntriesScrambledAndReadsThemPlain)
{
    writeSamplePack(1);
    ASSERT_EQ(getContentPackImageCount("Brushes_02"), 3);
    const auto& brushes = textureCatalogue[1];
    ASSERT_EQ(brushes.packName, "Brushes_02");
    juce::MemoryBlock file;
    ASSERT_TRUE(packFile().loadFileAsData(file));
    const auto* stored = static_cast<const uint8_t*>(file.getData()) + brushes.imageLocations[1];
    const juce::String plain("<plist/>");
    ASSERT_EQ(brushes.imageSizes[1], plain.length());
    for (int i = 0; i < plain.length(); ++i)
        EXPECT_EQ(stored[i], uint8_t(plain[i]) ^ contentPackScrambleByte());

    std::unique_ptr<uint8_t[]> data;
    int32_t size = -1;
    ASSERT_TRUE(findContentPackEntry("Brushes_02", "Brushes_05_Atlas", data, size));
    EXPECT_EQ(juce::String::fromUTF8(reinterpret_cast<const char*>(data.get()), size), plain);

    uint8_t bytes[3] = {0x00, 0x5A, 0xFF};
    xorBytes(0x0F, bytes, 3);
    EXPECT_EQ(bytes[0], 0x0F);
    EXPECT_EQ(bytes[1], 0x55);
    EXPECT_EQ(bytes[2], 0xF0);
}

TEST_F(ContentPackTest, VersionZeroFileLayout)
{
    ContentPackWriter writer;
    writer.addEntry("P", "e", blockOf("AB"));
    ASSERT_TRUE(writer.writeTo(packFile(), 0, 0x77));
    juce::MemoryBlock file;
    ASSERT_TRUE(packFile().loadFileAsData(file));
    const auto* b = static_cast<const uint8_t*>(file.getData());
    // Index offset 10 (after the 8-byte field and the entry), entry bytes as stored.
    const uint8_t head[] = {10, 0, 0, 0, 0, 0, 0, 0, 'A', 'B'};
    ASSERT_GE(file.getSize(), sizeof(head) + 8);
    EXPECT_EQ(0, memcmp(b, head, sizeof(head)));
    const uint64_t indexLength = juce::ByteOrder::littleEndianInt64(b + 10);
    EXPECT_EQ(indexLength + 18, file.getSize());

    SxPropertySet index;
    juce::MemoryInputStream in(b + 18, size_t(indexLength), false);
    index.readFromStream(in);
    EXPECT_EQ(index.getAllProperties().getAllKeys(), juce::StringArray({"binaryFileVersion", "P"}));
    EXPECT_EQ(index.getValue("binaryFileVersion", {}), "0");
    auto xml = juce::parseXML(index.getValue("P", {}));
    ASSERT_NE(xml, nullptr);
    SxPropertySet pack;
    restoreFromPlistXml(pack, *xml);
    EXPECT_EQ(pack.getValue("Count", {}), "1");
    EXPECT_EQ(pack.getValue("Name0", {}), "e");
    EXPECT_EQ(pack.getValue("Location0", {}), "8");
    EXPECT_EQ(pack.getValue("Size0", {}), "2");
}

TEST_F(ContentPackTest, IndexWithOnlyTheVersionHasNoImages)
{
    ASSERT_TRUE(ContentPackWriter().writeTo(packFile(), 0, 0));
    EXPECT_EQ(getContentPackImageCount("Brushes_02"), 0);
    ASSERT_EQ(textureCatalogue.size(), 1u);
    EXPECT_EQ(textureCatalogue[0].packName, "binaryFileVersion");
    EXPECT_EQ(textureCatalogue[0].imageCount, 0);
    EXPECT_EQ(textureCatalogue[0].optionText, "0");
    EXPECT_FALSE(loadContentPackImage("Brushes_02", "Brushes_05").isValid());
}

TEST_F(ContentPackTest, DecodesImagesIntoColourAndGreyImages)
{
    writeSamplePack(1);
    SxRef<SxImageRgbaBytes> colour = loadContentPackColourImage("Brushes_02", "Brushes_05");
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->width, 4);
    EXPECT_EQ(colour->height, 3);
    EXPECT_EQ(colour->getPixel(2, 1), ColourWord::make(255, 120, 100, 200));
    EXPECT_EQ(colour->getPixel(3, 2), 0u);

    SxRef<SxImageAlphaByte> grey = loadContentPackAlphaImage("Canvas", "Canvas_Large_t");
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->getRow(1)[2], (120 + 100 + 200) / 3);

    // Bytes that are no image give no image; a missing entry neither.
    EXPECT_FALSE(loadContentPackColourImage("Brushes_02", "Brushes_05_Atlas"));
    EXPECT_FALSE(loadContentPackAlphaImage("Brushes_02", "Missing"));

    // The cached loaders decode once and keep the image.
    const SxRef<SxImageRgbaBytes>& first = loadCachedContentPackColourImage("Brushes_02", "Brushes_05");
    ASSERT_TRUE(first);
    EXPECT_EQ(&loadCachedContentPackColourImage("Brushes_02", "Brushes_05"), &first);
    const SxRef<SxImageAlphaByte>& firstGrey = loadCachedContentPackAlphaImage("Canvas", "Canvas_Large_t");
    ASSERT_TRUE(firstGrey);
    EXPECT_EQ(loadCachedContentPackAlphaImage("Canvas", "Canvas_Large_t").get(), firstGrey.get());
    EXPECT_FALSE(loadCachedContentPackColourImage("Brushes_02", "Missing"));
}

TEST_F(ContentPackTest, DataIsAppendedToTheBlock)
{
    writeSamplePack(0);
    juce::MemoryBlock block = blockOf(">");
    loadContentPackData("Brushes_02", "README", block);
    loadContentPackData("Brushes_02", "README", block);
    EXPECT_EQ(block.toString(), ">no extension hereno extension here");
}

TEST_F(ContentPackTest, OptionDataTokens)
{
    writeSamplePack(1);
    EXPECT_EQ(getContentPackOptionData("Canvas", "size"), "12");
    EXPECT_EQ(getContentPackOptionData("Canvas", "name"), "\"two words\"");
    EXPECT_EQ(getContentPackOptionData("Canvas", "last"), "");     // the key is the last token
    EXPECT_EQ(getContentPackOptionData("Canvas", "missing"), "");  // no such key
    EXPECT_EQ(getContentPackOptionData("Brushes_02", "size"), ""); // no option text for that pack
    // Option text is not a pack.
    EXPECT_EQ(getContentPackImageCount("Canvas_optionData"), 0);
}

TEST_F(ContentPackTest, MissingPackFailsEveryLookupAndIsReportedOnce)
{
    LogCapture log;
    juce::MemoryBlock block = blockOf("kept");
    loadContentPackData("Brushes_02", "Brushes_05", block);
    EXPECT_EQ(getContentPackImageCount("Brushes_02"), 0);
    EXPECT_TRUE(getContentPackImageNames("Artistic_Overlay", false).isEmpty());
    EXPECT_FALSE(loadContentPackColourImage("Canvas", "Canvas_Large_t"));
    EXPECT_EQ(getContentPackOptionData("Canvas", "size"), "");
    std::unique_ptr<uint8_t[]> data;
    int32_t size = 7;
    EXPECT_FALSE(findContentPackEntry("Brushes_02", "Brushes_05", data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(block.toString(), "kept");
    EXPECT_TRUE(textureCatalogue.empty());

    ASSERT_EQ(log.lines.size(), 1) << log.lines.joinIntoString("\n");
    EXPECT_TRUE(log.lines[0].contains(packFile().getFullPathName()));

    // Once the pack is there, the next lookup loads it.
    writeSamplePack(0);
    EXPECT_EQ(getContentPackImageCount("Brushes_02"), 3);
}

TEST_F(ContentPackTest, EntriesOutsideTheFileAreNotFound)
{
    // Hand-made index whose entries lie partly or wholly past the end, or at
    // negative offsets; one good entry between them.
    SxPropertySet list;
    const struct
    {
        const char* name;
        int location, size;
    } entries[] = {
        {"good", 8, 4}, {"pastEnd", 10, 1000}, {"farAway", 1 << 30, 4}, {"negative", -4, 4}, {"negativeSize", 8, -1}};
    list.setIntValue("Count", 5);
    for (int j = 0; j < 5; ++j)
    {
        list.setStringValue("Name" + juce::String(j), entries[j].name);
        list.setIntValue("Location" + juce::String(j), entries[j].location);
        list.setIntValue("Size" + juce::String(j), entries[j].size);
    }
    SxPropertySet index;
    index.setIntValue("binaryFileVersion", 0);
    index.setStringValue("P", createPlistXml(list)->toString(juce::XmlElement::TextFormat().singleLine()));
    const juce::MemoryBlock indexBytes = index.writeToMemory();
    {
        juce::FileOutputStream out(packFile());
        out.writeInt64(12);
        out.write("DATA", 4);
        out.writeInt64(int64_t(indexBytes.getSize()));
        out.write(indexBytes.getData(), indexBytes.getSize());
    }
    setContentPackFolder(folder);
    LogCapture log;
    for (const auto& e : entries)
    {
        SCOPED_TRACE(e.name);
        juce::MemoryBlock block;
        loadContentPackData("P", e.name, block);
        EXPECT_EQ(block.toString(), juce::String(juce::String(e.name) == "good" ? "DATA" : ""));
    }
    EXPECT_EQ(log.lines.size(), 4);
}

TEST_F(ContentPackTest, BrokenPackIsReportedAndLoadsNothing)
{
    writeSamplePack(0);
    juce::MemoryBlock whole;
    ASSERT_TRUE(packFile().loadFileAsData(whole));
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than the offset field", juce::MemoryBlock(whole.getData(), 5)});
    cases.push_back({"cut before the index", juce::MemoryBlock(whole.getData(), 40)});
    juce::MemoryBlock pointsPastEnd(whole);
    static_cast<uint8_t*>(pointsPastEnd.getData())[3] = 0x7F;
    cases.push_back({"index offset past the end", pointsPastEnd});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(packFile().replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        setContentPackFolder(folder);
        LogCapture log;
        EXPECT_EQ(getContentPackImageCount("Brushes_02"), 0);
        EXPECT_EQ(getContentPackImageCount("Canvas"), 0);
        EXPECT_EQ(log.lines.size(), 1);
    }
}

// Brushes and canvases are read on a start-up thread while the window looks
// up its own entries: lookups from several threads, some of them into a
// catalogue that another thread keeps forgetting, all find what one thread
// alone finds.
TEST_F(ContentPackTest, LookupsFromSeveralThreadsAtOnceAllSucceed)
{
    writeSamplePack(1);
    std::atomic<int> failures{0};
    std::atomic<bool> go{false};
    auto lookUp = [&]
    {
        while (!go.load())
            std::this_thread::yield();
        for (int round = 0; round < 40; ++round)
        {
            juce::MemoryBlock block;
            loadContentPackData("Brushes_02", "Brushes_05_Atlas", block);
            const auto image = loadContentPackColourImage("Canvas", "Canvas_Large_t");
            const bool ok = block.toString() == "<plist/>" && getContentPackImageCount("Brushes_02") == 3 &&
                            getContentPackImageNames("Brushes_02", false)[2] == "README" &&
                            getContentPackOptionData("Canvas", "name") == "\"two words\"" && image &&
                            image->width == 4 && image->getPixel(1, 1) == ColourWord::make(255, 60, 100, 200);
            if (!ok)
                ++failures;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back(lookUp);
    threads.emplace_back(
        [&]
        {
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < 200; ++round)
                resetTextureCatalogue();
        });
    go = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // The forgetting thread may have ended last and left the catalogue
    // empty: the next lookup reads it again, version and all.
    EXPECT_EQ(getContentPackImageCount("Brushes_02"), 3);
    EXPECT_EQ(contentPackVersion, 1);
}

TEST(ContentPackFile, IsNamedAfterTheDataFolderBesideTheExecutable)
{
    setContentPackFolder({});
    EXPECT_EQ(getContentPackFile(),
              juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("PennaroZovuviru.bin"));
    EXPECT_EQ(reduceContentPackEntryName("a\\b.c\\Artistic_01.jpg"), "Artistic_01");
    EXPECT_EQ(reduceContentPackEntryName("a.b\\name"), "name");
    EXPECT_EQ(reduceContentPackEntryName("plain"), "plain");
}

// Frame rectangles of a brush description, in order.
std::vector<juce::Rectangle<int>> shippedFrames(const juce::String& description)
{
    juce::MemoryBlock block;
    loadContentPackData("Brushes_02", description, block);
    std::vector<juce::Rectangle<int>> result;
    auto xml = juce::parseXML(block.toString());
    if (xml == nullptr)
        return result;
    SxPropertySet frames;
    restoreFromPlistXml(frames, *xml);
    for (int i = 1; i <= frames.getIntValue("count", 0); ++i)
    {
        const juce::String k(i);
        result.emplace_back(frames.getIntValue(k + "_x"), frames.getIntValue(k + "_y"),
                            frames.getIntValue(k + "_width"), frames.getIntValue(k + "_height"));
    }
    return result;
}

// The pack the build makes: each test skips itself where there is none.
class ShippedContentPack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setContentPackFolder({});
        if (!getContentPackFile().existsAsFile())
            GTEST_SKIP() << "no pack beside the test program; the build makes it";
    }

    // A brush sheet of the pack and the frames of its description; a sheet
    // or a description missing fails the test.
    void openSheet(const juce::String& name)
    {
        sheet = loadContentPackColourImage("Brushes_02", name);
        ASSERT_TRUE(sheet) << name;
        frames = shippedFrames(name + "_Atlas");
        ASSERT_FALSE(frames.empty()) << name;
    }

    SxRef<SxImageRgbaBytes> sheet;
    std::vector<juce::Rectangle<int>> frames;
};

// The pack the build makes holds every entry the effects and drivers ask for.
TEST_F(ShippedContentPack, HoldsEveryNamedEntry)
{
    EXPECT_EQ(contentPackVersion, 0);
    for (const char* name : {"Brushes_05", "Brushes_06", "Brushes_Design", "Brushes_Depth"})
    {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(openSheet(name));
        // Enough strokes that no shape repeats visibly; the colour sheets hold
        // fewer, larger frames than the depth sheet, since every render
        // uploads and samples the whole sheet.
        EXPECT_GE(frames.size(), 10u);
        for (const juce::Rectangle<int>& f : frames)
        {
            const juce::String k = f.toString();
            const int x = f.getX(), y = f.getY(), w = f.getWidth(), h = f.getHeight();
            ASSERT_TRUE(x >= 1 && y >= 1 && x + w < sheet->width && y + h < sheet->height) << k;
            EXPECT_GT(h, w) << "long axis vertical, frame " << k;
            // Bilinear sampling at a frame's edge reads one texel further:
            // the ring around each frame and the frame's own border must be
            // clear, or strokes show hard cut edges and bits of neighbours.
            int edgeAlpha = 0, inside = 0;
            for (int yy = y - 1; yy <= y + h; ++yy)
                for (int xx = x - 1; xx <= x + w; ++xx)
                {
                    const int a = ColourWord::alpha(sheet->getPixel(xx, yy));
                    const bool border = yy <= y || yy >= y + h - 1 || xx <= x || xx >= x + w - 1;
                    if (border)
                        edgeAlpha = std::max(edgeAlpha, a);
                    else
                        inside += a > 128 ? 1 : 0;
                }
            EXPECT_EQ(edgeAlpha, 0) << "frame " << k;
            EXPECT_GT(inside, w * h / 7) << name << " frame " << k << " is mostly empty: " << inside * 100 / (w * h)
                                         << "%";
        }
    }
    EXPECT_EQ(contentPackVersion, 1);
    for (const char* name : {"Canvas_Large_t", "Canvas_Medium_t"})
    {
        SxRef<SxImageAlphaByte> canvas = loadContentPackAlphaImage("Canvas", name);
        ASSERT_TRUE(canvas) << name;
        EXPECT_EQ(canvas->width, canvas->height);
        // The canvas tiles: stepping across the wrap-around seam changes the
        // texture no more than stepping between neighbours inside it.
        const int n = canvas->width;
        auto at = [&](int xx, int yy) { return int(canvas->getRow(yy)[xx]); };
        double seam = 0.0, interior = 0.0;
        for (int i = 0; i < n; ++i)
        {
            seam += std::abs(at(n - 1, i) - at(0, i)) + std::abs(at(i, n - 1) - at(i, 0));
            interior += std::abs(at(n / 2 - 1, i) - at(n / 2, i)) + std::abs(at(i, n / 2 - 1) - at(i, n / 2));
        }
        EXPECT_LT(seam, interior * 1.3 + n) << name;
    }
    const juce::StringArray finishes = getContentPackImageNames("Artistic_Overlay", false);
    EXPECT_EQ(finishes, getContentPackImageNames("Thumbnail_Artistic_Overlay", false));
    ASSERT_EQ(finishes.size(), 70);
    for (int n = 1; n <= 70; ++n)
        EXPECT_EQ(finishes[n - 1], "Artistic_" + juce::String(n).paddedLeft('0', 2));
    EXPECT_TRUE(loadContentPackImage("Artistic_Overlay", "Artistic_45").isValid());
    EXPECT_TRUE(loadContentPackImage("Thumbnail_Artistic_Overlay", "Artistic_70").isValid());
    for (const auto& [pack, name] :
         {std::pair{"General_Duderovuvud_Content", "GenNoise_t"}, std::pair{"General_Duderovuvud_Content", "GrainF_t"},
          std::pair{"Generic_Shared_Content", "Newsprint_t"}, std::pair{"Oil_Effect_General", "Canvas"}})
        EXPECT_TRUE(loadContentPackImage(pack, name).isValid()) << pack << " " << name;
}

// The colour strokes are laid over white canvas where they overlap only a
// little: across the middle of a stroke's length the paint must cover. Dry
// breaks, split ends and see-through streaks belong to the tips; a hole in
// the body shows as a white fleck in the dark parts of a painting.
TEST_F(ShippedContentPack, ColourStrokeBodiesCoverSolidly)
{
    for (const char* name : {"Brushes_05", "Brushes_06", "Brushes_Design"})
    {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(openSheet(name));
        long body = 0, holes = 0, thin = 0;
        for (const juce::Rectangle<int>& f : frames)
        {
            const juce::String k = f.toString();
            const int x = f.getX(), y = f.getY(), w = f.getWidth(), h = f.getHeight();
            ASSERT_TRUE(x >= 0 && y >= 0 && x + w <= sheet->width && y + h <= sheet->height) << k;
            long frameBody = 0, frameHoles = 0;
            // The middle third of the length, whichever end the stroke lands at.
            for (int yy = y + h / 3; yy < y + 2 * h / 3; ++yy)
            {
                int left = -1, right = -1;
                for (int xx = x; xx < x + w; ++xx)
                    if (ColourWord::alpha(sheet->getPixel(xx, yy)) > 128)
                    {
                        left = left < 0 ? xx : left;
                        right = xx;
                    }
                for (int xx = left; left >= 0 && xx <= right; ++xx)
                {
                    const int a = ColourWord::alpha(sheet->getPixel(xx, yy));
                    ++frameBody;
                    frameHoles += a < 128 ? 1 : 0;
                    thin += a < 192 ? 1 : 0;
                }
            }
            EXPECT_LT(frameHoles * 50, frameBody + 50) << "holes in the body of frame " << k;
            body += frameBody;
            holes += frameHoles;
        }
        ASSERT_GT(body, 0);
        EXPECT_LT(holes * 200, body) << holes << " of " << body << " body pixels are holes";
        EXPECT_LT(thin * 10, body) << thin << " of " << body << " body pixels are thin paint";
    }
}

// The landscape effect lays its palette strokes from the sheet of brush style 1
// read through the frame description of style 0: the two must frame the same
// places, or the palette strokes become cut-off pieces of strokes with hard
// edges, laid as blotches.
TEST_F(ShippedContentPack, PaletteStrokesFindWholeStrokesInTheirSheet)
{
    const std::vector<juce::Rectangle<int>> style0 = shippedFrames("Brushes_05_Atlas");
    ASSERT_FALSE(style0.empty());
    EXPECT_EQ(style0, shippedFrames("Brushes_06_Atlas"));
}

// The stroke relief is drawn as grey (height) through its coverage, and the
// painting is lit by the slopes of the result. An outline where coverage or
// height jumps becomes an embossed ridge around every dab: the relief must
// rise and fall gently everywhere, including at the outline.
TEST_F(ShippedContentPack, DepthReliefHasNoOutline)
{
    ASSERT_NO_FATAL_FAILURE(openSheet("Brushes_Depth"));
    auto drawn = [&](int x, int y)
    {
        const uint32_t p = sheet->getPixel(x, y);
        return ColourWord::red(p) * ColourWord::alpha(p) / 255;
    };
    for (const juce::Rectangle<int>& f : frames)
    {
        int steepest = 0, peak = 0;
        for (int y = f.getY(); y < f.getBottom() - 1; ++y)
            for (int x = f.getX(); x < f.getRight() - 1; ++x)
            {
                const int h = drawn(x, y);
                peak = std::max(peak, h);
                steepest = std::max({steepest, std::abs(drawn(x + 1, y) - h), std::abs(drawn(x, y + 1) - h)});
            }
        EXPECT_GT(peak, 30) << "frame at " << f.toString() << " carries no relief";
        EXPECT_LE(steepest * 4, peak) << "frame at " << f.toString() << " steps by " << steepest << " of " << peak;
    }
}

// A depth dab is drawn at 0.4 of its coverage a, as grey g x a, so where it
// lands the height map moves by 0.4 a (g a - h) towards g a. On ground that
// earlier dabs raised to the dab's own height, its soft outline must not
// pull the map down: were g the height itself, g a would sink towards the
// rim and every dab would leave a groove round it, which the lighting shows
// as crumpled paint.
TEST_F(ShippedContentPack, DepthDabsLeaveNoGrooveRoundTheirOutline)
{
    ASSERT_NO_FATAL_FAILURE(openSheet("Brushes_Depth"));
    for (const juce::Rectangle<int>& f : frames)
    {
        double bodySum = 0.0;
        long bodyCount = 0;
        for (int y = f.getY(); y < f.getBottom(); ++y)
            for (int x = f.getX(); x < f.getRight(); ++x)
            {
                const uint32_t p = sheet->getPixel(x, y);
                if (ColourWord::alpha(p) > 230)
                {
                    bodySum += ColourWord::red(p) / 255.0 * ColourWord::alpha(p) / 255.0;
                    ++bodyCount;
                }
            }
        ASSERT_GT(bodyCount, 0) << "frame at " << f.toString() << " has no body";
        const double ground = bodySum / double(bodyCount);
        double dipSum = 0.0;
        long rimCount = 0;
        for (int y = f.getY(); y < f.getBottom(); ++y)
            for (int x = f.getX(); x < f.getRight(); ++x)
            {
                const uint32_t p = sheet->getPixel(x, y);
                const double a = ColourWord::alpha(p) / 255.0;
                if (a <= 0.05 || a >= 0.9)
                    continue;
                const double drawn = ColourWord::red(p) / 255.0 * a;
                dipSum += std::max(0.0, -0.4 * a * (drawn - ground));
                ++rimCount;
            }
        ASSERT_GT(rimCount, 0);
        EXPECT_LT(dipSum / double(rimCount), 0.04 * ground)
            << "frame at " << f.toString() << ": the rim pulls the height down by " << dipSum / double(rimCount)
            << " on ground " << ground;
    }
}
} // namespace
