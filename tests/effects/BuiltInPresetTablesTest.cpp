#include "assets/BuiltInPresetTables.h"
#include "effects/layers/HeadlessLayerHost.h"
#include "effects/layers/LayerManager.h"
#include "effects/layers/StaticImageLayer.h"
#include "effects/painting/BuiltInPresets.h"
#include "effects/painting/GardenZovuviruEffect.h"
#include "effects/painting/ZovuviruEffect.h"
#include "imaging/EmbeddedResources.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxPropertySet.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/resource.h>

// The built-in presets as the program carries them: the compiled-in tables of
// thumbnails and settings files, the presets painted from them, and their
// installation into the user's preset folders.

namespace
{
struct EffectCase
{
    const char* title;
    BuiltInPresetEffect which;
    std::function<std::unique_ptr<ZovuviruEffect>()> make;
    juce::StringArray presetNames;
    std::vector<juce::String> presetTexts;
};

std::vector<EffectCase> effectCases()
{
    installBuiltInPresetTables();
    EffectCase portrait{
        "portrait", BuiltInPresetEffect::zovuviru, [] { return std::make_unique<ZovuviruEffect>(); }, {}, {}};
    for (const BuiltInPortraitPreset& p : builtInPortraitPresets())
    {
        portrait.presetNames.add(p.name);
        portrait.presetTexts.push_back(makePresetFileText(p));
    }
    EffectCase landscape{"landscape",
                         BuiltInPresetEffect::gardenZovuviru,
                         [] { return std::make_unique<GardenZovuviruEffect>(); },
                         {},
                         {}};
    for (const BuiltInLandscapePreset& p : builtInLandscapePresets())
    {
        landscape.presetNames.add(p.base.name);
        landscape.presetTexts.push_back(makePresetFileText(p));
    }
    return {portrait, landscape};
}

juce::String entryText(const EmbeddedResourceTable& table, int i)
{
    return juce::String::fromUTF8(reinterpret_cast<const char*>(table.data[i]), table.sizes[i]);
}

SxPropertySet parsePreset(const juce::String& text)
{
    SxPropertySet set;
    const auto root = parsePlistText(text);
    EXPECT_NE(root, nullptr);
    if (root)
        restoreFromPlistXml(set, *root);
    return set;
}
// Mean absolute difference of two images of the same size, per channel.
double meanDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    double sum = 0.0;
    const size_t count = size_t(a.width) * size_t(a.height) * 4;
    for (size_t i = 0; i < count; ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(count);
}

// The picture at a glance: the mean colour of each of 10 x 10 blocks, so that
// the fine texture of strokes and canvas (which shifts between two renders of
// the same settings) does not count, and colour, tone and edge do.
std::vector<double> blockMeans(const SxImageRgbaBytes& image)
{
    constexpr int blocks = 10;
    std::vector<double> means(blocks * blocks * 3, 0.0);
    for (int y = 0; y < image.height; ++y)
    {
        const uint8_t* row = image.getRow(y);
        const int by = y * blocks / image.height;
        for (int x = 0; x < image.width; ++x)
        {
            const int bx = x * blocks / image.width;
            for (int c = 0; c < 3; ++c)
                means[size_t((by * blocks + bx) * 3 + c)] += row[x * 4 + 1 + c];
        }
    }
    const double perBlock = double(image.width) * double(image.height) / double(blocks * blocks);
    for (double& m : means)
        m /= perBlock;
    return means;
}

double meanDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / double(a.size());
}
} // namespace

TEST(BuiltInPresetTables, EachPresetIsItsThumbnailThenItsSettingsFileInNameOrder)
{
    for (const EffectCase& effect : effectCases())
    {
        SCOPED_TRACE(effect.title);
        const EmbeddedResourceTable& table = getBuiltInPresetTable(effect.which);
        ASSERT_EQ(table.count, 40);
        ASSERT_EQ(effect.presetNames.size(), 20);
        for (int p = 0; p < 20; ++p)
        {
            const juce::String name = effect.presetNames[p];
            SCOPED_TRACE(name);
            EXPECT_EQ(juce::String(table.names[2 * p]), name + ".jpg");
            EXPECT_EQ(juce::String(table.names[2 * p + 1]), name + ".pre");
            // The settings file is the text the effects' preset list makes.
            EXPECT_EQ(entryText(table, 2 * p + 1), effect.presetTexts[size_t(p)]);

            SxRef<SxImageRgbaBytes> thumbnail =
                loadBuiltInPresetImage(table, (name + ".jpg").toLowerCase().toRawUTF8());
            ASSERT_TRUE(thumbnail);
            EXPECT_EQ(thumbnail->width, 200);
            EXPECT_EQ(thumbnail->height, 200);
        }
    }
}

// Two presets of one effect with different settings whose thumbnails look
// alike are one preset under two names. Two renders of the same settings
// differ by less than 1 here. The landscape effect carries two pairs of
// presets that hold the same settings under two names ("Midnight Blue" and
// "Midnight Magic", "Morning Glory" and "Warm Berry Pie"): each pair's
// thumbnails must instead look the same.
TEST(BuiltInPresetTables, ThumbnailsOfAnEffectLookDifferentFromOneAnother)
{
    for (const EffectCase& effect : effectCases())
    {
        const EmbeddedResourceTable& table = getBuiltInPresetTable(effect.which);
        std::vector<std::vector<double>> pictures;
        for (int i = 0; i < table.count; i += 2)
        {
            SxRef<SxImageRgbaBytes> thumbnail = loadBuiltInPresetImage(table, table.names[i]);
            ASSERT_TRUE(thumbnail) << table.names[i];
            pictures.push_back(blockMeans(*thumbnail));
        }
        for (size_t a = 0; a < pictures.size(); ++a)
            for (size_t b = a + 1; b < pictures.size(); ++b)
            {
                const double difference = meanDifference(pictures[a], pictures[b]);
                if (effect.presetTexts[a] == effect.presetTexts[b])
                    EXPECT_LT(difference, 1.0) << table.names[2 * a] << " and " << table.names[2 * b];
                else
                    EXPECT_GT(difference, 2.0) << table.names[2 * a] << " and " << table.names[2 * b];
            }
    }
}

namespace
{
// Loads every preset of one effect from its table and paints a small photo with it.
void paintEveryPreset(const EffectCase& effect)
{
    juce::String reason;
    SxRef<SxImageRgbaBytes> photo =
        loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg"), &reason);
    ASSERT_TRUE(photo) << reason;
    shrinkToFitBox(*photo, PixelBox(0.0f, 0.0f, 96.0f, 96.0f));

    const EmbeddedResourceTable& table = getBuiltInPresetTable(effect.which);
    for (int i = 1; i < table.count; i += 2)
    {
        SCOPED_TRACE(table.names[i]);
        SxPropertySet preset = parsePreset(entryText(table, i));
        ASSERT_GE(preset.getAllProperties().size(), 23);

        HeadlessLayerHost host;
        host.workingImage = photo.get();
        std::unique_ptr<ZovuviruEffect> layer = effect.make();
        ZovuviruEffect* painter = layer.get();
        layer->callback = &host;
        layer->sourceImageChanged(photo.get(), false);
        layer->loadSettings(preset, {});
        EXPECT_FLOAT_EQ(painter->settings.mBrushSize, preset.getFloatValue("mBrushSize", -1.0f));
        EXPECT_EQ(painter->settings.overlayTextureFileName, preset.getStringValue("overlayTextureFileName"));

        LayerManager manager;
        manager.callback = &host;
        auto base = std::make_unique<StaticImageLayer>();
        base->sourceImage = photo.get();
        manager.appendLayer(std::move(base));
        manager.appendLayer(std::move(layer));
        SxRef<SxImageRgbaBytes> painting = manager.renderLayers(nullptr, false, false);
        ASSERT_TRUE(painting);
        EXPECT_TRUE(painter->renderProblems.isEmpty()) << painter->renderProblems.joinIntoString("; ");
        EXPECT_EQ(painting->width, photo->width);
        EXPECT_EQ(painting->height, photo->height);
        // Painted, not passed through, and not a blank canvas.
        EXPECT_GT(meanDifference(*painting, *photo), 1.0);
        SxImageRgbaBytes white(photo->width, photo->height);
        fill(white, ColourWord::make(255, 255, 255, 255));
        EXPECT_GT(meanDifference(*painting, white), 20.0);
    }
}
} // namespace

// One test per effect, so that the two run side by side.
TEST(BuiltInPresetTables, EveryPortraitPresetLoadsAndPaintsASmallPhoto)
{
    paintEveryPreset(effectCases()[0]);
}

TEST(BuiltInPresetTables, EveryLandscapePresetLoadsAndPaintsASmallPhoto)
{
    paintEveryPreset(effectCases()[1]);
}

TEST(BuiltInPresetTables, InstallingWritesEveryFileButKeepsTheUsersOwn)
{
    for (const EffectCase& effect : effectCases())
    {
        SCOPED_TRACE(effect.title);
        std::unique_ptr<ZovuviruEffect> layer = effect.make();
        const juce::File folder = layer->getPresetFolder();
        folder.deleteRecursively();

        // The user saved a preset under a built-in name and changed a thumbnail.
        const juce::String first = effect.presetNames[0];
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(folder.getChildFile(first + ".pre").replaceWithText("the user's preset"));
        ASSERT_TRUE(folder.getChildFile(effect.presetNames[5] + ".jpg").replaceWithText("the user's picture"));

        layer->installBuiltInPresets();
        layer->installBuiltInPresets(); // again, as every start of the program does

        EXPECT_EQ(folder.getChildFile(first + ".pre").loadFileAsString(), "the user's preset");
        EXPECT_EQ(folder.getChildFile(effect.presetNames[5] + ".jpg").loadFileAsString(), "the user's picture");
        const EmbeddedResourceTable& table = getBuiltInPresetTable(effect.which);
        for (int i = 0; i < table.count; ++i)
        {
            const juce::String name(table.names[i]);
            if (name == first + ".pre" || name == effect.presetNames[5] + ".jpg")
                continue;
            juce::MemoryBlock written;
            ASSERT_TRUE(folder.getChildFile(name).loadFileAsData(written)) << name;
            EXPECT_EQ(written, juce::MemoryBlock(table.data[i], size_t(table.sizes[i]))) << name;
        }
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 40);
        folder.deleteRecursively();
    }
}

// What an install cut short leaves on disk, at each point it can be stopped:
// the mark set and nothing more, or some files in place with the next one
// half written beside them (a kill or a power cut, which no handler sees).
// The next start sees the install is due, finishes it, keeps what the user
// has and removes the half-written file; a finished install is not due again,
// so a built-in preset the user deletes afterwards stays deleted.
TEST(BuiltInPresetTables, AnInstallCutShortIsFinishedByTheNextStart)
{
    struct Case
    {
        const char* state;
        bool mark;         // the install mark stands
        int filesInPlace;  // table entries already installed; -1: no preset folder
        const char* left;  // a leftover beside them, "%s" the name of the next entry
        bool usersOwnFile; // the user had put presets of their own there
    };
    const Case cases[] = {
        {"the mark alone", true, -1, nullptr, false},
        {"the mark and an empty folder", true, 0, nullptr, false},
        {"cut between two files", true, 17, nullptr, true},
        {"cut while a file was written", true, 17, ".%s.00c0ffee12345678.part", true},
        {"cut while the last file was written", true, 39, ".%s.fedcba9876543210.part", false},
    };
    for (const EffectCase& effect : effectCases())
        for (const Case& c : cases)
        {
            SCOPED_TRACE(juce::String(effect.title) + ", " + c.state);
            std::unique_ptr<ZovuviruEffect> layer = effect.make();
            const juce::File folder = layer->getPresetFolder();
            const juce::File mark = layer->getPresetInstallMark();
            folder.deleteRecursively();
            mark.deleteFile();
            ASSERT_TRUE(layer->builtInPresetsDue()) << "a first start";

            const EmbeddedResourceTable& table = getBuiltInPresetTable(effect.which);
            ASSERT_EQ(table.count, 40);
            ASSERT_TRUE(folder.getParentDirectory().createDirectory());
            if (c.mark)
            {
                ASSERT_TRUE(mark.create());
            }
            if (c.filesInPlace >= 0)
            {
                ASSERT_TRUE(folder.createDirectory());
            }
            for (int i = 0; i < c.filesInPlace; ++i)
                ASSERT_TRUE(folder.getChildFile(table.names[i]).replaceWithData(table.data[i], size_t(table.sizes[i])));
            juce::File leftover;
            if (c.left != nullptr)
            {
                leftover = folder.getChildFile(juce::String(c.left).replace("%s", table.names[c.filesInPlace]));
                ASSERT_TRUE(leftover.replaceWithText("half"));
            }
            const juce::File own = folder.getChildFile("Mine.pre");
            const juce::File changed = folder.getChildFile(table.names[1]);
            if (c.usersOwnFile)
            {
                ASSERT_TRUE(own.replaceWithText("the user's preset"));
                ASSERT_TRUE(changed.replaceWithText("the user's change"));
            }

            ASSERT_TRUE(layer->builtInPresetsDue());
            layer->installBuiltInPresets();

            for (int i = 0; i < table.count; ++i)
            {
                const juce::File file = folder.getChildFile(table.names[i]);
                if (c.usersOwnFile && file == changed)
                    continue;
                juce::MemoryBlock written;
                ASSERT_TRUE(file.loadFileAsData(written)) << table.names[i];
                EXPECT_EQ(written, juce::MemoryBlock(table.data[i], size_t(table.sizes[i]))) << table.names[i];
            }
            if (c.usersOwnFile)
            {
                EXPECT_EQ(own.loadFileAsString(), "the user's preset");
                EXPECT_EQ(changed.loadFileAsString(), "the user's change");
            }
            if (leftover != juce::File())
            {
                EXPECT_FALSE(leftover.exists()) << "the leftover " << leftover.getFileName();
            }
            const int expectedFiles = table.count + (c.usersOwnFile ? 1 : 0);
            EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), expectedFiles) << "hidden ones counted";
            EXPECT_FALSE(mark.exists());
            EXPECT_FALSE(layer->builtInPresetsDue());

            // Deleted by the user after the install: no start brings it back.
            ASSERT_TRUE(folder.getChildFile(table.names[2]).deleteFile());
            ASSERT_TRUE(folder.getChildFile(table.names[3]).deleteFile());
            EXPECT_FALSE(layer->builtInPresetsDue());
            folder.deleteRecursively();
        }
}

// Files beside the built-in presets that no install of this program is
// writing: presets the painter saved under names that end like a temporary
// file ("Portrait Warm_temp2": the naming box takes letters, digits, "_",
// "-" and spaces), or the hidden file a cut-short save of a preset under a
// built-in name leaves. None of them makes an install due, so the built-in
// presets the painter deleted stay deleted; and an install, when one runs
// (after the mark of one cut short, or asked for), keeps every preset the
// painter named. Only the hidden file goes, and only when the mark says an
// install was cut short: it cannot be told from that install's own.
TEST(BuiltInPresetTables, FilesThePainterNamedNeitherMakeAnInstallDueNorGoWithOne)
{
    struct Case
    {
        const char* file; // "%s" a built-in preset's name
        bool goesWhenCutShort;
    };
    const Case cases[] = {
        {"%s_temp2.pre", false},
        {"%s_temp1.jpg", false},
        {"%s_tempCafe.pre", false},
        {"%s_temp1a2b3c4d.pre", false},
        {"%s_tempFFFFFFFF.jpg", false},
        {"%s_temp0123456789abcdef.pre", false},
        {"%s_temp.pre", false},
        {"%s_temp2", false},
        {".%s.pre.0123456789abcdef.part", true},
    };
    for (const EffectCase& effect : effectCases())
        for (const bool cutShort : {false, true})
        {
            SCOPED_TRACE(juce::String(effect.title) + (cutShort ? ", an install cut short" : ", a finished install"));
            std::unique_ptr<ZovuviruEffect> layer = effect.make();
            const juce::File folder = layer->getPresetFolder();
            const juce::File mark = layer->getPresetInstallMark();
            folder.deleteRecursively();
            mark.deleteFile();
            layer->installBuiltInPresets();
            ASSERT_FALSE(mark.exists());

            // The painter deleted two built-in presets and saved their own,
            // each beside a built-in one of the name it starts with.
            const juce::StringArray deleted = {effect.presetNames[3] + ".pre", effect.presetNames[3] + ".jpg",
                                               effect.presetNames[4] + ".pre"};
            for (const juce::String& name : deleted)
                ASSERT_TRUE(folder.getChildFile(name).deleteFile()) << name;
            juce::Array<juce::File> painters;
            int k = 0;
            for (const Case& c : cases)
            {
                const juce::File file =
                    folder.getChildFile(juce::String(c.file).replace("%s", effect.presetNames[k++ % 5]));
                ASSERT_TRUE(file.replaceWithText("the painter's " + file.getFileName())) << file.getFileName();
                painters.add(file);
            }
            if (cutShort)
            {
                ASSERT_TRUE(mark.create());
            }

            EXPECT_EQ(layer->builtInPresetsDue(), cutShort);
            layer->installBuiltInPresets();
            EXPECT_FALSE(mark.exists());
            EXPECT_FALSE(layer->builtInPresetsDue());
            for (int i = 0; i < painters.size(); ++i)
            {
                const juce::File& file = painters.getReference(i);
                if (cutShort && cases[i].goesWhenCutShort)
                    EXPECT_FALSE(file.exists()) << file.getFileName();
                else
                    EXPECT_EQ(file.loadFileAsString(), "the painter's " + file.getFileName());
            }
            // The install brought back what it is for, and took nothing else.
            const int gone = cutShort ? 1 : 0;
            EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 40 + int(std::size(cases)) - gone);

            // Found again by a later start, the painter's files change nothing.
            for (const juce::String& name : deleted)
                ASSERT_TRUE(folder.getChildFile(name).deleteFile()) << name;
            EXPECT_FALSE(layer->builtInPresetsDue());
            folder.deleteRecursively();
        }
}

// A built-in file that cannot be written (here past the size a process may
// write, as on a full disk) leaves the mark standing and no half file, so
// that a later start tries again.
TEST(BuiltInPresetTables, AnInstallThatCannotWriteItsFilesStaysDue)
{
    for (const EffectCase& effect : effectCases())
    {
        SCOPED_TRACE(effect.title);
        std::unique_ptr<ZovuviruEffect> layer = effect.make();
        const juce::File folder = layer->getPresetFolder();
        const juce::File mark = layer->getPresetInstallMark();
        folder.deleteRecursively();
        mark.deleteFile();
        const EmbeddedResourceTable& table = getBuiltInPresetTable(effect.which);

        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        small.rlim_cur = 64;
        auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        layer->installBuiltInPresets();
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_TRUE(mark.exists());
        EXPECT_TRUE(layer->builtInPresetsDue());
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 0) << "a half file or a leftover";

        layer->installBuiltInPresets();
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), table.count);
        EXPECT_FALSE(mark.exists());
        folder.deleteRecursively();
    }
}
