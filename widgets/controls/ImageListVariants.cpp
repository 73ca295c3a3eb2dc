/*
 * Three variants of the thumbnail list that reuse the base class's build, click and close handling
 * and change parts of it. The first puts a colour row above the thumbnails in the panel, the
 * second turns thumbnail clicks into toggles of a set of names, and the third lays the thumbnails
 * out as a horizontal strip shown near the bottom of the main window. The children sit behind raw
 * pointers that are valid only between buildList and clearList, so code that may run outside that
 * span checks them for null.
 */
#include "widgets/controls/ImageListVariants.h"

#include "imaging/ImageCacheFile.h"
#include "widgets/controls/SxColorPickerRows.h"
#include "widgets/core/ActivityIndicator.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxCheckbox.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxPanelComponent.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/WidgetHost.h"

#include <algorithm>

namespace
{
constexpr int reportDelayMs = 350;
} // namespace

// ---- colour row ---------------------------------------------------------------------

SxColorPickerImageList::SxColorPickerImageList(const juce::String&, const juce::String& rowText, SxArgbColor* bound,
                                               bool fullWindowMode, bool popOverMode, const juce::String& bounds)
    : GenericImageList(fullWindowMode, popOverMode, bounds, false), colourRowText(rowText), colour(bound)
{
}

SxColorPickerImageList::~SxColorPickerImageList() = default;

// Starts the report timer after the base has begun closing, so a click outside the panel is
// followed by a timer callback even when no thumbnail was clicked.
void SxColorPickerImageList::dismissList()
{
    GenericImageList::dismissList();
    startTimer(reportTimer, reportDelayMs);
}

// Ignores the argument and always builds with thumbnails. The base build comes first because the
// row needs the panel and scroller it makes.
void SxColorPickerImageList::buildList(bool)
{
    lazy = false; // the colour row must outlive every closing
    GenericImageList::buildList(false);
    // A row that already exists means this is a repeated call, and a second row must not be added.
    // Without a scroller there is nothing to make room in.
    if (picker != nullptr || scroller == nullptr)
        return;
    juce::Component* rowParent = nullptr;
    juce::String rowBounds;
    // Removes any positioner left by the base build, so that its layout rule cannot undo the
    // bounds set below.
    scroller->setPositioner(nullptr);
    if (popOver && popOverPanel != nullptr)
    {
        scroller->setBounds("0, 62, left + parent.width, top + parent.height - 76");
        rowParent = popOverPanel.get();
        rowBounds = "10, 35, left + parent.width-25, top + 35";
        if (popOverBox != nullptr)
            popOverBox->owner = this;
    }
    else if (slidingPanel != nullptr)
    {
        // The row added below spans y 35 to 70, so the scroller starts at 70. Outside full-window
        // mode the right edges of scroller and row move in by a further 52 and 50 pixels.
        scroller->setBounds(fullWindow ? "2, 70, left + parent.width - 0, parent.height - 71"
                                       : "2, 70, left + parent.width - 52, parent.height - 71");
        rowParent = slidingPanel.get();
        rowBounds =
            fullWindow ? "10, 35, left + parent.width-25, top + 35" : "10, 35, left + parent.width-25 - 50, top + 35";
    }
    // A list built without a panel gets no row; picker stays null.
    if (rowParent == nullptr)
        return;
    picker = new SxLabelColorPicker("colorPicker", colourRowText, colour, false, false);
    rowParent->addAndMakeVisible(picker);
    picker->setBounds(rowBounds);
    picker->update();
}

// Forgets the row before the base deletes the panel that owns it. The null pointer also lets the
// next buildList make a new row.
void SxColorPickerImageList::clearList()
{
    picker = nullptr; // goes with the panel
    GenericImageList::clearList();
}

void SxColorPickerImageList::update()
{
    if (picker != nullptr)
        picker->update();
}

void SxColorPickerImageList::buttonClicked(juce::Button* button)
{
    // Both tests are made before the base handles the click, because that may change the opener's
    // state or delete the close button. The null check keeps a null button from matching an absent
    // close button.
    const bool opening = button == opener && button->getName() == "ImageButtonClosed";
    const bool closing = button != nullptr && button == closeButton;
    if (opening && picker != nullptr)
        picker->update();
    GenericImageList::buttonClicked(button);
    if (closing)
        triggerAsyncUpdate();
}

void SxColorPickerImageList::controlChanged(juce::Component* source)
{
    // Compared before the base call, which may delete the box and so lose the match.
    const bool boxClosed = source != nullptr && source == popOverBox.get();
    GenericImageList::controlChanged(source);
    if (boxClosed)
        triggerAsyncUpdate();
}

// ---- several selections ---------------------------------------------------------------

MultiSelectionImageList::MultiSelectionImageList(const juce::String&, bool fullWindowMode, bool popOverMode,
                                                 const juce::String& bounds)
    : GenericImageList(fullWindowMode, popOverMode, bounds, false)
{
}

MultiSelectionImageList::~MultiSelectionImageList() = default;

void MultiSelectionImageList::buildList(bool)
{
    GenericImageList::buildList(false);
    removeAutoCloseBox();
}

// A thumbnail click adds the item's name or, if it is already there, removes it: clicking a, b, a
// leaves only b. The click never reaches the base, so the chosen index stays as it was. Items are
// told apart by name, so two with the same name share one entry.
void MultiSelectionImageList::buttonClicked(juce::Button* button)
{
    const auto found = std::find(thumbnails.begin(), thumbnails.end(), button);
    if (found == thumbnails.end())
    {
        GenericImageList::buttonClicked(button);
        return;
    }
    const juce::String name = itemNames[int(found - thumbnails.begin())];
    const int at = selectedNames.indexOf(name);
    if (at < 0)
        selectedNames.add(name);
    else
        selectedNames.remove(at);
}

// ---- horizontal strip -----------------------------------------------------------------

SxHorizontalMobileImageList::SxHorizontalMobileImageList(const juce::String&)
    : GenericImageList(false, false, "0, 0, left + parent.width, top + parent.height", false)
{
}

SxHorizontalMobileImageList::~SxHorizontalMobileImageList() = default;

void SxHorizontalMobileImageList::buildList(bool withoutThumbnails)
{
    // Already built: only the selection is applied again.
    if (scroller != nullptr || !thumbnails.empty())
    {
        setSelectedIndex(chosenIndex);
        return;
    }
    // The list itself lets clicks through, while its children still receive them.
    setInterceptsMouseClicks(false, true);
    scroller = new SxScroller("ImageListScroller");
    scroller->setComponentID("scrollerComponent");
    scroller->setInterceptsMouseClicks(true, true);

    // Gives a null image for an index out of range, missing arrays, a null entry or a size that is
    // not positive, so callers need no checks of their own.
    const auto embeddedImage = [this](int index) -> juce::Image
    {
        if (index < 0 || index >= itemCount || itemImageData == nullptr || itemDataSizes == nullptr ||
            itemImageData[index] == nullptr || itemDataSizes[index] <= 0)
            return {};
        return loadImageThroughFrameworkCache(itemImageData[index], itemDataSizes[index]);
    };

    // The list is only ever built as a strip: its pop-over form could never
    // be opened, so there is none.
    if (openerMode)
    {
        // The opener survives clearList, so a rebuild must not add a second one. Its bounds come
        // from the list's current size, which must be set beforehand: a 50 x 50 list gives a 46 x
        // 46 opener.
        if (opener == nullptr)
        {
            opener = new SxImageButton("ImageButtonClosed");
            addAndMakeVisible(opener);
            opener->setBounds(2, 2, getWidth() - 4, getHeight() - 4);
            opener->addListener(this);
            showOnOpener(embeddedImage(0));
            auto* shadow = makeStretchedImage("shadow-image-list");
            addAndMakeVisible(shadow);
            shadow->setBounds(opener->getBounds());
            auto* border = makeStretchedImage("ImageListBorder", "TempImageComp");
            addAndMakeVisible(border);
            border->setBounds(getLocalBounds());
        }
        slidingPanel = std::make_unique<ImageListModalContainer>("slideComponent", this);
        juce::Component& panel = *slidingPanel;
        // The panel joins the host for the duration of the build because its bounds refer to a
        // parent; it waits just past the right edge. Without a host it gets a fixed size of the
        // same height, 120, on which the layout below depends.
        if (juce::Component* host = panelHost(false))
        {
            host->addAndMakeVisible(panel);
            panel.toFront(false);
            panel.setBounds(juce::Rectangle<int>());
            SxBounds::apply(panel, "parent.width + 1, 0, left + parent.width, top+120");
        }
        else
            panel.setSize(400, 120);
        // Adds the child before applying its bounds, since these are relative to the panel.
        const auto add = [&panel](juce::Component* child, const juce::String& bounds)
        {
            panel.addAndMakeVisible(child);
            SxBounds::apply(*child, bounds);
        };
        addPanelStrips(panel, 0);
        auto* topInset = makeStretchedImage("ui_inset-rpanel-top", "topInsetImgComp");
        topInset->setOpaque(true);
        add(topInset, "3, 30, left+parent.width - 6, top+27");
        auto* body = new ColorComponent();
        body->colour = juce::Colour(32, 32, 32);
        body->setOpaque(true);
        add(body, "3, 27, left+parent.width - 6, top + parent.height - 5");
        add(makePanelLabel("presetEffectTitleLabel", title, 14.0f), "0, 3, left + parent.width-5, top + 23");
        add(scroller, "3, 27, left+parent.width - 6, top + parent.height - 27 - 5");
    }
    else
    {
        addAndMakeVisible(scroller);
        scroller->setBounds("0,0, parent.width, parent.height");
        rows = 1;
    }

    // One row (or as many as the owner asked for): "rows" of 0 counts as 1.
    const int rowCount = juce::jmax(1, rows);
    columns = juce::jmax(1, columns);
    // Replaces the owner's item size with one that fits the strip, and must be read before the
    // scroller is resized below. In a panel 120 high the scroller is 120 - 27 - 5 = 88 high,
    // giving items of 68.
    itemSize = scroller->getHeight() - 20;
    spacing = 15;
    const int innerWidth = (itemCount / rowCount) * (itemSize + spacing) + spacing;
    inner = new SxDeleteChildrenComponent("insideComponent");
    inner->setVisible(true);
    // The width must be final here because the wrap test in the loop reads it; the height is
    // provisional.
    inner->setSize(innerWidth, itemSize * itemCount * 2);

    int x = spacing, y = 5;
    if (!withoutThumbnails)
    {
        const int side = itemSize + 8;
        for (int i = 0; i < itemCount; ++i)
        {
            // Composed once, then drawn as one picture at twice the size.
            juce::Image picture;
            {
                // This container never goes on screen. It lives just long enough for the snapshot
                // and deletes the shadow and face with it.
                SxDeleteChildrenComponent container("ThumbContainer");
                container.setBounds(x, y, side, side);
                container.setBufferedToImage(true);
                auto* shadow = new SxImageComponent();
                shadow->setImage(loadInterfaceImage("shadow-preset"), juce::RectanglePlacement::fillDestination);
                container.addAndMakeVisible(shadow);
                shadow->setBounds(container.getLocalBounds());
                auto* face = new SxImageButton(juce::String(i));
                const juce::Image image = embeddedImage(i);
                face->setImages(false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
                container.addAndMakeVisible(face);
                const int inset = insetThumbnails ? 4 : 0;
                face->setBounds(inset, inset, itemSize, itemSize);
                if (numberBadge)
                    addNumberBadge(*face, face->getLocalBounds(), i);
                picture = container.createComponentSnapshot(container.getLocalBounds(), true, 2.0f);
            }
            auto* thumbnail = new SxImageButton(juce::String(i));
            thumbnail->setImages(false, true, true, picture, 1.0f, {}, picture, 0.7f, {}, picture, 0.7f, {});
            thumbnail->setBounds(x, y, side, side);
            thumbnail->addListener(this);
            thumbnails.push_back(thumbnail);
            inner->addAndMakeVisible(thumbnail);
            if (i == 0)
                addSelectionFrame(x, y);
            x += itemSize + spacing;
            // Wraps when another item would not fit. With ten items of 68 in one row the inner
            // width is 10 * 83 + 15 = 845; after the tenth, x is 845 and 845 + 68 exceeds it, so y
            // goes from 5 to 88, which becomes the final height.
            if (inner->getWidth() < x + itemSize)
            {
                x = spacing;
                y += itemSize + spacing;
            }
        }
    }
    inner->setSize(innerWidth, y);

    scroller->setScrollBarsShown(false, true);
    scroller->horizontal = true;
    scroller->dragScrolling = true;
    scroller->setScrollBarThickness(10);
    scroller->setSize(scroller->getWidth(), (itemSize + spacing) * rowCount + 30);
    scroller->setViewedComponent(inner, true);
    scrollPosition = scroller->getViewPosition();
    // Includes events from nested children, so a drag that begins on a thumbnail reaches the
    // scroller too.
    inner->addMouseListener(scroller, true);

    if (slidingPanel != nullptr)
    {
        // Drops the off-screen layout rule and detaches the panel, which slidingPanel keeps alive
        // until the opener is clicked.
        slidingPanel->setPositioner(nullptr);
        slidingPanel->toFront(false);
        if (juce::Component* parent = slidingPanel->getParentComponent())
            parent->removeChildComponent(slidingPanel.get());
    }
    // Comes last because it needs the thumbnails and the selection frame in place.
    setSelectedIndex(chosenIndex);
}

// Handles just a click on the closed opener, showing the strip at once without an animation; other
// clicks go to the base.
void SxHorizontalMobileImageList::buttonClicked(juce::Button* button)
{
    if (button != opener || button->getName() != "ImageButtonClosed")
    {
        GenericImageList::buttonClicked(button);
        return;
    }
    if (scroller == nullptr)
        buildList(false);
    juce::Component* main = WidgetHost::current().getMainComponent();
    // Stops when there is no strip or main component, or when the strip is already showing.
    if (slidingPanel == nullptr || main == nullptr || slidingPanel->getParentComponent() == main)
        return;
    if (scroller != nullptr)
        scroller->setViewPosition(scrollPosition);
    juce::Component& strip = *slidingPanel;
    const int height = strip.getHeight();
    main->addAndMakeVisible(strip);
    // Full width, ending 10 pixels above the bottom: in a main component 700 high, a strip of 120
    // starts at 570 and ends at 690.
    SxBounds::apply(strip, juce::String::formatted("0, %d, left + %d, top + %d", main->getHeight() - height - 10,
                                                   main->getWidth(), height));
    // While the strip is modal, a click outside it reaches its container, which dismisses the
    // list.
    WidgetHost::current().enterModalComponent(&strip, false);
    open = true;
}

// Ends the modal state and detaches the strip at once. The strip and its thumbnails are kept, so
// the next opening needs no rebuild. An inline list has no panel and returns early.
void SxHorizontalMobileImageList::slideList()
{
    if (slidingPanel == nullptr)
        return;
    WidgetHost::current().exitModalComponent(slidingPanel.get());
    if (juce::Component* parent = slidingPanel->getParentComponent())
        parent->removeChildComponent(slidingPanel.get());
    open = false;
}
