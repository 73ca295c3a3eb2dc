/*
 * Three controls composed from smaller widgets: a pop-up list, a strip of image buttons and a
 * captioned segment switch. The list keeps its items as data; showPopover() turns them into row
 * buttons inside a scroller and lends that scroller to a call-out box. Choosing a row or
 * dismissing the box ends in closeBox(), which takes the scroller back. The strip shows its
 * buttons only after layoutButtons() has run. The switch stores a chosen index in the bound int
 * and then tells its listener.
 */
#include "widgets/controls/SxPopoverAndSegments.h"

#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/WidgetHost.h"

SxPopoverComboBox::SxPopoverComboBox(const juce::String& name, int width, int maximumHeight, bool flag)
    : SxComponent(juce::String()), listWidth(width), maximumListHeight(maximumHeight), callOutFlag(flag)
{
    setName(name);
}

SxPopoverComboBox::~SxPopoverComboBox()
{
    // Closing first brings a lent scroller back under this component and clears the box's owner
    // pointer before this object goes.
    closeBox();
    if (scroller != nullptr && scroller->getParentComponent() != this)
        delete scroller; // otherwise deleted with the other children
}

void SxPopoverComboBox::addItem(const juce::String& text)
{
    items.push_back({text, {}});
}

void SxPopoverComboBox::addImageItem(const juce::String& text, const juce::Image& image)
{
    items.push_back({text, image});
}

SxImageButton* SxPopoverComboBox::makeRowButton(int index) const
{
    const Item& item = items[size_t(index)];
    // The button's name carries the item index. buttonClicked() reads it back, so the name must
    // stay a plain number.
    auto* button = new SxImageButton(juce::String(index));
    if (item.image.isValid())
        button->setImages(false, true, true, item.image, 0.9f, {}, item.image, 1.0f, {}, item.image, 1.0f, {}, 0.0f);
    else
    {
        // Invisible at rest, lit under the pointer and while pressed.
        const juce::Image lit = loadInterfaceImage("ShareTableButton_Down");
        // Proportions are not kept, so the highlight stretches over the row, and the zero
        // threshold at the end lets transparent areas take clicks too.
        button->setImages(false, true, false, lit, 0.0f, {}, lit, 1.0f, {}, lit, 1.0f, {}, 0.0f);
    }
    button->setEnabled(true);
    return button;
}

bool SxPopoverComboBox::showPopover(juce::Component* anchor)
{
    // Row clicks go to the callback: without one the list stays closed.
    if (callback == nullptr || callOutBox != nullptr || anchor == nullptr)
        return false;
    const int count = int(items.size());
    // Each row takes its height plus 3 pixels for the separator: ten rows of 32 need 350. A
    // maximum of 200 limits the visible part to 200, while the content stays 350 high and scrolls.
    const int listHeight = std::min((rowHeight + 3) * count, maximumListHeight);

    // The scroller and its content are made at the first showing and reused afterwards; the rows
    // alone are replaced.
    if (scroller == nullptr)
    {
        scroller = new SxScroller("SxPopoverComponentScroller");
        addAndMakeVisible(scroller);
        scroller->setScrollBarsShown(true, false);
        scroller->setScrollBarThickness(10);
        scroller->horizontal = false;
        content = new SxComponent("SxLayoutComponentScrollerInsideComponent");
        scroller->setViewedComponent(content, true);
        content->addMouseListener(scroller, true);
    }
    scroller->setBounds(0, 0, listWidth, listHeight);
    scroller->setVisible(true);

    // Rows outlive closeBox(), which may run inside a click of one of them. They are deleted here,
    // at the next showing, before the new ones are made.
    content->deleteAllChildren();
    content->setSize(listWidth, (rowHeight + 3) * count);
    const int width = content->getWidth();
    int y = 0;
    for (int i = 0; i < count; ++i)
    {
        SxImageButton* row = makeRowButton(i);
        content->addAndMakeVisible(row);
        row->setBounds(0, y, width, rowHeight);
        row->addListener(this);
        auto* label = new juce::Label("popovercomboBoxLabel" + juce::String(i), items[size_t(i)].text);
        label->setFont(juce::Font(14.0f, juce::Font::plain));
        label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
        label->setJustificationType(juce::Justification::centred);
        // The label covers the whole row, so it must let the mouse through for the row button to
        // receive clicks.
        label->setInterceptsMouseClicks(false, false);
        row->addAndMakeVisible(label);
        SxBounds::apply(*label, "0, 0, left + parent.width, top + parent.height");

        auto* separator = new SxImageComponent();
        separator->showImageStretched("breaker-bar_share");
        separator->setInterceptsMouseClicks(false, false);
        content->addAndMakeVisible(separator);
        // With rows of 32 the first line lies at y = 33 and the next row starts at 35.
        separator->setBounds(3, y + rowHeight + 1, width - 6, 1);
        y += rowHeight + 3;
    }

    juce::Component* main = WidgetHost::current().getMainComponent();
    // The anchor's own window serves when there is no main component. The anchor's rectangle is
    // converted to that window's coordinates, because the box receives the two together.
    juce::Component* window = (main != nullptr ? main : anchor)->getTopLevelComponent();
    callOutBox =
        new SxCallOutBox(*scroller, window->getLocalArea(anchor, anchor->getLocalBounds()), window, callOutFlag);
    callOutBox->owner = this;
    WidgetHost::current().enterModalComponent(callOutBox, false);
    return true;
}

void SxPopoverComboBox::closeBox()
{
    if (callOutBox == nullptr)
        return;
    // The member is cleared before anything else, so a nested call returns at once and
    // controlChanged() no longer recognises this box.
    SxCallOutBox* box = std::exchange(callOutBox, nullptr);
    box->owner = nullptr;
    if (!box->isDismissed())
        WidgetHost::current().exitModalComponent(box);
    // The scroller comes back to the combo box, which owns it.
    addChildComponent(scroller);
    scroller->setVisible(false);
    // Deleted last, when the scroller already has its old parent again.
    delete box;
}

void SxPopoverComboBox::buttonClicked(juce::Button* row)
{
    const int index = row->getName().getIntValue();
    // The callback runs while the box is still open, so a showPopover() call made from it returns
    // false.
    if (callback != nullptr)
        callback->popoverItemChosen(this, index);
    closeBox();
}

void SxPopoverComboBox::controlChanged(juce::Component* source)
{
    if (source == nullptr || source != callOutBox)
        return;
    // Unlike after a row click, the box goes first here, so the callback finds the list closed and
    // may open it again.
    closeBox();
    if (callback != nullptr)
        callback->popoverControlChanged(this);
}

SxTiledButtons::SxTiledButtons(bool isCentred) : SxComponent(juce::String()), centred(isCentred)
{
}

SxTiledButtons::~SxTiledButtons()
{
    // The labels are children of the buttons and go first. A component leaves its parent when it
    // is deleted, so the holder keeps no pointer to a deleted button.
    labels.clear();
    buttons.clear();
    pictures.clear();
}

void SxTiledButtons::addButton(const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                               const juce::String& text)
{
    auto* button = new SxImageButton("newButton");
    // Clicks count only where the artwork is at least half opaque.
    button->setImages(true, true, true, normal, 0.9f, {}, over, 1.0f, {}, down, 1.0f, {}, 0.5f);
    // A button and its text share one index across the two arrays; layoutButtons() relies on that.
    buttons.add(button);
    texts.add(text);
}

void SxTiledButtons::addPicture(const juce::Image& image)
{
    auto* picture = new SxImageComponent("newComp");
    picture->setImage(image);
    picture->setInterceptsMouseClicks(false, false);
    pictures.add(picture);
}

// Rebuilds the strip from scratch, so it can run again after more buttons are added. The buttons
// survive because the array owns them, while the labels and the holder are made anew. The buttons
// are taken out of the old holder before it is deleted, so it cannot treat them as its children.
void SxTiledButtons::layoutButtons()
{
    labels.clear();
    for (auto* button : buttons)
        if (auto* parent = button->getParentComponent())
            parent->removeChildComponent(button);
    removeAllChildren();
    delete std::exchange(holder, nullptr);

    const int n = buttons.size();
    int w = 0, h = 0;
    if (n > 0)
    {
        // The first button's image sets the size for the whole strip, at half its pixels: three
        // buttons with a 120 x 80 image are 60 x 40 each, on a holder 180 wide.
        const juce::Image normal = buttons[0]->getNormalImage();
        w = normal.getWidth() / 2;
        h = normal.getHeight() / 2;
    }
    holder = new SxComponent(juce::String());
    addAndMakeVisible(holder);
    const juce::String size = juce::String(n * w) + ", top + parent.height";
    // Centred in a parent 300 wide, a holder of 180 starts at 150 - 90 = 60.
    holder->setBounds(centred ? "(parent.width / 2) - (width / 2), 0, left + " + size : "0, 0, left + " + size);
    for (int i = 0; i < n; ++i)
    {
        SxImageButton* button = buttons[i];
        button->setName(juce::String(i));
        button->setBounds(i * w, 0, w, h);
        // Removing first keeps a single registration however often the layout runs.
        button->removeListener(this);
        button->addListener(this);
        holder->addAndMakeVisible(button);
        button->toFront(false);
        auto* label = labels.add(new juce::Label("SxTiledButtonsLabel", texts[i]));
        label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
        label->setJustificationType(juce::Justification::centred);
        label->setInterceptsMouseClicks(false, false);
        button->addAndMakeVisible(label);
        label->setSize(190, 23);
        // Centring uses the label's present size and its parent's, so it has to follow both steps
        // above.
        label->setCentreRelative(0.5f, 0.5f);
    }
}

SxLabelSegmentController::SxLabelSegmentController(const juce::String& name, const juce::String& labelText, int* bound,
                                                   bool beside, bool compact)
    : SxComponent(juce::String()), labelBeside(beside), boundValue(bound)
{
    setName(name);
    label = makeCaptionLabel("SxLabelSegmentControllerLabel", labelText);
    addAndMakeVisible(label);
    label->setBounds(0, 0, 190, 20);
    label->setJustificationType(juce::Justification::left);

    segments = new SegmentController(true);
    segments->setName("presetSegmentController");
    addAndMakeVisible(segments);
    segments->setBounds(compact ? "8, 20, left + parent.width - 8, top + 22"
                                : "8, 20, left + parent.width - 8, top + 27");
    segments->callback = this;

    if (beside)
    {
        label->setTopLeftPosition(0, 3);
        // With a caption 60 wide in a control 300 wide, the segments start at 65 and take 300 - 65
        // = 235, up to the right edge. The width is read once, so a later change of caption does
        // not move them.
        const juce::String width(label->getTextWidth());
        segments->setBounds(width + " + 5, 0, left + parent.width - " + width + " - 5, top + " +
                            (compact ? "22" : "27"));
    }
}

void SxLabelSegmentController::segmentSelected(int index, juce::Component*)
{
    // The index is kept even without a bound value, and update() then shows it again. The listener
    // comes last so that it finds the new index already in the model.
    selectedIndex = index;
    if (boundValue != nullptr)
        *boundValue = index;
    if (listener != nullptr)
        listener->controlChanged(this);
}

void SxLabelSegmentController::update()
{
    if (boundValue != nullptr)
        selectedIndex = *boundValue;
    segments->setSelectedSegment(selectedIndex);
}

void SxLabelSegmentController::setSegmentTitles(const juce::String& text)
{
    juce::StringArray titles;
    juce::String rest = text;
    while (rest.isNotEmpty())
    {
        const int comma = rest.indexOfChar(',');
        const juce::String title = comma < 0 ? rest : rest.substring(0, comma);
        titles.add(title);
        // The title acts here as a set of characters to strip. It holds no comma, so stripping
        // stops at the next one and removes exactly the title: "Low,,High" becomes ",,High", and
        // then "High" once the commas go. A trailing comma therefore adds no empty title, while a
        // leading one does.
        rest = rest.trimCharactersAtStart(title);
        if (rest.isNotEmpty())
            rest = rest.trimCharactersAtStart(",");
        if (title.isEmpty() && comma < 0)
            break;
    }
    segments->clearSegments();
    // Empty text gives two blank segments, and a single title ends up with three.
    if (titles.size() < 2)
    {
        titles.add(" ");
        titles.add(" ");
    }
    for (const juce::String& title : titles)
        segments->addSegments(title, 1);
    // The buttons are rebuilt once, after the whole set of titles is in place.
    segments->rebuildButtons();
}

juce::String SxLabelSegmentController::getSegmentTitles() const
{
    juce::String result;
    for (const juce::String& title : segments->getSegmentTitles())
    {
        // "Low" and "High" give "Low,High", a form that setSegmentTitles() splits again.
        if (result.isNotEmpty())
            result << ",";
        result << title;
    }
    return result;
}
