#pragma once

#include "widgets/core/SxComponent.h"

#include <memory>
#include <vector>

class HalfSizeImageButton;
class SxTool;

// One entry of a tool bar: the tool it activates, the options shown beside
// the bar while it is current (owned), and copies of the tool's button images.
class SxToolLayoutComponent
{
public:
    virtual ~SxToolLayoutComponent();

    SxTool* tool = nullptr; // not owned
    std::unique_ptr<juce::Component> optionsComponent;
    juce::String name;
    bool selected = false;
    juce::Image normalImage, overImage, downImage;
};

// A horizontal tool bar: a button per registered canvas tool, a divider and,
// to its right, the options of the current tool, centred in the controller.
// A click on a tool's button activates the tool on the image view; a second
// click on the current one switches it off and on again.
class SxToolLayoutController : public SxComponent, public juce::Button::Listener
{
public:
    SxToolLayoutController();
    ~SxToolLayoutController() override;

    virtual void addEntry(std::unique_ptr<SxToolLayoutComponent> entry);
    // An entry from the tool's three button images and the options (taken over).
    virtual void addTool(const juce::String& name, std::unique_ptr<juce::Component> options, SxTool* tool);
    virtual void toggleCurrentTool();
    virtual void selectEntry(SxToolLayoutComponent* entry);
    // Builds the bar from the entries (once they are all added); with no
    // entry there is nothing to build.
    virtual void buildLayout();

    void buttonClicked(juce::Button* button) override;

    SxToolLayoutComponent* getCurrentEntry() const { return currentEntry; }
    const std::vector<std::unique_ptr<SxToolLayoutComponent>>& getEntries() const { return entries; }
    const std::vector<HalfSizeImageButton*>& getButtons() const { return buttons; }
    SxComponent* getInsideComponent() const { return insideComponent; }
    SxComponent* getCurrentToolComponent() const { return currentToolComponent; }

private:
    void showImages(SxToolLayoutComponent& entry, bool asCurrent);
    HalfSizeImageButton* buttonFor(const SxToolLayoutComponent* entry) const;
    // Takes the entries' options out of the bar's containers (they stay the entries').
    void detachOptions();

    std::vector<std::unique_ptr<SxToolLayoutComponent>> entries;
    std::vector<HalfSizeImageButton*> buttons; // children of the bar
    SxToolLayoutComponent* currentEntry = nullptr;
    SxComponent* insideComponent = nullptr;      // child
    SxComponent* currentToolComponent = nullptr; // child of insideComponent

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxToolLayoutController)
};
