/*
 * Shows a row of image buttons of which one at a time is drawn as selected. Segments are added
 * first, then layoutSegments creates their container, places and labels the buttons and selects
 * the first. Buttons, images and titles are parallel lists, so one index addresses a segment in
 * all three. A click recovers that index from the button's name, moves the selection and then
 * informs the callback, whereas setSelectedSegment called directly changes the look without
 * reporting anything.
 */
#include "panels/PresetSegmentController.h"

#include "widgets/core/SxLabel.h"

PresetSegmentController::PresetSegmentController(bool isCentred) : centred(isCentred)
{
}

PresetSegmentController::~PresetSegmentController()
{
    // The buttons sit in the container; they go first.
    buttons.clear();
    container.reset();
}

void PresetSegmentController::applyImages(SxImageButton& button, const SegmentImages& segment)
{
    button.setImages(false, true, false, segment.normal, 1.0f, juce::Colours::transparentBlack, segment.over, 1.0f,
                     juce::Colours::transparentBlack, segment.down, 1.0f, juce::Colours::transparentBlack, 0.5f);
}

// The label is found by component ID among the button's children, since no pointer to it is kept;
// a button without such a label is left unchanged.
void PresetSegmentController::setLabelColour(SxImageButton& button, juce::Colour colour)
{
    for (juce::Component* child : button.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child);
            label != nullptr && label->getComponentID() == "SxTiledButtonsLabel")
            label->setColour(juce::Label::textColourId, colour);
}

// The first segment's artwork sets the width for the whole row: a 200 pixel image gives segments
// 100 wide. The height is the component's own at this moment, so it needs its size before segments
// are added.
void PresetSegmentController::addSegment(const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                                         const juce::String& title)
{
    auto button = std::make_unique<SxImageButton>("newButton");
    images.push_back({normal, over, down});
    applyImages(*button, images.back());
    buttons.push_back(std::move(button));
    titles.add(title);
    // Artwork is drawn at half its pixel size.
    segmentWidth = images.front().normal.getWidth() / 2;
    segmentHeight = juce::Component::getHeight();
}

void PresetSegmentController::layoutSegments()
{
    const int count = int(buttons.size());
    container = std::make_unique<SxColorComponent>();
    container->setColor(SxArgbColor{0, 0, 0, 0});
    container->setName("segmentContainer");
    const juce::String width(segmentWidth * count);
    addAndMakeVisible(container.get());
    // Centred, five segments of 100 in a parent 800 wide start at 400 - 250 = 150.
    container->setBounds(centred ? "(parent.width / 2) - (width / 2), 0, left + " + width + ", top + parent.height"
                                 : "0, 0, left + " + width + ", top + parent.height");
    for (int i = 0; i < count; ++i)
    {
        SxImageButton& button = *buttons[size_t(i)];
        // The name carries the index that buttonClicked parses back, so it must stay a plain
        // number.
        button.setName(juce::String(i));
        button.setBounds(i * segmentWidth, 0, segmentWidth, segmentHeight);
        button.addListener(this);
        container->addAndMakeVisible(&button);
        button.toFront(false);
        auto* label = new SxLabel("SxTiledButtonsLabel", titles[i]);
        label->setComponentID("SxTiledButtonsLabel");
        label->setFont(juce::Font(13.0f, juce::Font::plain));
        label->setColour(juce::Label::textColourId, normalLabelColour);
        label->setJustificationType(juce::Justification::centred);
        label->setSize(190, 23);
        // Clicks pass through the label to the button beneath it.
        label->setInterceptsMouseClicks(false, false);
        button.addAndMakeVisible(label);
        label->setCentreRelative(0.5f, 0.5f);
    }
    // With no previous selection recorded, the call below only highlights segment 0 and restores
    // nothing.
    selectedIndex = -1;
    setSelectedSegment(0);
}

SxImageButton* PresetSegmentController::getSegmentButton(int index) const
{
    return juce::isPositiveAndBelow(index, int(buttons.size())) ? buttons[size_t(index)].get() : nullptr;
}

void PresetSegmentController::setSelectedSegment(int index)
{
    SxImageButton* chosen = getSegmentButton(index);
    if (chosen == nullptr)
        return;
    if (SxImageButton* previous = getSegmentButton(selectedIndex))
    {
        applyImages(*previous, images[size_t(selectedIndex)]);
        previous->addListener(this);
        setLabelColour(*previous, normalLabelColour);
    }
    const SegmentImages& chosenImages = images[size_t(index)];
    // The down image stands in for all three states, so hovering or pressing does not change a
    // selected segment.
    applyImages(*chosen, {chosenImages.down, chosenImages.down, chosenImages.down});
    setLabelColour(*chosen, selectedLabelColour);
    // The selected segment ignores clicks.
    chosen->removeListener(this);
    selectedIndex = index;
}

void PresetSegmentController::buttonClicked(juce::Button* button)
{
    if (!enabledFlag)
        return;
    const int index = button->getName().getIntValue();
    setSelectedSegment(index);
    if (callback != nullptr)
        callback->segmentSelected(index, this, button);
}

// The separate flag is what buttonClicked checks; selecting from code still works while disabled.
void PresetSegmentController::setEnabled(bool enabled)
{
    SxFrameworkComponent<juce::Component>::setEnabled(enabled);
    enabledFlag = enabled;
}
