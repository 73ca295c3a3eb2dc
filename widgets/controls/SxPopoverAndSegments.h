#pragma once

#include "widgets/core/SegmentController.h"
#include "widgets/core/SxComponent.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxOpensOnOthers.h"

class SxCallOutBox;
class SxScroller;

// A list of text rows (optionally with a picture each) that opens in a
// call-out pointing at an anchor, scrolls when it is taller than its maximum,
// and reports the chosen row's index, or the dismissal, to its callback. The
// rows are made afresh from the item texts at every showing; without a
// callback it does not open.
class SxPopoverComboBox : public SxComponent,
                          public juce::Button::Listener,
                          public SxControlChangedCallback,
                          public SxOpensOnOthers
{
public:
    SxPopoverComboBox(const juce::String& name, int listWidth, int maximumListHeight, bool callOutFlag);
    ~SxPopoverComboBox() override;
    void closeWhatItOpened() override { closeBox(); }

    virtual void setRowHeight(int height) { rowHeight = height; }
    virtual void addItem(const juce::String& text);
    virtual void addImageItem(const juce::String& text, const juce::Image& image);
    // Opens the list pointing at the anchor; false when it cannot open (no
    // callback, already open).
    virtual bool showPopover(juce::Component* anchor);

    void buttonClicked(juce::Button* row) override;
    void controlChanged(juce::Component* source) override;

    SxCallOutBox* getCallOutBox() const { return callOutBox; }
    SxScroller* getScroller() const { return scroller; }
    int getNumItems() const { return int(items.size()); }

    SxPopoverComboBoxCallback* callback = nullptr; // not owned

private:
    struct Item
    {
        juce::String text;
        juce::Image image; // null for a plain row
    };
    SxImageButton* makeRowButton(int index) const;
    void closeBox();

    int listWidth, maximumListHeight;
    bool callOutFlag;
    std::vector<Item> items;
    SxCallOutBox* callOutBox = nullptr; // owned while open
    SxScroller* scroller = nullptr;     // owned; a child of this while closed
    SxComponent* content = nullptr;     // owned by the scroller
    int rowHeight = 32;
};

// A row of image buttons of equal width with a text label on each. The
// buttons report nothing.
class SxTiledButtons : public SxComponent, public juce::Button::Listener
{
public:
    explicit SxTiledButtons(bool centred);
    ~SxTiledButtons() override;

    void addButton(const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                   const juce::String& text);
    void addPicture(const juce::Image& image);
    void layoutButtons();

    void buttonClicked(juce::Button*) override {}

    SxImageButton* getButton(int index) const { return buttons[index]; }
    juce::Component* getHolder() const { return holder; }

private:
    bool centred;
    juce::OwnedArray<SxImageButton> buttons;
    juce::StringArray texts;
    juce::OwnedArray<SxImageComponent> pictures;
    juce::OwnedArray<juce::Label> labels; // on the buttons
    SxComponent* holder = nullptr;        // child
};

// A caption and a segment control bound to an int of the model: choosing a
// segment writes the index, then tells the listener; update() shows the
// model's value and tells nobody.
class SxLabelSegmentController : public SxComponent, public SegmentControllerCallback
{
public:
    SxLabelSegmentController(const juce::String& name, const juce::String& labelText, int* boundValue, bool labelBeside,
                             bool compact);

    void setSize(int width, int height) override { SxComponent::setSize(width, height); }
    void update() override;
    void segmentSelected(int index, juce::Component* control) override;

    void setSegmentTooltip(const juce::String& text) { segments->commonTooltip = text; }
    void addSegmentTooltip(const juce::String& text) { segments->addSegmentTooltip(text); }
    void addSegments(const juce::String& title, int count) { segments->addSegments(title, count); }
    void clearSegments() { segments->clearSegments(); }
    void setSelectedSegment(int index) { segments->setSelectedSegment(index); }
    void rebuildSegments() { segments->rebuildButtons(); }
    void setSegmentFontHeight(int height) { segments->fontHeight = height; }
    void setBoundValue(int* value) { boundValue = value; }

    // Titles separated by commas (runs of commas count as one); fewer than
    // two titles get two single-space titles added.
    void setSegmentTitles(const juce::String& titles);
    juce::String getSegmentTitles() const;

    SegmentController* getSegmentController() const { return segments; }
    SxLabel* getLabel() const { return label; }
    int getSelectedIndex() const { return selectedIndex; }

    SxControlChangedCallback* listener = nullptr; // not owned

private:
    SegmentController* segments = nullptr; // child
    bool labelBeside;
    int* boundValue; // not owned
    int selectedIndex = 0;
    SxLabel* label = nullptr; // child
};
