// Draws the program's interface images with juce::Graphics in one dark, quiet
// style, encodes them (PNG, or JPEG where the interface names a JPEG) and
// writes them as byte arrays into a C++ source with the tables of
// EmbeddedResources, plus every file beside it for looking at.
//
//   zov_make_interface_images <output.cpp> <folder for the image files>
//
// Everything is deterministic: fixed sizes, fixed seeds; the only words are
// the two drop hints, in the bundled DejaVu font.

#include "assets/InterfaceArtwork.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
using namespace InterfaceStyle;

// Periodic value noise, so that a tile repeats without a seam.
float tileNoise(int x, int y, int period, int cells, const std::vector<float>& lattice)
{
    const float fx = float(x) * float(cells) / float(period);
    const float fy = float(y) * float(cells) / float(period);
    const int x0 = int(fx) % cells, y0 = int(fy) % cells;
    const int x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
    const float tx = fx - std::floor(fx), ty = fy - std::floor(fy);
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const auto at = [&](int cx, int cy) { return lattice[size_t(cy * cells + cx)]; };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * sx;
    return top + (bottom - top) * sy;
}

void drawBackgroundTile(juce::Graphics& g, int w, int h)
{
    juce::Image tile(juce::Image::RGB, w, h, false);
    juce::Random random(20240611);
    std::vector<float> coarse(25), fine(100);
    for (float& v : coarse)
        v = random.nextFloat();
    for (float& v : fine)
        v = random.nextFloat();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float n = 0.65f * tileNoise(x, y, w, 5, coarse) + 0.35f * tileNoise(x, y, w, 10, fine);
            tile.setPixelAt(x, y, kInk.interpolatedWith(kPanel, 0.25f + 0.6f * n));
        }
    g.drawImageAt(tile, 0, 0);
}

void drawActivityWindow(juce::Graphics& g, int w, int h)
{
    const auto r = juce::Rectangle<float>(0, 0, float(w), float(h)).reduced(6);
    drawPanelFrame(g, r, 10);
    // Title strip and a quiet progress ring.
    g.setColour(kInk.withAlpha(0.6f));
    g.fillRoundedRectangle(r.withHeight(34).reduced(1), 9);
    g.setColour(kLine);
    g.drawHorizontalLine(int(r.getY() + 34), r.getX() + 1, r.getRight() - 1);
    const auto centre = r.getCentre().translated(0, 14);
    juce::Path ring;
    ring.addCentredArc(centre.x, centre.y, 42, 42, 0, 0, juce::MathConstants<float>::twoPi, true);
    g.setColour(kLine);
    g.strokePath(ring, juce::PathStrokeType(6));
    juce::Path arc;
    arc.addCentredArc(centre.x, centre.y, 42, 42, 0, -0.6f, 1.9f, true);
    g.setColour(kAccent);
    g.strokePath(arc, juce::PathStrokeType(6, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // Three placeholder lines where the activity is described.
    g.setColour(kMuted.withAlpha(0.5f));
    for (int i = 0; i < 3; ++i)
        g.fillRoundedRectangle(r.getX() + 40, r.getBottom() - 70 + i * 16, r.getWidth() - 80 - i * 60, 5, 2.5f);
}

void drawBreakerBar(juce::Graphics& g, int w, int h)
{
    verticalShade(g, {0, 0, float(w), float(h)}, kLine.withAlpha(0.0f), kLine);
    g.setColour(kInk);
    g.fillRect(float(w) / 2, 0.0f, float(w) / 2, float(h));
}

void drawSegmentButton(juce::Graphics& g, int w, int h, bool pressed)
{
    const auto r = juce::Rectangle<float>(0, 0, float(w), float(h));
    g.fillAll(kInk);
    verticalShade(g, r.reduced(1), pressed ? kInk : kRaised, pressed ? kPanel : kPanel.darker(0.15f));
    g.setColour(pressed ? kAccent.withAlpha(0.7f) : kLine);
    g.drawRoundedRectangle(r.reduced(1.5f), 4, 1);
    if (pressed)
    {
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        g.drawHorizontalLine(2, 3, float(w) - 3);
    }
}

void drawTabSelection(juce::Graphics& g, int w, int h)
{
    const auto r = juce::Rectangle<float>(0, 0, float(w), float(h)).reduced(3);
    g.setColour(kAccent.withAlpha(0.18f));
    g.fillRoundedRectangle(r, 8);
    g.setColour(kAccent.withAlpha(0.8f));
    g.drawRoundedRectangle(r.reduced(0.5f), 8, 1.5f);
    g.fillRoundedRectangle(r.getX() + 10, r.getBottom() - 5, r.getWidth() - 20, 3, 1.5f);
}

// A welcome page: a framed "before and after" of a photo turning into paint,
// drawn as shapes, with placeholder text lines and a button.
void drawWizardPage(juce::Graphics& g, int w, int h)
{
    const auto full = juce::Rectangle<float>(0, 0, float(w), float(h));
    verticalShade(g, full, kPanel, kInk);
    const bool tall = h > w;
    const float margin = float(juce::jmin(w, h)) * 0.07f;
    auto art =
        tall ? full.reduced(margin).withHeight(float(h) * 0.5f) : full.reduced(margin).withWidth(float(w) * 0.55f);
    drawPanelFrame(g, art, 12);
    art = art.reduced(14);
    // Sky, hills and a sun, then brush dabs over the right half.
    g.saveState();
    g.reduceClipRegion(art.toNearestInt());
    verticalShade(g, art, kAccentCool.darker(0.4f), kAccentCool.brighter(0.1f));
    g.setColour(kAccent.withAlpha(0.85f));
    g.fillEllipse(art.getX() + art.getWidth() * 0.68f, art.getY() + art.getHeight() * 0.18f, art.getWidth() * 0.12f,
                  art.getWidth() * 0.12f);
    juce::Path hills;
    hills.startNewSubPath(art.getX(), art.getBottom());
    for (int i = 0; i <= 40; ++i)
    {
        const float t = float(i) / 40.0f;
        hills.lineTo(art.getX() + t * art.getWidth(),
                     art.getY() + art.getHeight() * (0.62f + 0.08f * std::sin(t * 7.0f) + 0.04f * std::sin(t * 19.0f)));
    }
    hills.lineTo(art.getRight(), art.getBottom());
    hills.closeSubPath();
    g.setColour(kInk.interpolatedWith(kAccentCool, 0.35f));
    g.fillPath(hills);
    juce::Random random(7);
    const float split = art.getCentreX();
    for (int i = 0; i < 900; ++i)
    {
        const float x = split + random.nextFloat() * (art.getRight() - split);
        const float y = art.getY() + random.nextFloat() * art.getHeight();
        const float len = art.getWidth() * (0.015f + 0.03f * random.nextFloat());
        const float angle = -0.5f + 0.4f * random.nextFloat();
        juce::Path dab;
        dab.addRoundedRectangle(-len / 2, -len / 7, len, len / 3.5f, len / 7);
        dab.applyTransform(juce::AffineTransform::rotation(angle).translated(x, y));
        const bool ground = y > art.getY() + art.getHeight() * 0.62f;
        const juce::Colour base = ground ? kInk.interpolatedWith(kAccentCool, 0.45f) : kAccentCool.brighter(0.2f);
        g.setColour(base.interpolatedWith(kAccent, 0.25f * random.nextFloat()).withAlpha(0.55f));
        g.fillPath(dab);
    }
    g.restoreState();
    g.setColour(kLine);
    g.drawVerticalLine(int(split), art.getY(), art.getBottom());

    auto text = tall ? full.reduced(margin).withTrimmedTop(float(h) * 0.5f + margin)
                     : full.reduced(margin).withTrimmedLeft(float(w) * 0.55f + margin);
    const float line = juce::jmax(6.0f, float(juce::jmin(w, h)) * 0.012f);
    g.setColour(kMuted.brighter(0.4f));
    g.fillRoundedRectangle(text.getX(), text.getY(), text.getWidth() * 0.7f, line * 2.2f, line);
    g.setColour(kMuted.withAlpha(0.6f));
    for (int i = 0; i < 6; ++i)
        g.fillRoundedRectangle(text.getX(), text.getY() + line * (5.0f + 2.6f * float(i)),
                               text.getWidth() * (i == 5 ? 0.55f : 0.95f - 0.04f * float(i % 3)), line, line / 2);
    const auto button =
        juce::Rectangle<float>(text.getX(), text.getBottom() - line * 6, text.getWidth() * 0.45f, line * 4);
    g.setColour(kAccent);
    g.fillRoundedRectangle(button, line);
    g.setColour(kInk.withAlpha(0.7f));
    g.fillRoundedRectangle(button.reduced(button.getWidth() * 0.25f, button.getHeight() * 0.42f), line / 3);
}

// The application icon: a canvas disc with one broad ochre stroke.
void drawApplicationIcon(juce::Graphics& g, int w, int h)
{
    const auto r = juce::Rectangle<float>(0, 0, float(w), float(h)).reduced(float(w) * 0.06f);
    g.setColour(juce::Colours::black.withAlpha(0.3f));
    g.fillRoundedRectangle(r.translated(0, float(h) * 0.012f), float(w) * 0.2f);
    verticalShade(g, r, kRaised, kInk);
    g.setColour(kLine);
    g.drawRoundedRectangle(r, float(w) * 0.2f, float(w) * 0.006f);
    juce::Random random(11);
    for (int layer = 0; layer < 60; ++layer)
    {
        juce::Path stroke;
        const float wobble = (random.nextFloat() - 0.5f) * float(h) * 0.05f;
        stroke.startNewSubPath(r.getX() + r.getWidth() * 0.18f, r.getBottom() - r.getHeight() * 0.3f + wobble);
        stroke.cubicTo(r.getX() + r.getWidth() * 0.4f, r.getY() + r.getHeight() * 0.2f + wobble,
                       r.getX() + r.getWidth() * 0.6f, r.getBottom() - r.getHeight() * 0.2f + wobble,
                       r.getRight() - r.getWidth() * 0.16f, r.getY() + r.getHeight() * 0.3f + wobble);
        g.setColour(kAccent.interpolatedWith(kAccentCool, 0.2f * random.nextFloat()).withAlpha(0.08f));
        g.strokePath(stroke, juce::PathStrokeType(float(w) * (0.02f + 0.07f * random.nextFloat()),
                                                  juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

juce::MemoryBlock encode(const ImageRecipe& recipe)
{
    juce::Image image(recipe.jpeg || recipe.opaque ? juce::Image::RGB : juce::Image::ARGB, recipe.width, recipe.height, true,
                      juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        recipe.draw(g, recipe.width, recipe.height);
    }
    juce::MemoryOutputStream out;
    if (recipe.jpeg)
    {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality(0.9f);
        jpeg.writeImageToStream(image, out);
    }
    else
    {
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    return out.getMemoryBlock();
}

juce::String identifierFor(int index)
{
    return "image" + juce::String(index);
}

void writeArray(juce::String& source, const juce::String& identifier, const juce::MemoryBlock& bytes)
{
    source << "const uint8_t " << identifier << "[] = {";
    const auto* p = static_cast<const uint8_t*>(bytes.getData());
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        if (i % 24 == 0)
            source << "\n    ";
        source << int(p[i]) << ",";
    }
    source << "\n};\n";
}
} // namespace

// Every image at its stored size with its name and size under it, on a
// checkerboard so that transparent parts show, in rows of 2400 pixels.
bool writeContactSheet(std::vector<std::pair<juce::String, juce::Image>> images, const juce::File& file)
{
    // Shelves of similar height: small pieces first, the large pages last.
    std::stable_sort(images.begin(), images.end(),
                     [](const auto& a, const auto& b) { return a.second.getHeight() < b.second.getHeight(); });
    constexpr int maxWidth = 2400, gap = 16, caption = 18;
    std::vector<juce::Rectangle<int>> places;
    int x = gap, y = gap, rowHeight = 0;
    for (const auto& [name, image] : images)
    {
        const int w = juce::jmax(image.getWidth(), 120), h = image.getHeight() + caption;
        if (x + w > maxWidth - gap && x > gap)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        places.emplace_back(x, y, image.getWidth(), image.getHeight());
        x += w + gap;
        rowHeight = juce::jmax(rowHeight, h);
    }
    juce::Image sheet(juce::Image::RGB, maxWidth, y + rowHeight + gap, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xff5a5e66));
    g.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain));
    for (size_t i = 0; i < images.size(); ++i)
    {
        const juce::Rectangle<int> place = places[i];
        g.fillCheckerBoard(place.toFloat(), 8.0f, 8.0f, juce::Colour(0xff8a8f98), juce::Colour(0xff747981));
        g.drawImageAt(images[i].second, place.getX(), place.getY());
        g.setColour(juce::Colours::white);
        g.drawText(images[i].first + " " + juce::String(place.getWidth()) + "x" + juce::String(place.getHeight()),
                   place.getX(), place.getBottom() + 2, juce::jmax(place.getWidth(), 120) + gap - 2, caption - 4,
                   juce::Justification::centredLeft, true);
    }
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(sheet, out);
}

// The spinner drawings go into the widget library itself, not into the table.
int writeSpinnerSource(const juce::File& output)
{
    juce::String source;
    source << "// Generated by zov_make_interface_images --spinner: the activity spinner drawings.\n"
           << "#include \"widgets/core/ActivitySpinnerImages.h\"\n\n"
           << "namespace ActivitySpinnerImages\n{\n";
    for (const bool still : {false, true})
    {
        const ImageRecipe recipe{still ? "still" : "spinner", false, 130, 130,
                             [still](juce::Graphics& g, int w, int h) { drawSpinner(g, w, h, still); }};
        const juce::MemoryBlock bytes = encode(recipe);
        const juce::String name = still ? "stillPng" : "spinnerPng";
        writeArray(source, name, bytes);
        source << "const size_t " << name << "Size = sizeof(" << name << ");\n";
    }
    source << "} // namespace ActivitySpinnerImages\n";
    if (!output.replaceWithText(source))
    {
        std::fprintf(stderr, "cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && juce::String(argv[1]) == "--spinner")
        return writeSpinnerSource(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    if (argc != 3 && argc != 4)
    {
        std::fprintf(stderr, "usage: %s <output.cpp> <image folder> [<contact sheet.png>] | --spinner <output.cpp>\n",
                     argv[0]);
        return 2;
    }
    const juce::File output(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    folder.createDirectory();

    // The interface images in table order, at the sizes the interface expects.
    std::vector<ImageRecipe> images = {
        {"activity-window", false, 472, 338, drawActivityWindow},
        {"BackgroundTile", false, 100, 100, drawBackgroundTile, true},
        {"breaker-bar", false, 2, 35, drawBreakerBar},
        {"segment-button-pressed", true, 120, 28,
         [](juce::Graphics& g, int w, int h) { drawSegmentButton(g, w, h, true); }},
        {"segment-button", true, 120, 28, [](juce::Graphics& g, int w, int h) { drawSegmentButton(g, w, h, false); }},
        {"icon_tab_selection 2", false, 48, 48, drawTabSelection},
        {"Slate_Wizard_Page_1", true, 1024, 768, drawWizardPage},
        {"Slate_Wizard_Page_1_Tablet", false, 1200, 1336, drawWizardPage, true},
        {"Slate_Wizard_Page_1_Phone", true, 640, 1136, drawWizardPage},
    };
    for (ImageRecipe& recipe : widgetArtwork())
        images.push_back(std::move(recipe));
    const ImageRecipe icon{"icon_png", false, 1024, 1024, drawApplicationIcon};

    juce::String source;
    source << "// Generated by zov_make_interface_images: the program's interface images.\n"
           << "// Do not edit; change assets/make_interface_images.cpp instead.\n\n"
           << "#include \"assets/InterfaceImages.h\"\n\n"
           << "#include \"imaging/EmbeddedResources.h\"\n\n"
           << "#include <cstdint>\n\n"
           << "namespace\n{\n";
    std::vector<std::pair<juce::String, juce::Image>> sheet;
    for (size_t i = 0; i < images.size(); ++i)
    {
        const juce::MemoryBlock bytes = encode(images[i]);
        sheet.emplace_back(images[i].name, juce::ImageFileFormat::loadFrom(bytes.getData(), bytes.getSize()));
        folder.getChildFile(juce::String(images[i].name) + (images[i].jpeg ? ".jpg" : ".png"))
            .replaceWithData(bytes.getData(), bytes.getSize());
        writeArray(source, identifierFor(int(i)), bytes);
    }
    const juce::MemoryBlock iconBytes = encode(icon);
    sheet.emplace_back("icon_png", juce::ImageFileFormat::loadFrom(iconBytes.getData(), iconBytes.getSize()));
    folder.getChildFile("icon.png").replaceWithData(iconBytes.getData(), iconBytes.getSize());
    writeArray(source, "iconPng", iconBytes);

    source << "\nconst char* const names[] = {";
    for (const ImageRecipe& recipe : images)
        source << "\"" << recipe.name << "\", ";
    source << "};\nconst uint8_t* const data[] = {";
    for (size_t i = 0; i < images.size(); ++i)
        source << identifierFor(int(i)) << ", ";
    source << "};\nconst int32_t sizes[] = {";
    for (size_t i = 0; i < images.size(); ++i)
        source << "int32_t(sizeof(" << identifierFor(int(i)) << ")), ";
    source << "};\n"
           << "const EmbeddedResourceTable table{" << int(images.size()) << ", names, data, sizes};\n"
           << "const NamedResource named[] = {{\"icon_png\", iconPng, int32_t(sizeof(iconPng))}};\n"
           << "} // namespace\n\n"
           << "const EmbeddedResourceTable& interfaceImageTable() { return table; }\n\n"
           << "void installInterfaceImages()\n{\n"
           << "    installEmbeddedImageTable(&table);\n"
           << "    installNamedResources(named, 1);\n"
           << "}\n";

    if (argc == 4 && !writeContactSheet(sheet, juce::File::getCurrentWorkingDirectory().getChildFile(argv[3])))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    if (argc == 4 && !writeContactSheet(sheet, juce::File::getCurrentWorkingDirectory().getChildFile(argv[3])))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    if (!output.replaceWithText(source))
    {
        std::fprintf(stderr, "cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
