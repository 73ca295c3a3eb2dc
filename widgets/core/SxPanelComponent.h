#pragma once

#include "widgets/core/SxComponent.h"

class SxLabel;

// A bar drawn from three image slices at half their pixel width: left cap,
// stretched middle, right cap, each over the full height.
class HorizontalTileComponent : public SxFrameworkComponent<juce::Component>
{
public:
    HorizontalTileComponent(const juce::String& leftName, const juce::String& middleName,
                            const juce::String& rightName);

    void paint(juce::Graphics& g) override;

    juce::Image leftImage, middleImage, rightImage;
};

// A framed panel: an optional 27-pixel top bar with a centred title, a
// 27-pixel bottom bar, insets and a dark body. Built in two steps: construct,
// give it a size, then buildFrame(), since every piece is placed relative to it.
class SxPanelComponent : public SxComponent
{
public:
    SxPanelComponent(bool noTopBar, bool extraBottomMargin);
    ~SxPanelComponent() override;

    virtual void buildFrame();
    // Adds the top bar to the container and the title label to the panel.
    virtual void addTitleLabel(juce::Component* container);
    void setTitle(const juce::String& title);

    SxLabel* getTitleLabel() const { return titleLabel.get(); }

protected:
    const bool noTopBar, extraBottomMargin;
    juce::String title;
    // Owned by the panel; a child only when the panel has a top bar.
    std::unique_ptr<SxLabel> titleLabel;
};

// The panel as the frame of a dialog.
class SxDialogPanelComponent : public SxPanelComponent
{
public:
    SxDialogPanelComponent();

    // A title-bar strip directly on the panel.
    virtual void addTitleBar();
};
