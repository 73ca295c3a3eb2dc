/*
 * Shows the saved palettes as a scrolling grid of thumbnails in a panel that slides in, takes a
 * choice and then deletes itself. buildList reads the folder into parallel lists, buildScroller
 * makes tiles from them, and a tile's button name carries the list index that buttonClicked reads
 * back. Work that would destroy components is put off to timers: deletePalette schedules refresh,
 * and closePanel schedules the deletion of the panel. The closing flag, once set, makes further
 * clicks and close requests do nothing.
 */
#include "addons/colour/SxColorPaletteList.h"

#include "addons/colour/ColorPaletteFiles.h"
#include "imaging/SafeJpegImageFormat.h"
#include "widgets/core/SxFrameworkImages.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxPanelComponent.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/SxTextButtons.h"
#include "widgets/core/WidgetHost.h"

#include <algorithm>

namespace
{
juce::Component* effectControlPanel()
{
    juce::Component* main = WidgetHost::current().getMainComponent();
    if (main == nullptr)
        return nullptr;
    if (auto* panel = main->findChildWithID("effectControlComponent"))
        return panel;
    return main;
}

juce::Image decodeSwatch(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return {};
    SafeJpegImageFormat jpeg;
    return jpeg.decodeImage(in);
}

void showCannotRead(const juce::String& name)
{
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle("Color Palette")
                                     .withMessage("The color palette \"" + name +
                                                  "\" cannot be read. Your color palette is kept as it is.")
                                     .withButton("OK"),
                                 nullptr);
}
} // namespace

SxColorPaletteList::SxColorPaletteList() : SxComponent(juce::String())
{
}

SxColorPaletteList::~SxColorPaletteList()
{
    // Timers and the animation are ended first; passing false stops the panel where it is instead
    // of moving it to its final place. The frame, inside and the close button were made with new,
    // so deleteAllChildren frees them.
    stopTimer(slideInTimer);
    stopTimer(deleteTimer);
    stopTimer(refreshTimer);
    animator.cancelAllAnimations(false);
    deleteAllChildren();
}

SxColorPaletteList* SxColorPaletteList::open(SxColorPaletteListCallback* callback)
{
    auto* list = new SxColorPaletteList(); // deletes itself once closed
    list->buildPanel(callback);
    return list;
}

void SxColorPaletteList::findPaletteFiles(juce::Array<juce::File>& files)
{
    files.clear();
    const juce::File folder = ColorPalettes::folder();
    // The folder may not exist before a palette is first saved; files then stays empty.
    if (folder.isDirectory())
        folder.findChildFiles(files, juce::File::findFiles, false, "*.xqc");
}

std::vector<SxArgbColor> SxColorPaletteList::readPalette(const juce::File& file)
{
    std::vector<SxArgbColor> result;
    for (uint32_t word : ColorPalettes::readPalette(file))
        result.push_back(SxArgbColor::fromWord(word));
    return result;
}

void SxColorPaletteList::buildList()
{
    colors.clear();
    names.clear();
    paths.clear();
    readable.clear();
    juce::Array<juce::File> files;
    findPaletteFiles(files);
    for (const auto& file : files)
    {
        bool ok = false;
        // This first read is only for the flag; the colours come from the overridable readPalette
        // below, which returns nothing but colours and so cannot report a failure.
        ColorPalettes::readPalette(file, &ok);
        colors.push_back(readPalette(file));
        // A file that parses but holds no colours counts as unreadable too, so choosing it does
        // not hand the callback an empty list.
        readable.push_back(ok && !colors.back().empty());
        names.push_back(file.getFileNameWithoutExtension());
        paths.push_back(file.getFullPathName());
    }
}

void SxColorPaletteList::deletePalette(int index)
{
    juce::Array<juce::File> files;
    findPaletteFiles(files);
    if (index < 0 || index >= files.size())
        return;
    const juce::File palette = files[index];
    // Only the extension changes: a folder name holding ".xqc" stays as it is.
    const juce::File swatch = ColorPalettes::swatchFileFor(palette);
    // A file that is already missing counts as deleted. If the palette cannot be deleted its
    // swatch is left too, so it keeps its tile.
    const bool paletteGone = !palette.exists() || palette.deleteFile();
    if (!paletteGone)
        return;
    const bool swatchGone = !swatch.exists() || swatch.deleteFile();
    // Delayed because refresh deletes the tiles, among them the badge whose click led here and is
    // still being handled.
    if (swatchGone)
        startTimer(refreshTimer, 300);
}

void SxColorPaletteList::buildPanel(SxColorPaletteListCallback* listCallback)
{
    callback = listCallback;
    buildList();

    if (auto* parent = effectControlPanel())
        parent->addAndMakeVisible(this);
    // Starts just past the parent's right edge, at full size, so that the slide-in has only x to
    // change.
    setBounds("parent.width, 0, left + parent.width, top+parent.height");

    frame = new SxPanelComponent(false, true);
    addAndMakeVisible(frame);
    frame->setBounds("0, 0, left + parent.width, top + parent.height");
    frame->setTitle("Color Palette Presets");
    frame->buildFrame();

    inside = new SxComponent("PanelInsideComponent");
    addAndMakeVisible(inside);
    inside->setBounds("0, 0, left + parent.width, top + parent.height - 33");

    buildScroller();

    auto* close = new SxThreeImageButton("closeButton", "Close", false);
    addAndMakeVisible(close);
    close->setBounds("(parent.width / 2) - (100 / 2), parent.height - 30, left + 100, top + 23");
    close->addListener(this);
    closeButton = close;

    startTimer(slideInTimer, 100);
    WidgetHost::current().enterModalComponent(this, false);
}

void SxColorPaletteList::buildScroller()
{
    setInterceptsMouseClicks(false, true);
    scroller = new SxScroller("ImageListScroller");
    scroller->setComponentID("scrollerComponent");
    inside->addAndMakeVisible(scroller);
    scroller->setBounds("3, 27, left+parent.width - 6, top + parent.height - 27 - 5");
    scroller->addMouseListener(this, true);
    scroller->horizontal = false;

    const int width = scroller->getWidth();
    // For a scroller 300 wide, side is 284 / 2 - 12 = 130 and gap is (300 - 260) / 3 = 13. Both
    // depend on the scroller's width, so its bounds must be set before this point.
    const int side = (width - 16) / 2 - 12;
    const int gap = (width - 2 * side) / 3;
    thumbnailSize = side;

    auto* content = new SxComponent("insideComponent");
    content->setSize(width, int(paths.size()) * side * 2);
    int x = gap, y = 10;
    bool anyTile = false;
    int lastTileTop = -1;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        const juce::File swatchFile = ColorPalettes::swatchFileFor(juce::File(paths[i]));
        // Palettes without a swatch get no tile, so a tile's place in thumbnails can differ from
        // its palette index; the button name keeps the index.
        if (!swatchFile.existsAsFile())
            continue;
        const juce::Image picture = decodeSwatch(swatchFile);

        auto* shadow = new QualityImageComponent();
        shadow->setImage(loadInterfaceImage("shadow-preset"), juce::RectanglePlacement::stretchToFit);
        shadow->resamplingQuality = juce::Graphics::lowResamplingQuality;
        shadow->setInterceptsMouseClicks(false, false);
        shadow->setBounds(x, y, side + 8, side + 8);
        content->addAndMakeVisible(shadow);

        auto* thumbnail = new HalfSizeImageButton(juce::String(int(i)));
        thumbnail->setImages(false, true, true, picture, 1.0f, juce::Colours::transparentBlack, picture, 0.7f,
                             juce::Colours::transparentBlack, picture, 0.7f, juce::Colours::transparentBlack);
        thumbnail->setBufferedToImage(true);
        thumbnail->setBounds(x, y, side, side);
        thumbnail->addListener(this);
        content->addAndMakeVisible(thumbnail);
        thumbnails.push_back(thumbnail);

        auto* badge = new HalfSizeImageButton(juce::String(int(i)));
        const juce::Image close = loadInterfaceImage("butn_close");
        badge->setImages(false, true, true, close, 0.8f, juce::Colours::transparentBlack, close, 0.9f,
                         juce::Colours::transparentBlack, close, 1.0f, juce::Colours::transparentBlack);
        badge->setBounds(0, 0, 23, 23);
        badge->addListener(this);
        badge->setInterceptsMouseClicks(false, false);
        thumbnail->addAndMakeVisible(badge);
        badges.push_back(badge);

        auto* label = makeCaptionLabel("textLabel", names[i]);
        label->setJustificationType(juce::Justification::centred);
        label->setMinimumHorizontalScale(0.65f);
        label->setBounds(x, y + side + 5, side, 12);
        content->addAndMakeVisible(label);

        anyTile = true;
        lastTileTop = y;
        // With side 130 and gap 13, x goes 13, 156, 299: after the first tile 156 + 143 = 299
        // still fits in 300, after the second 442 does not.
        x += side + gap;
        // Two tiles to a row: a new row starts when the next tile would not fit.
        if (content->getWidth() < x + side + gap)
        {
            x = gap;
            y += side + gap + 15;
        }
    }
    if (anyTile)
    {
        content->setSize(content->getWidth(), y);
        // An even number of tiles has already moved y past the last row; an odd number leaves y at
        // the top of that row, whose height must be added. Three tiles at side 130 and gap 13 end
        // with y at 168 and a height of 326.
        if (lastTileTop >= y)
            content->setSize(content->getWidth(), y + gap + side + 15);
    }

    scroller->setScrollBarsShown(true, false);
    scroller->setScrollBarThickness(10);
    scroller->setViewedComponent(content, true);
    content->addMouseListener(scroller, true);
    scroller->setViewPosition(0, keptScrollY);
}

void SxColorPaletteList::refresh()
{
    if (scroller == nullptr || scroller->getViewedComponent() == nullptr)
        return;
    // Read before the scroller is deleted; buildScroller applies it to the new one.
    keptScrollY = scroller->getViewPositionY();
    scroller->removeMouseListener(this);
    inside->deleteAllChildren();
    // The scroller and its tiles are gone, so the pointers to them are cleared; buildScroller
    // appends to thumbnails and badges and would otherwise leave dead ones in front.
    scroller = nullptr;
    thumbnails.clear();
    badges.clear();
    buildList();
    buildScroller();
}

void SxColorPaletteList::closePanel()
{
    if (closing)
        return;
    closing = true;
    // A panel closed within its first 100 ms would otherwise slide back in.
    stopTimer(slideInTimer);
    animator.animateComponent(this, juce::Rectangle<int>(getWidth() + 1, 0, getWidth(), getHeight()), 1.0f, 500,
                              false, 0.5, 0.5, 10);
    startTimer(deleteTimer, 400);
    WidgetHost::current().exitModalComponent(this);
}

void SxColorPaletteList::buttonClicked(juce::Button* button)
{
    if (closing)
        return;
    if (button == closeButton)
    {
        closePanel();
        return;
    }
    const int index = button->getName().getIntValue();
    // Badges and thumbnails share the same index names, so membership in badges tells a delete
    // from a choice.
    if (std::find(badges.begin(), badges.end(), button) != badges.end())
    {
        deletePalette(index);
        return;
    }
    if (index < 0 || index >= int(names.size()))
        return;
    // A palette that cannot be read would empty the colour history: say so
    // and leave the history alone.
    if (!readable[size_t(index)])
        showCannotRead(names[size_t(index)]);
    else if (callback != nullptr)
        callback->paletteChosen(names[size_t(index)], colors[size_t(index)]);
    closePanel();
}

void SxColorPaletteList::timerCallback(int timerId)
{
    // These timers repeat, so stopping first makes each one fire once per start; it must precede
    // the switch, where this object may be deleted.
    stopTimer(timerId);
    switch (timerId)
    {
    case slideInTimer:
        // Drops the positioner that setBounds made from its expression string; a parent resize
        // would otherwise put the panel back at parent.width.
        setPositioner(nullptr);
        animator.animateComponent(this, juce::Rectangle<int>(0, 0, getWidth(), getHeight()), 1.0f, 300, false, 0.5,
                                  0.5, 10);
        break;
    case deleteTimer:
        delete this;
        break;
    case refreshTimer:
        refresh();
        break;
    default:
        break;
    }
}

void SxColorPaletteList::releaseAttemptWhenModal()
{
    closePanel();
}
