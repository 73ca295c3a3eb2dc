// Makes the built-in presets of the two painting effects: the settings files
// (".pre", from effects/painting/BuiltInPresets) and a thumbnail for each
// (".jpg", 200 x 200), painted by the effect itself from a crop of a sample
// photo at the whole photo's scale, so that stroke sizes show. Both
// are written as byte arrays into a C++ source with the two preset tables and
// their installer, and every file beside it for looking at, together with a
// contact sheet that shows each preset on a portrait and on a landscape.
//
//   zov_make_builtin_presets <samples folder> <output.cpp> <file folder> <contact sheet.png>
//
// The photos are cropped and scaled the same way every time and every render
// reseeds its stroke generator, so a preset's look changes only with the code,
// the photos and the pack. The bytes are not quite repeatable from run to
// run: two renders of the same settings still differ in their fine stroke
// texture, even with the detail mask's dither seeded below; the cause lies in
// the render and is not yet found. It moves texture only
// (not colour, tone or layout). A preset that does not paint completely
// (missing brushes, canvas or finish) fails the build: a thumbnail
// of a broken render must not ship.

#include "effects/layers/HeadlessLayerHost.h"
#include "effects/layers/LayerManager.h"
#include "effects/layers/StaticImageLayer.h"
#include "effects/painting/BuiltInPresets.h"
#include "effects/painting/GardenZovuviruEffect.h"
#include "effects/painting/ZovuviruEffect.h"
#include "imaging/SafeJpegImageFormat.h"
#include "imaging/SafePngImageFormat.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxRandom.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Each thumbnail is a square crop of its photo, painted at this size and
// scaled down to the thumbnail size.
constexpr int kWorkingSize = 360;
constexpr int kThumbnailSize = 200;

// A crop painted as the program paints the whole photo: strokes, edge and
// detail take the size they have on the full picture (the preview scale of a
// photo follows its long side), so the crop shows them enlarged. Painted whole
// and shrunk to a thumbnail, every preset's strokes would be a few pixels
// long and look alike.
struct ThumbnailPhoto
{
    SxRef<SxImageRgbaBytes> image;
    float previewScale = 1.0f;
};

// The square of side `part` x the photo's long side, centred on the given
// fractions of its width and height (moved inside the photo where needed),
// scaled to the working size.
ThumbnailPhoto squareCrop(const juce::File& file, float centreAcross, float centreDown, float part)
{
    juce::String reason;
    SxRef<SxImageRgbaBytes> photo = loadSxImageFromFile(file, &reason);
    if (!photo)
    {
        std::fprintf(stderr, "cannot read %s: %s\n", file.getFullPathName().toRawUTF8(), reason.toRawUTF8());
        return {};
    }
    const juce::Image picture = toJuceImage(*photo);
    const int longSide = juce::jmax(picture.getWidth(), picture.getHeight());
    const int side = juce::jmin(int(float(longSide) * part), picture.getWidth(), picture.getHeight());
    const int left = juce::jlimit(0, picture.getWidth() - side,
                                  int(float(picture.getWidth()) * centreAcross) - side / 2);
    const int top = juce::jlimit(0, picture.getHeight() - side,
                                 int(float(picture.getHeight()) * centreDown) - side / 2);
    juce::Image square(juce::Image::ARGB, kWorkingSize, kWorkingSize, true);
    {
        juce::Graphics g(square);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(picture, 0, 0, kWorkingSize, kWorkingSize, left, top, side, side);
    }
    ThumbnailPhoto result;
    result.image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(square));
    // The whole photo's scale (long side / 1024), in working pixels of the crop.
    result.previewScale = float(longSide) / 1024.0f * float(kWorkingSize) / float(side);
    return result;
}

SxPropertySet parsePreset(const juce::String& text)
{
    SxPropertySet set;
    if (const auto root = parsePlistText(text))
        restoreFromPlistXml(set, *root);
    return set;
}

// Paints the photo with one preset through the layer stack, as the program
// does for a photo just opened. The effect is made afresh and told of the
// photo for every preset, so that nothing cached by an earlier preset (the
// stroke relief, the stroke directions) shapes the next one's thumbnail.
juce::Image paintWithPreset(std::unique_ptr<ZovuviruEffect> effect, const ThumbnailPhoto& thumbnailPhoto,
                            const juce::String& presetText, juce::String& problems)
{
    SxImageRgbaBytes& photo = *thumbnailPhoto.image;
    HeadlessLayerHost host;
    host.workingImage = &photo;
    host.previewScaleOverride = thumbnailPhoto.previewScale;
    effect->callback = &host;
    effect->sourceImageChanged(&photo, false);
    effect->loadSettings(parsePreset(presetText), {});
    ZovuviruEffect* painter = effect.get();
    // The detail mask's dither draws from the system generator: seeded here,
    // so that its draws at least start from the same state every time.
    seedSystemRandom(20261214);

    LayerManager manager;
    manager.callback = &host;
    auto base = std::make_unique<StaticImageLayer>();
    base->sourceImage = &photo;
    manager.appendLayer(std::move(base));
    manager.appendLayer(std::move(effect));
    SxRef<SxImageRgbaBytes> painting = manager.renderLayers(nullptr, false, false);
    problems = painter->renderProblems.joinIntoString("; ");
    if (!painting)
    {
        problems << " (nothing rendered)";
        return {};
    }
    SxRef<SxImageRgbaBytes> flat = painting->clone();
    flattenOntoColour(*flat, ColourWord::make(255, 255, 255, 255));
    return toJuceImage(*flat).convertedToFormat(juce::Image::RGB);
}

juce::Image scaledTo(const juce::Image& image, int size)
{
    return image.rescaled(size, size, juce::Graphics::highResamplingQuality);
}

// JFIF density: units 1 (dots per inch), 72 x 72. The framework's writer
// leaves the density unspecified.
void setJfifDensity(juce::MemoryBlock& jpeg)
{
    auto* bytes = static_cast<unsigned char*>(jpeg.getData());
    if (jpeg.getSize() < 20 || bytes[2] != 0xFF || bytes[3] != 0xE0 || std::memcmp(bytes + 6, "JFIF", 5) != 0)
        return;
    bytes[13] = 1;
    bytes[14] = 0;
    bytes[15] = 72;
    bytes[16] = 0;
    bytes[17] = 72;
}

juce::MemoryBlock encodeJpeg(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    SafeJpegImageFormat jpeg;
    jpeg.setQuality(0.88f);
    jpeg.writeImageToStream(image, out);
    juce::MemoryBlock bytes = out.getMemoryBlock();
    setJfifDensity(bytes);
    return bytes;
}

struct PresetPictures
{
    juce::String name;
    juce::String text;      // the ".pre" file
    juce::Image thumbnail;  // on the effect's own kind of photo
    juce::Image otherPhoto; // the same preset on the other kind
};

struct EffectPresets
{
    const char* title;
    const char* identifier;
    std::vector<PresetPictures> presets;
};

// Paints every preset of one effect on its own photo (the thumbnail) and on
// the other photo (for the contact sheet only). False when a render failed.
bool paintPresets(EffectPresets& effect, const std::vector<std::pair<juce::String, juce::String>>& presets,
                  const std::function<std::unique_ptr<ZovuviruEffect>()>& make, const ThumbnailPhoto& ownPhoto,
                  const ThumbnailPhoto& otherPhoto)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        const ThumbnailPhoto& photo = pass == 0 ? ownPhoto : otherPhoto;
        for (size_t i = 0; i < presets.size(); ++i)
        {
            if (pass == 0)
                effect.presets.push_back({presets[i].first, presets[i].second, {}, {}});
            PresetPictures& pictures = effect.presets[i];
            juce::String problems;
            const juce::Image painting = paintWithPreset(make(), photo, pictures.text, problems);
            if (!painting.isValid() || problems.isNotEmpty())
            {
                std::fprintf(stderr, "%s preset \"%s\" did not paint: %s\n", effect.title, pictures.name.toRawUTF8(),
                             problems.toRawUTF8());
                return false;
            }
            (pass == 0 ? pictures.thumbnail : pictures.otherPhoto) = scaledTo(painting, kThumbnailSize);
        }
    }
    return true;
}

// The source is some megabytes of numbers: it goes into a stream, which grows
// geometrically, rather than a string, which would be copied on every append.
void writeArray(juce::MemoryOutputStream& source, const juce::String& identifier, const void* data, size_t size)
{
    source << "const uint8_t " << identifier << "[] = {";
    const auto* p = static_cast<const uint8_t*>(data);
    char number[8];
    for (size_t i = 0; i < size; ++i)
    {
        if (i % 24 == 0)
            source.write("\n    ", 5);
        const int length = std::snprintf(number, sizeof(number), "%d,", int(p[i]));
        source.write(number, size_t(length));
    }
    source << "\n};\n";
}

juce::String quoted(const juce::String& text)
{
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

// The table of one effect: for each preset, in name order, its thumbnail and
// then its settings file.
void writeTable(juce::MemoryOutputStream& source, const EffectPresets& effect, const juce::File& folder,
                juce::StringArray& thumbnailRows)
{
    juce::StringArray names, identifiers;
    for (size_t i = 0; i < effect.presets.size(); ++i)
    {
        const PresetPictures& p = effect.presets[i];
        const juce::MemoryBlock jpeg = encodeJpeg(p.thumbnail);
        const juce::String base = juce::String(effect.identifier) + juce::String(int(i));
        writeArray(source, base + "Jpg", jpeg.getData(), jpeg.getSize());
        writeArray(source, base + "Pre", p.text.toRawUTF8(), p.text.getNumBytesAsUTF8());
        names.add(p.name + ".jpg");
        names.add(p.name + ".pre");
        identifiers.add(base + "Jpg");
        identifiers.add(base + "Pre");
        thumbnailRows.add("{" + quoted(folder.getFileName()) + ", " + quoted(p.name) + ", " + base + "Jpg, sizeof(" +
                          base + "Jpg)}");
        folder.getChildFile(p.name + ".jpg").replaceWithData(jpeg.getData(), jpeg.getSize());
        folder.getChildFile(p.name + ".pre").replaceWithText(p.text, false, false, nullptr);
    }
    const juce::String id(effect.identifier);
    source << "const char* const " << id << "Names[] = {";
    for (const juce::String& name : names)
        source << "\n    " << quoted(name) << ",";
    source << "\n};\nconst uint8_t* const " << id << "Data[] = {";
    for (const juce::String& identifier : identifiers)
        source << identifier << ", ";
    source << "};\nconst int32_t " << id << "Sizes[] = {";
    for (const juce::String& identifier : identifiers)
        source << "int32_t(sizeof(" << identifier << ")), ";
    source << "};\nconst EmbeddedResourceTable " << id << "Table{" << names.size() << ", " << id << "Names, " << id
           << "Data, " << id << "Sizes};\n\n";
}

// Every preset of both effects side by side: per effect a block of its
// thumbnails and a block of the same presets painted on the other photo.
juce::Image drawContactSheet(const std::vector<EffectPresets>& effects)
{
    constexpr int columns = 10, cell = 160, gap = 8, label = 18, heading = 30;
    const int rowsPerBlock = 2;
    const int blockHeight = heading + rowsPerBlock * (cell + label + gap);
    const int width = gap + columns * (cell + gap);
    juce::Image sheet(juce::Image::RGB, width, int(effects.size()) * 2 * blockHeight + gap, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xff26282c));
    int y = gap;
    for (const EffectPresets& effect : effects)
    {
        for (int block = 0; block < 2; ++block)
        {
            g.setColour(juce::Colours::white);
            g.setFont(juce::Font(18.0f));
            g.drawText(juce::String(effect.title) +
                           (block == 0 ? ": thumbnails (own sample photo)" : ": the same presets on the other photo"),
                       gap, y, width - 2 * gap, heading - 4, juce::Justification::centredLeft);
            y += heading;
            for (size_t i = 0; i < effect.presets.size(); ++i)
            {
                const int x = gap + int(i % columns) * (cell + gap);
                const int top = y + int(i / columns) * (cell + label + gap);
                const PresetPictures& p = effect.presets[i];
                g.drawImage(block == 0 ? p.thumbnail : p.otherPhoto,
                            juce::Rectangle<float>(float(x), float(top), float(cell), float(cell)));
                g.setColour(juce::Colour(0xffd0d0d0));
                g.setFont(juce::Font(13.0f));
                g.drawText(p.name, x, top + cell, cell, label, juce::Justification::centred);
            }
            y += rowsPerBlock * (cell + label + gap);
        }
    }
    return sheet;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: %s <samples folder> <output.cpp> <file folder> <contact sheet.png>\n", argv[0]);
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceInit; // fonts of the contact sheet
    const juce::File here = juce::File::getCurrentWorkingDirectory();
    const juce::File samples = here.getChildFile(argv[1]);
    const juce::File output = here.getChildFile(argv[2]);
    const juce::File folder = here.getChildFile(argv[3]);
    const juce::File sheetFile = here.getChildFile(argv[4]);
    folder.createDirectory();

    // The head of the portrait, the big seed head of the landscape.
    const ThumbnailPhoto portrait = squareCrop(samples.getChildFile("grace_hopper.jpg"), 0.506f, 0.325f, 0.6f);
    const ThumbnailPhoto landscape =
        squareCrop(samples.getChildFile("seeding_by_Clements_Engelhardt.jpg"), 0.29f, 0.35f, 0.5f);
    if (!portrait.image || !landscape.image)
        return 1;

    std::vector<std::pair<juce::String, juce::String>> portraitPresets, landscapePresets;
    for (const BuiltInPortraitPreset& p : builtInPortraitPresets())
        portraitPresets.emplace_back(p.name, makePresetFileText(p));
    for (const BuiltInLandscapePreset& p : builtInLandscapePresets())
        landscapePresets.emplace_back(p.base.name, makePresetFileText(p));

    std::vector<EffectPresets> effects{{"Portrait presets", "portrait", {}}, {"Landscape presets", "landscape", {}}};
    if (!paintPresets(
            effects[0], portraitPresets, [] { return std::make_unique<ZovuviruEffect>(); }, portrait, landscape) ||
        !paintPresets(
            effects[1], landscapePresets, [] { return std::make_unique<GardenZovuviruEffect>(); }, landscape,
            portrait))
        return 1;

    juce::MemoryOutputStream source;
    source << "// Generated by zov_make_builtin_presets: the built-in presets of the two painting\n"
           << "// effects. Do not edit; change effects/painting/BuiltInPresets.cpp or\n"
           << "// assets/MakeBuiltInPresets.cpp instead.\n\n"
           << "#include \"assets/BuiltInPresetTables.h\"\n"
           << "#include \"assets/PresetThumbnails.h\"\n\n"
           << "#include \"effects/painting/BuiltInPresets.h\"\n"
           << "#include \"imaging/EmbeddedResources.h\"\n\n"
           << "#include <cstdint>\n\n"
           << "namespace\n{\n";
    const juce::File portraitFolder = folder.getChildFile("Portrait");
    const juce::File landscapeFolder = folder.getChildFile("Landscape");
    portraitFolder.createDirectory();
    landscapeFolder.createDirectory();
    juce::StringArray thumbnailRows;
    writeTable(source, effects[0], portraitFolder, thumbnailRows);
    writeTable(source, effects[1], landscapeFolder, thumbnailRows);
    source << "const BuiltInPresetThumbnail thumbnails[] = {\n    " << thumbnailRows.joinIntoString(",\n    ")
           << ",\n};\n";
    source << "} // namespace\n\n"
           << "const EmbeddedResourceTable& builtInPortraitPresetTable() { return portraitTable; }\n"
           << "const EmbeddedResourceTable& builtInLandscapePresetTable() { return landscapeTable; }\n\n"
           << "void installBuiltInPresetTables()\n{\n"
           << "    installBuiltInPresetTable(BuiltInPresetEffect::zovuviru, &portraitTable);\n"
           << "    installBuiltInPresetTable(BuiltInPresetEffect::gardenZovuviru, &landscapeTable);\n"
           << "}\n\n"
           << "void installPresetThumbnails()\n{\n"
           << "    setBuiltInPresetThumbnails(thumbnails, sizeof(thumbnails) / sizeof(thumbnails[0]));\n"
           << "}\n";

    const juce::Image sheet = drawContactSheet(effects);
    sheetFile.deleteFile();
    {
        juce::FileOutputStream out(sheetFile);
        SafePngImageFormat png;
        if (!out.openedOk() || !png.writeImageToStream(sheet, out))
        {
            std::fprintf(stderr, "cannot write %s\n", sheetFile.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    if (!output.replaceWithData(source.getData(), source.getDataSize()))
    {
        std::fprintf(stderr, "cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
