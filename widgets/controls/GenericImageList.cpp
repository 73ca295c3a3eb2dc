/*
 * Shows a grid of picture buttons and reports the one picked, either inline, in a panel sliding in
 * from the right of the main component, or in a call-out box. buildList makes the component tree
 * from the item source and mode set beforehand; clearList takes it down but leaves the opener
 * button, while chosenIndex and scrollPosition survive. A click runs from buttonClicked through
 * thumbnailChosen to handleAsyncUpdate, which calls the callback later from the message loop.
 * Sliding in or out starts an animation, and timers of matching length finish the job in
 * timerCallback.
 */
#include "widgets/controls/GenericImageList.h"

#include "imaging/ContentPack.h"
#include "imaging/ImageCacheFile.h"
#include "platform/UserFolders.h"
#include "widgets/controls/WhiteTurquoiseBorderComponent.h"
#include "widgets/core/ActivityIndicator.h"
#include "widgets/core/EasingCurves.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxCheckbox.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxPanelComponent.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/WidgetHost.h"

#include <algorithm>

namespace
{
const char* const autoCloseKey = "shouldCloseImageList";
bool autoCloseWithoutSettings = true; // message thread only

constexpr int panelWidth = 256;   // the visible width of the sliding panel
constexpr int panelOverhang = 50; // kept beyond the right edge, so the glide's overshoot shows no gap
constexpr int panelTop = 33;
constexpr int slideMs = 300;
// Longer than slideMs by 50 ms, so the report after an auto-close comes once the slide has had its
// time.
constexpr int reportDelayMs = 350;

// Puts the same number in place of each %d, unlike printf-style formatting, which takes one
// argument per %d.
juce::String fill(const char* format, int e)
{
    return juce::String(format).replace("%d", juce::String(e));
}

juce::Component* mainComponent()
{
    return WidgetHost::current().getMainComponent();
}

// Null when there is no main component or it has no direct child with that ID; callers then fall
// back on the main component or on other sizes.
juce::Component* effectControlPanel()
{
    juce::Component* main = mainComponent();
    return main != nullptr ? main->findChildWithID("effectControlComponent") : nullptr;
}

SxColorComponent* makeColourBar(SxArgbColor colour)
{
    auto* bar = new SxColorComponent();
    bar->setName("titleBar");
    bar->setColor(colour);
    return bar;
}

void apply(juce::Component& component, const juce::String& expression)
{
    SxBounds::apply(component, expression);
}
} // namespace

// The outer strips are 27 pixels high and the middle one fills the rest: in a panel 300 high it
// runs from 27 to 273. The panel holds the strips as children, and the returned pointers let the
// caller delete them earlier.
std::vector<juce::Component*> addPanelStrips(juce::Component& panel, int extraWidth)
{
    const auto strip = [&panel](const char* left, const char* middle, const char* right, const juce::String& bounds)
    {
        auto* piece = new HorizontalTileComponent(left, middle, right);
        panel.addAndMakeVisible(piece);
        SxBounds::apply(*piece, bounds);
        return static_cast<juce::Component*>(piece);
    };
    return {strip("ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right",
                  fill("0, 0, left+parent.width + %d, top+27", extraWidth)),
            strip("ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right",
                  fill("0, 27, left + parent.width + %d, top + parent.height - 27 - 27", extraWidth)),
            strip("ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right",
                  fill("0, parent.height - 27, left + parent.width + %d, top+27", extraWidth))};
}

// The label lets clicks through, so one laid over a button, such as "Close", does not swallow the
// button's clicks.
SxLabel* makePanelLabel(const juce::String& name, const juce::String& text, float fontHeight)
{
    auto* label = new SxLabel(name, text);
    label->setFont(juce::Font(fontHeight, juce::Font::plain));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::centred);
    label->setInterceptsMouseClicks(false, false);
    return label;
}

// The settings file decides when the host has one, with true for a key not stored yet; otherwise
// the value kept in memory does.
bool shouldCloseImageList()
{
    if (juce::PropertiesFile* settings = WidgetHost::current().getSettings())
        return settings->getBoolValue(autoCloseKey, true);
    return autoCloseWithoutSettings;
}

void setShouldCloseImageList(bool shouldClose)
{
    // Kept in memory as well, so that the choice still holds if the host has no settings later.
    autoCloseWithoutSettings = shouldClose;
    if (juce::PropertiesFile* settings = WidgetHost::current().getSettings())
        settings->setValue(autoCloseKey, shouldClose);
}

SxDeleteChildrenComponent::SxDeleteChildrenComponent(const juce::String& name)
{
    setName(name);
}

// A JUCE component does not delete its children by itself. This one does, so what is added to it
// must be heap-allocated and not owned elsewhere.
SxDeleteChildrenComponent::~SxDeleteChildrenComponent()
{
    deleteAllChildren();
}

ImageListModalContainer::ImageListModalContainer(const juce::String& name, GenericImageList* owner) : list(owner)
{
    setName(name);
}

ImageListModalContainer::~ImageListModalContainer()
{
    deleteAllChildren();
}

void ImageListModalContainer::releaseAttemptWhenModal()
{
    if (list != nullptr)
        list->dismissList();
}

// Stores the modes but builds nothing; that waits for prepareList or an opening. A pop-over
// without bounds gets an expression that fills the component it is measured against.
GenericImageList::GenericImageList(bool fullWindowMode, bool popOverMode, const juce::String& bounds,
                                   bool framedInlineMode)
    : SxComponent("ImageListMainComponent"), fullWindow(fullWindowMode), popOver(popOverMode),
      framedInline(framedInlineMode),
      contentBounds(popOverMode && bounds.isEmpty() ? juce::String("0, 0, left + parent.width, top + parent.height")
                                                    : bounds)
{
}

GenericImageList::~GenericImageList()
{
    // Timers, the pending report and the animation stop before anything is deleted, since they
    // would otherwise reach a panel or a list that is gone. The panels are deleted apart from the
    // children because they are held by their own pointers and may sit in another component.
    for (int id : {panelInPlaceTimer, panelOutTimer, reportTimer, panelClosedTimer})
        stopTimer(id);
    cancelPendingUpdate();
    animator.cancelAllAnimations(false);
    deletePanels();
    deleteAllChildren();
}

void GenericImageList::deletePanels()
{
    if (slidingPanel != nullptr)
    {
        // The panel leaves its modal state and its parent before it is deleted, so that neither
        // still refers to it.
        if (slidingPanel->isCurrentlyModal(false))
            WidgetHost::current().exitModalComponent(slidingPanel.get());
        slidingPanel->removeKeyListener(this);
        if (juce::Component* parent = slidingPanel->getParentComponent())
            parent->removeChildComponent(slidingPanel.get());
        slidingPanel.reset();
    }
    if (popOverBox != nullptr)
    {
        // The box is cut off from the list first, so that its dismissal does not come back through
        // controlChanged. It goes before popOverPanel because it was built around a reference to
        // that panel.
        popOverBox->owner = nullptr;
        if (!popOverBox->isDismissed())
            WidgetHost::current().exitModalComponent(popOverBox.get());
        popOverBox.reset();
    }
    popOverPanel.reset();
}

// Chooses the component a new sliding panel is measured in: the effect control panel when there is
// one, otherwise, and for a full-window list, the main component. Null when there is no main
// component.
juce::Component* GenericImageList::panelHost(bool wholeWindow)
{
    juce::Component* panel = wholeWindow ? nullptr : effectControlPanel();
    return panel != nullptr ? panel : mainComponent();
}

bool GenericImageList::isPanelAnimating() const
{
    return slidingPanel != nullptr && animator.isAnimating(slidingPanel.get());
}

// Takes the same path as a real click, so it slides an open panel out again.
void GenericImageList::pressOpenerButton()
{
    if (opener != nullptr)
        buttonClicked(opener);
}

// A lazy list is built without thumbnails and cleared at once. What remains is the opener, which
// clearList leaves alone; an opening builds the rest.
void GenericImageList::prepareList()
{
    buildList(lazy);
    if (lazy)
        clearList();
}

// Changes the names and the count but not the grid. A list already built keeps its old thumbnails
// until clearList, since buildList returns early while a scroller exists.
void GenericImageList::setContentPack(const juce::String& packName)
{
    contentPackName = packName;
    itemNames = getContentPackImageNames(packName, false);
    itemCount = itemNames.size();
}

void GenericImageList::setColumnCount(int count)
{
    // buildList leaves an existing grid as it is, so the old one has to be cleared before the new
    // column count can take effect.
    columns = count;
    clearList();
    prepareList();
}

// Strips the folders and the last ending, then compares with case: "packs/wood/Oak.v2.jpg" looks
// for "Oak.v2". Without a match item 0 is selected, and among equal names the last one wins.
void GenericImageList::selectByName(const juce::String& name)
{
    juce::String base = name.fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false);
    if (base.containsChar('.'))
        base = base.upToLastOccurrenceOf(".", false, false);
    int found = 0;
    for (int i = 0; i < itemNames.size(); ++i)
        if (itemNames[i] == base)
            found = i;
    setSelectedIndex(found);
}

// Searches subfolders too, and takes "a.JPG" as well as "a.jpg".
juce::Array<juce::File> GenericImageList::findJpegFiles(const juce::String& folderName)
{
    const juce::File folder = UserFolders::programFolder().getChildFile(folderName);
    juce::Array<juce::File> found;
    // The file system tells case apart here: the ending is compared by hand.
    for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, true, "*"))
        if (file.getFileExtension().equalsIgnoreCase(".jpg"))
            found.add(file);
    return found;
}

// Gives an empty image for an index out of range or an item without data, and showOnOpener ignores
// such an image. Pack images are looked up in the cache by name and put there after loading. Other
// items come from the parallel arrays itemImageData and itemDataSizes, which need an entry for
// each index below itemCount.
juce::Image GenericImageList::getItemImage(int index) const
{
    if (index < 0 || index >= itemCount)
        return {};
    if (contentPackName.isNotEmpty())
    {
        if (index >= itemNames.size())
            return {};
        const juce::String& key = itemNames[index];
        juce::Image image = ImageCache::getFromKey(key);
        if (!image.isValid())
        {
            image = loadContentPackImage(contentPackName, key);
            ImageCache::addImageToCache(image, key);
        }
        return image;
    }
    if (itemImageData == nullptr || itemDataSizes == nullptr || itemImageData[index] == nullptr ||
        itemDataSizes[index] <= 0)
        return {};
    return loadImageThroughFrameworkCache(itemImageData[index], itemDataSizes[index]);
}

void GenericImageList::addNumberBadge(juce::Component& parent, juce::Rectangle<int> area, int index) const
{
    // Three tenths of the thumbnail's side, rounded down: 107 gives 32. The circle and the number
    // share this area in the thumbnail's centre, and the number is added second so that it lies on
    // top.
    const int side = int(float(itemSize) * 0.3f);
    const juce::Rectangle<int> badgeArea = juce::Rectangle<int>(side, side).withCentre(area.getCentre());
    auto* badge = new SxImageComponent("numberBadge");
    badge->setImage(loadInterfaceImage("Thumbnail_Number-Circle"), juce::RectanglePlacement::stretchToFit);
    badge->setInterceptsMouseClicks(false, false);
    parent.addAndMakeVisible(badge);
    badge->setBounds(badgeArea);
    SxLabel* number = makePanelLabel("numberLabel", juce::String(index + 1), 9.0f);
    number->setMinimumHorizontalScale(0.65f);
    number->setBorderSize({});
    parent.addAndMakeVisible(number);
    number->setBounds(badgeArea);
}

// The frame stands out 3 pixels on each side: a thumbnail of 107 at (13, 5) gets a frame of 113 at
// (10, 2). This is a first position; setSelectedIndex at the end of buildList moves the frame to
// the chosen thumbnail.
void GenericImageList::addSelectionFrame(int x, int y)
{
    auto* frame = makeStretchedImage("ImageListBorder", "selectionFrame");
    frame->setBounds(x - 3, y - 3, itemSize + 6, itemSize + 6);
    selectionFrame = frame;
    // Kept (hidden) when not shown, so that it goes with the list.
    inner->addChildComponent(frame);
    frame->setVisible(selectionFrameShown);
}

void GenericImageList::showOnOpener(const juce::Image& image)
{
    // Without a valid image the opener keeps the picture it has.
    if (opener == nullptr || !image.isValid())
        return;
    // The picture is stretched to the button without keeping its proportions, and its opacity
    // rises from 0.8 at rest to 0.9 under the pointer and 1.0 when pressed.
    opener->setImages(false, true, false, image, 0.8f, {}, image, 0.9f, {}, image, 1.0f, {});
    opener->repaint();
}

juce::Component* GenericImageList::makeStretchedImage(const juce::String& imageName, const juce::String& componentName)
{
    auto* picture = new SxImageComponent(componentName);
    picture->showImageStretched(imageName);
    picture->setInterceptsMouseClicks(false, false);
    return picture;
}

// Works from the outside in: the panel or frame, then the grid, then the close button and check
// box. The surroundings come first because the scroller's laid-out size decides the thumbnail
// size. Without thumbnails the grid is measured but left empty.
void GenericImageList::buildList(bool withoutThumbnails)
{
    // A call on a built list just applies the selection again, so both openings can call this
    // without checking. A real rebuild needs clearList first.
    if (scroller != nullptr || !thumbnails.empty())
    {
        setSelectedIndex(chosenIndex);
        return;
    }
    const int e = fullWindow ? 0 : panelOverhang;

    scroller = new SxScroller("ImageListScroller");
    scroller->setComponentID("scrollerComponent");
    scroller->setInterceptsMouseClicks(true, true);

    // Where the close button and the check box go; null means that the list gets neither.
    juce::Component* closeParent = framedInline ? this : nullptr;
    if (openerMode)
    {
        // The opener outlives clearList, so a rebuild keeps it together with its listener and its
        // name.
        if (opener == nullptr)
        {
            juce::Image openerImage = contentPackName.isNotEmpty() ? getItemImage(0)
                                      : itemImageData != nullptr   ? getItemImage(0)
                                                                   : loadInterfaceImage("ImageListOpenerPlaceholder");
            // Added from back to front: background, border, then the button, which lies 2 pixels
            // inside the border.
            auto* background = makeStretchedImage("ImageListOpenerBackground", "openerBackground");
            addAndMakeVisible(background);
            apply(*background, "2, 2, left + parent.width - 2, top + parent.height - 2");
            auto* border = new WhiteTurquoiseBorderComponent("TempImageComp");
            border->setInterceptsMouseClicks(false, false);
            addAndMakeVisible(border);
            apply(*border, "0, 0, left + parent.width, top + parent.height");
            opener = new SxImageButton("ImageButtonClosed");
            addAndMakeVisible(opener);
            opener->setBounds("2, 2, left + parent.width - 4, top + parent.height - 4");
            opener->addListener(this);
            showOnOpener(openerImage);
        }
        if (popOver)
        {
            popOverPanel = std::make_unique<SxPanelComponent>(false, false);
            // The pop-over's size comes from its expression read against the
            // window it will point into.
            if (juce::Component* main = mainComponent())
            {
                // The panel is a hidden child just long enough to resolve the expression. The
                // positioner is dropped before the area is set as plain numbers, so that the size
                // no longer depends on a parent the panel has left.
                main->addChildComponent(popOverPanel.get());
                popOverPanel->setBounds(contentBounds);
                const juce::Rectangle<int> area = popOverPanel->getBounds();
                main->removeChildComponent(popOverPanel.get());
                popOverPanel->setPositioner(nullptr);
                popOverPanel->setBounds(area);
            }
            else
                popOverPanel->setSize(300, 400);
            popOverPanel->setTitle(title);
            popOverPanel->buildFrame();
            popOverPanel->addAndMakeVisible(scroller);
            scroller->setBounds("0, 27, left + parent.width, top + parent.height - 41");
            framedInline = false;
            closeParent = nullptr;
        }
        else
        {
            // A full-window panel is not made modal and takes the plain container. The other one
            // is, and takes the container that passes a release attempt on to the list.
            if (fullWindow)
                slidingPanel = std::make_unique<SxDeleteChildrenComponent>("slideComponent");
            else
                slidingPanel = std::make_unique<ImageListModalContainer>("slideComponent", this);
            juce::Component& panel = *slidingPanel;
            // openSlidingPanel gives the panel the keyboard focus, which it must accept for
            // keyPressed to hear Escape.
            panel.setWantsKeyboardFocus(true);
            if (juce::Component* host = panelHost(fullWindow))
            {
                // Attached so that the children's expressions have a real size to work with; the
                // end of buildList takes the panel off again. In a host 256 wide it lies at x 257,
                // out of sight, and is 306 wide.
                host->addAndMakeVisible(panel);
                panel.toFront(false);
                apply(panel, fill("parent.width + 1, 0, left + parent.width + %d, top+parent.height", e));
            }
            else
                panel.setSize(panelWidth + e, panelWidth);
            const auto add = [&panel](juce::Component* child, const juce::String& bounds)
            {
                panel.addAndMakeVisible(child);
                apply(*child, bounds);
            };
            // The colour bars run on through the overhang, while the title and the scroller stop
            // short of it: in a panel 306 wide the scroller gets 254 pixels.
            add(makeColourBar({255, 34, 34, 34}), fill("0, 29, left+parent.width + %d, top+parent.height", e));
            add(makeColourBar({255, 65, 65, 65}),
                fill("0, parent.height - 70, left+parent.width + %d, top+parent.height", e));
            add(makeColourBar({255, 65, 65, 65}), fill("0, 0, left+parent.width + %d, top+30", e));
            add(makeStretchedImage("ImageListPanelShadow"), "0, 0, left + parent.width, top+8");
            add(makePanelLabel("presetEffectTitleLabel", title, 14.0f),
                fill("0, 3, left + parent.width-%d-5, top + 23", e));
            add(scroller, fill("2, 35, left + parent.width - %d - 2, parent.height - 71", e));
            closeParent = &panel;
        }
    }
    else if (framedInline)
    {
        // Parts noted in framedParts are deleted by clearList. The scroller stays out of the list
        // because clearList deletes it separately.
        const auto add = [this](juce::Component* child, const juce::String& bounds)
        {
            addAndMakeVisible(child);
            apply(*child, bounds);
            framedParts.push_back(child);
        };
        for (juce::Component* strip : addPanelStrips(*this, e))
            framedParts.push_back(strip);
        auto* topInset = makeStretchedImage("ui_inset-rpanel-top", "topInsetImgComp");
        // An opaque component has to fill its whole area, as the framework does not draw what lies
        // behind it.
        topInset->setOpaque(true);
        add(topInset, "3, 30, left+parent.width - 6, top+27");
        auto* centreInset = makeStretchedImage("ui_inset-rpanel-center", "centerInsetImgComp");
        centreInset->setOpaque(true);
        add(centreInset, "3, 27, left+parent.width - 6, parent.height - 27 - 71");
        auto* body = new ColorComponent();
        body->colour = juce::Colour(32, 32, 32);
        body->setOpaque(true);
        add(body, "4, 27, left+parent.width - 7, parent.height - 27 - 71");
        add(makeStretchedImage("ui_inset-rpanel-bottom", "bottomInsetImgComp"),
            "3, parent.height - 27 - 71, left+parent.width - 6, top+27");
        add(makePanelLabel("presetEffectTitleLabel", title, 14.0f), "0, 3, left + parent.width, top + 23");
        addAndMakeVisible(scroller);
        scroller->setBounds("0, 30, left + parent.width-2, parent.height - 73");
    }
    else
    {
        addAndMakeVisible(scroller);
        scroller->setBounds("0, 0, left + parent.width, top +parent.height");
    }

    // The grid.
    const bool horizontal = columns == 1 && rows != 0;
    // Keeps the divisions below from dividing by a column count of 0.
    const int columnCount = juce::jmax(1, columns);
    // Two columns in a scroller 254 wide give (254 - 16) / 2 - 12 = 107, and the 40 pixels left
    // over make three gaps of 13. In the horizontal case the height decides instead: 112 gives
    // 100, with fixed gaps of 15.
    itemSize = horizontal ? scroller->getHeight() - 12 : (scroller->getWidth() - 16) / columnCount - 12;
    spacing = horizontal ? 15 : (scroller->getWidth() - columnCount * itemSize) / (columnCount + 1);
    // Inset thumbnails are placed 4 pixels further in, so starting 4 pixels earlier puts the first
    // one at the same x as without the inset.
    const int firstX = spacing - (insetThumbnails ? 4 : 0);
    // Matters for the width in the horizontal case: 12 items in 2 rows make 6 per row.
    const int perRow = rows != 0 ? itemCount / rows : itemCount;
    inner = new SxDeleteChildrenComponent("insideComponent");
    inner->setVisible(true);
    // The width has to be final here, since the loop below breaks its rows by it. The height is
    // provisional and is set again once the rows are known.
    inner->setSize(horizontal ? spacing + perRow * (spacing + itemSize) : scroller->getWidth(),
                   itemCount * itemSize * 2);

    // lastBottom tells after the loop whether the last row was left part full. With two columns,
    // size 107 and gaps of 13, three items end with y at 125 and lastBottom at 232, so the height
    // becomes 245. Two items fill their row, y has already moved on to 125, past lastBottom at
    // 112, and the height is 125.
    int x = firstX, y = 5, lastBottom = 0;
    if (!withoutThumbnails)
    {
        for (int i = 0; i < itemCount; ++i)
        {
            if (thumbnailShadow)
            {
                // Added before the thumbnail so that it lies beneath it. For an inset thumbnail
                // the 8 extra pixels come out as 4 on each side.
                auto* shadow = makeStretchedImage("shadow-image-list");
                inner->addAndMakeVisible(shadow);
                shadow->setBounds(x, y, itemSize + 8, itemSize + 8);
            }
            // The name is the item's index, which thumbnailChosen reads back as a number.
            auto* thumbnail = new SxImageButton(juce::String(i));
            const juce::Image image = getItemImage(i);
            thumbnail->setImages(false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 0.7f, {});
            const int inset = insetThumbnails ? 4 : 0;
            thumbnail->setBounds(x + inset, y + inset, itemSize, itemSize);
            // The drawn thumbnail is kept as an image, so that scrolling does not have to scale
            // the picture again.
            thumbnail->setBufferedToImage(true);
            thumbnail->addListener(this);
            thumbnails.push_back(thumbnail);
            inner->addAndMakeVisible(thumbnail);
            lastBottom = thumbnail->getBottom();
            if (numberBadge)
                addNumberBadge(*inner, thumbnail->getBounds(), i);
            // Made together with the first thumbnail, so a list without thumbnails has no frame,
            // and moveSelectionFrameTo has to allow for that.
            if (i == 0)
                addSelectionFrame(x, y);
            x += spacing + itemSize;
            // The row ends when one more thumbnail would not fit. With size 107, gaps of 13 and a
            // width of 254, the second one starts at 133 and ends at 240; a third would start at
            // 253 and end at 360, so it wraps.
            if (inner->getWidth() < x + itemSize)
            {
                x = firstX;
                y += itemSize + spacing;
            }
        }
    }

    // Close button and auto-close box: on the sliding panel, or in the framed
    // list; a pop-over closes by itself.
    if (closeParent != nullptr && !popOver)
    {
        auto* close = new SxImageButton("ImageListCancel");
        const juce::Image normal = loadInterfaceImage("ImageListCloseButton");
        close->setImages(false, true, true, normal, 1.0f, {}, normal, 1.0f, {},
                         loadInterfaceImage("ImageListCloseButton-down"), 1.0f, {});
        close->addListener(this);
        closeParent->addAndMakeVisible(close);
        if (fullWindow)
        {
            // The size is set before the expression is applied because the expression refers to
            // the button's own width.
            close->setSize(normal.getWidth() / 2, normal.getHeight() / 2);
            apply(*close, juce::String::formatted("(parent.width / 2) - (width / 2), parent.height - 31 - 17, left + "
                                                  "%d, top + %d",
                                                  normal.getWidth() / 2, normal.getHeight() / 2));
        }
        else
        {
            close->setSize(92, 31);
            // The 25 is half the overhang, which centres the button on the visible part of a
            // sliding panel. At a panel width of 306 it starts at 153 - 46 - 25 = 82, so its
            // middle is at 128, half of 256.
            apply(*close, "(parent.width / 2) - (width / 2) - 25, parent.height - 31 - 30 + 1, left + 92, top + 31");
        }
        SxLabel* closeLabel = makePanelLabel("cancelImageListLabel", "Close", 12.0f);
        close->addAndMakeVisible(closeLabel);
        closeLabel->setBounds(juce::Rectangle<int>(190, 23).withCentre(close->getLocalBounds().getCentre()));
        closeButton = close;
        if (closeParent == this)
            framedParts.push_back(close);

        // A full-window list gets no box, yet thumbnailChosen still goes by the stored setting
        // there.
        if (!fullWindow)
        {
            autoCloseBox = new SxCheckbox("shouldCloseImageListCheckbox", "Check to Auto-Close", this);
            autoCloseBox->getLabel()->setColour(juce::Label::textColourId, juce::Colour(154, 155, 157));
            closeParent->addAndMakeVisible(autoCloseBox);
            autoCloseBox->setSize(160, 14);
            apply(*autoCloseBox, "(parent.width / 2) - (width / 2) + 4, parent.height - 31 + 7, left + 160, top + 14");
            autoCloseBox->setChecked(shouldCloseImageList());
            if (closeParent == this)
                framedParts.push_back(autoCloseBox);
        }
    }

    // The inner component ends below the last row.
    if (horizontal)
        inner->setSize(spacing + perRow * (spacing + itemSize), y);
    else
        inner->setSize(inner->getWidth(), lastBottom > y ? y + spacing + itemSize : y);

    scroller->setScrollBarsShown(!horizontal, horizontal);
    scroller->setScrollBarThickness(horizontal ? 5 : 10);
    scroller->horizontal = horizontal;
    if (horizontal)
    {
        const int rowCount = juce::jmax(1, rows);
        // Room for the rows and two gaps more than there are rows: two rows of 100 with gaps of 15
        // give 15 * 4 + 200 = 260.
        scroller->setSize(scroller->getWidth(), spacing * (rowCount + 2) + rowCount * itemSize);
    }
    // The scroller takes ownership of the inner component, so deleting the scroller deletes the
    // grid as well.
    scroller->setViewedComponent(inner, true);
    scrollPosition = scroller->getViewPosition();
    // Lets the scroller hear mouse events that land on the thumbnails and other nested children.
    inner->addMouseListener(scroller, true);

    // Parked with the size it was built at until an opening places it.
    if (slidingPanel != nullptr)
    {
        // The positioner goes first, so that leaving the parent cannot change the size the
        // children were laid out for.
        slidingPanel->setPositioner(nullptr);
        if (juce::Component* parent = slidingPanel->getParentComponent())
            parent->removeChildComponent(slidingPanel.get());
    }
    // Done last, when the thumbnails and the frame exist, so a choice made before the build shows
    // up in it.
    setSelectedIndex(chosenIndex);
}

// Deletes the grid and what surrounds it, but not the opener. The pointers into the deleted tree
// are reset together: a null scroller and an empty thumbnail vector are what allow buildList to
// build again, and buttonClicked compares against the others.
void GenericImageList::clearList()
{
    if (openerMode)
        deletePanels();
    else
    {
        // A framed list's frame goes with its thumbnails, so that a rebuild
        // does not stack a second frame over the first.
        for (juce::Component* part : framedParts)
            delete part;
        framedParts.clear();
        delete scroller;
    }
    scroller = nullptr;
    inner = nullptr;
    selectionFrame = nullptr;
    closeButton = nullptr;
    autoCloseBox = nullptr;
    thumbnails.clear();
}

void GenericImageList::moveSelectionFrameTo(juce::Component* thumbnail)
{
    if (selectionFrame == nullptr || thumbnail == nullptr)
        return;
    // The same 3 pixel margin as in addSelectionFrame. The frame is brought to the front because
    // thumbnails added after it would otherwise cover its edge.
    selectionFrame->setTopLeftPosition(thumbnail->getX() - 3, thumbnail->getY() - 3);
    selectionFrame->toFront(false);
}

// Selects without reporting to the callback. The index is stored even when no thumbnail exists for
// it, so a cleared or lazy list still updates the opener's picture and marks the item at its next
// build.
void GenericImageList::setSelectedIndex(int index)
{
    chosenIndex = index;
    juce::ImageButton* thumbnail = index >= 0 && index < int(thumbnails.size()) ? thumbnails[size_t(index)] : nullptr;
    if (thumbnail != nullptr)
        moveSelectionFrameTo(thumbnail);
    if (opener != nullptr)
        showOnOpener(getItemImage(index));
    if (thumbnail != nullptr)
    {
        // Scrolled so that the chosen row shows below one and a half rows.
        int top = thumbnail->getY();
        if (top > itemSize + itemSize / 2)
            top -= itemSize + itemSize / 2;
        // Just remembered here; openSlidingPanel applies it. With size 107 the threshold is 160,
        // so a thumbnail at y 245 gives 85, while the first row at y 5 gives 0.
        scrollPosition = {0, top < 10 ? 0 : top};
    }
}

// The opener's name holds the state of the sliding panel: openSlidingPanel and slideList switch
// it, and it decides here whether a press opens or closes. A pop-over leaves the name alone, so a
// press on its opener opens it anew. Buttons not known to the list are ignored.
void GenericImageList::buttonClicked(juce::Button* button)
{
    const juce::String name = button->getName();
    if (button == opener && name == "ImageButtonClosed")
    {
        if (popOver)
            openPopOver();
        else
            openSlidingPanel();
        return;
    }
    if (button == opener && name == "ImageButtonOpened")
    {
        slideList();
        return;
    }
    if (button == closeButton)
    {
        // A framed list has no panel to slide away, so closing is left to the listener.
        if (framedInline)
        {
            if (cancelListener != nullptr)
                cancelListener->controlChanged(button);
        }
        else
            slideList();
        return;
    }
    if (std::find(thumbnails.begin(), thumbnails.end(), button) != thumbnails.end())
        thumbnailChosen(button);
}

void GenericImageList::openPopOver()
{
    if (lazy)
        buildList(false);
    juce::Component* main = mainComponent();
    if (popOverPanel == nullptr || main == nullptr)
        return;
    if (popOverBox != nullptr)
    {
        // A dismissed box is kept until this point. Its owner is cleared first, so that ending its
        // modal state does not reach controlChanged during the new opening.
        popOverBox->owner = nullptr;
        if (!popOverBox->isDismissed())
            WidgetHost::current().exitModalComponent(popOverBox.get());
        popOverBox.reset();
    }
    // The box points at the opener, whose area has to be given in the main component's
    // coordinates.
    popOverBox = std::make_unique<SxCallOutBox>(*popOverPanel, main->getLocalArea(opener, opener->getLocalBounds()),
                                                main, false);
    popOverBox->owner = this;
    WidgetHost::current().enterModalComponent(popOverBox.get(), false);
    open = true;
}

void GenericImageList::openSlidingPanel()
{
    // A press during a slide is dropped, so an animation under way is not restarted from a halfway
    // position.
    if (isPanelAnimating())
        return;
    // A lazy list has no panel until this call, so the null check has to come after it.
    if (lazy)
        buildList(false);
    juce::Component* main = mainComponent();
    if (slidingPanel == nullptr || main == nullptr)
        return;
    juce::Component* controls = effectControlPanel();
    const int width = fullWindow ? main->getWidth() : panelWidth;
    const int height = fullWindow ? main->getHeight() : controls != nullptr ? controls->getHeight() : panelWidth;
    const int top = fullWindow ? 0 : panelTop;
    const int ms = fullWindow ? 0 : slideMs;
    const int e = fullWindow ? 0 : panelOverhang;

    juce::Component& panel = *slidingPanel;
    // The panel moves from nowhere into the main component and starts just past its right edge:
    // with a main width of 1000 it lies at x 1001 and is 306 wide.
    main->addAndMakeVisible(panel);
    apply(panel,
          juce::String::formatted("%d + 1, %d, left + %d + %d, top + %d", main->getWidth(), top, width, e, height));
    panel.addKeyListener(this);
    panel.grabKeyboardFocus();
    const juce::Rectangle<int> bounds = panel.getBounds();
    // The target leaves the overhang beyond the edge: 1001 + 50 - 306 - 1 = 744, which is 1000 -
    // 256. In full-window mode the same sum gives 0.
    animator.animateComponent(&panel, bounds.withX(bounds.getX() + e - bounds.getWidth() - 1), 1.0f, ms, false, 0.5,
                              0.5, EasingCurve::backOut);
    if (scroller != nullptr)
        scroller->setViewPosition(scrollPosition);
    // The duration is 0 in full-window mode, hence the floor of 1 ms. panelOutTimer is stopped
    // because it would take the panel off the screen again.
    startTimer(panelInPlaceTimer, juce::jmax(1, ms));
    stopTimer(panelOutTimer);
    opener->setName("ImageButtonOpened");
    if (!fullWindow)
        WidgetHost::current().enterModalComponent(&panel, false);
    // The setting is shared between lists, so the box may be out of date since it was built.
    if (autoCloseBox != nullptr)
        autoCloseBox->setChecked(shouldCloseImageList());
    open = true;
}

void GenericImageList::slideList()
{
    if (slidingPanel == nullptr || isPanelAnimating())
        return;
    juce::Component* main = mainComponent();
    const int distance = fullWindow && main != nullptr ? main->getWidth() : panelWidth;
    const int ms = fullWindow ? 0 : slideMs;
    juce::Component& panel = *slidingPanel;
    const juce::Rectangle<int> bounds = panel.getBounds();
    // Moves the panel back to where the opening started: 744 + 256 + 1 = 1001 in a main component
    // 1000 wide.
    animator.animateComponent(&panel, bounds.withX(bounds.getX() + distance + 1), 1.0f, ms, false, 0.5, 0.5,
                              EasingCurve::backIn);
    // Two timers share the end of the slide: one takes the panel off the window, the other ends
    // the modal state and clears a lazy list. Their callbacks check for a missing panel, so either
    // may come first.
    startTimer(panelOutTimer, juce::jmax(1, ms));
    startTimer(panelClosedTimer, juce::jmax(1, ms));
    // Otherwise a late in-place callback would put the panel back on screen.
    stopTimer(panelInPlaceTimer);
    if (opener != nullptr)
        opener->setName("ImageButtonClosed");
    open = false;
}

// Records the choice, then reports it according to the mode. The report is deferred on each path,
// so the callback runs outside the thumbnail's own click handling. Picks made before a pending
// report is delivered merge into one that carries the latest index.
void GenericImageList::thumbnailChosen(juce::Button* thumbnail)
{
    // Remembered so that the next opening of the sliding panel shows the same part of the grid.
    if (scroller != nullptr)
        scrollPosition = scroller->getViewPosition();
    chosenIndex = thumbnail->getName().getIntValue();
    moveSelectionFrameTo(thumbnail);
    if (opener == nullptr)
    {
        triggerAsyncUpdate();
        return;
    }
    showOnOpener(getItemImage(chosenIndex));
    if (popOver)
    {
        triggerAsyncUpdate();
        open = false;
        if (popOverBox != nullptr && !popOverBox->isDismissed())
            popOverBox->releaseAttemptWhenModal();
        return;
    }
    if (shouldCloseImageList())
    {
        // The slide goes first and the report follows from reportTimer. By then a lazy list may
        // have been cleared, which does no harm because the report needs chosenIndex and not the
        // thumbnail. Another pick during the slide restarts the timer.
        slideList();
        startTimer(reportTimer, reportDelayMs);
        open = false;
    }
    else
        triggerAsyncUpdate();
}

void GenericImageList::controlChanged(juce::Component* source)
{
    // The null checks keep a null source from matching a box that does not exist.
    if (source == autoCloseBox && autoCloseBox != nullptr)
        setShouldCloseImageList(autoCloseBox->isChecked());
    else if (source != nullptr && source == popOverBox.get())
        open = false; // dismissed; the box is kept until the next opening
}

void GenericImageList::removeAutoCloseBox()
{
    if (autoCloseBox == nullptr)
        return;
    // Taken out of framedParts before it is deleted, or clearList would delete it a second time. A
    // later rebuild makes a new box.
    framedParts.erase(std::remove(framedParts.begin(), framedParts.end(), autoCloseBox), framedParts.end());
    delete autoCloseBox;
    autoCloseBox = nullptr;
}

void GenericImageList::timerCallback(int timerId)
{
    // These timers repeat by nature; stopping them here makes each start count once.
    stopTimer(timerId);
    juce::Component* main = mainComponent();
    switch (timerId)
    {
    case panelInPlaceTimer:
        // The glide ended at fixed numbers. An expression for the same place takes over, so that
        // the panel stays at the right edge when the window changes size; at a width of 1000 it
        // gives 744 again.
        if (slidingPanel == nullptr)
            break;
        if (fullWindow)
            apply(*slidingPanel, "0, 0, left + parent.width, top + parent.height");
        else if (effectControlPanel() != nullptr)
            apply(*slidingPanel, juce::String::formatted("parent.width - %d, %d, left + %d + %d, top + "
                                                         "effectControlComponent.height",
                                                         panelWidth, panelTop, panelWidth, panelOverhang));
        else
            apply(*slidingPanel,
                  juce::String::formatted("parent.width - %d, %d, left + %d + %d, top + %d", panelWidth, panelTop,
                                          panelWidth, panelOverhang, slidingPanel->getHeight()));
        break;
    case panelOutTimer:
        if (slidingPanel == nullptr)
            break;
        // Parked past the right edge by the main component's present size, which may have changed
        // since the opening.
        if (main != nullptr)
        {
            const juce::Component* controls = effectControlPanel();
            const int width = fullWindow ? main->getWidth() : panelWidth;
            const int height = fullWindow            ? main->getHeight()
                               : controls != nullptr ? controls->getHeight()
                                                     : slidingPanel->getHeight();
            apply(*slidingPanel,
                  juce::String::formatted("%d+1, %d, left + %d + %d, top + %d", main->getWidth(),
                                          fullWindow ? 0 : panelTop, width, fullWindow ? 0 : panelOverhang, height));
        }
        // Undoes the addKeyListener of the opening. The panel is detached but still owned by
        // slidingPanel, so it can be opened again.
        slidingPanel->removeKeyListener(this);
        if (juce::Component* parent = slidingPanel->getParentComponent())
            parent->removeChildComponent(slidingPanel.get());
        break;
    case reportTimer:
        triggerAsyncUpdate();
        break;
    case panelClosedTimer:
        // The modal state has to end before clearList, which deletes the panel.
        if (slidingPanel != nullptr)
            WidgetHost::current().exitModalComponent(slidingPanel.get());
        if (lazy)
            clearList();
        break;
    default:
        break;
    }
}

// Reads the index at delivery, so the callback gets the latest choice.
void GenericImageList::handleAsyncUpdate()
{
    if (callback != nullptr)
        callback->imageListItemChosen(this, chosenIndex);
}

// Escape takes the same path as the close button, so a slide under way ignores it. It counts as
// handled even without a close button; other keys are passed on.
bool GenericImageList::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    if (closeButton != nullptr)
        buttonClicked(closeButton);
    return true;
}
