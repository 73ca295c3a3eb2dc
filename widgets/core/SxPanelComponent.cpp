/*
 * Builds a panel's frame from image strips and flat colour, all laid out by expressions relative
 * to the panel's size. buildFrame puts the pieces into one container, back to front, and calls
 * addTitleLabel for the top bar and the title. The container and its pieces are plain children,
 * while the title label is held by a unique_ptr and must be detached before the children are
 * deleted. Derived dialogs add their own controls to the panel after the frame, so these lie over
 * it.
 */
#include "widgets/core/SxPanelComponent.h"

#include "widgets/core/ActivityIndicator.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"

HorizontalTileComponent::HorizontalTileComponent(const juce::String& leftName, const juce::String& middleName,
                                                 const juce::String& rightName)
    : leftImage(loadInterfaceImage(leftName)), middleImage(loadInterfaceImage(middleName)),
      rightImage(loadInterfaceImage(rightName))
{
}

void HorizontalTileComponent::paint(juce::Graphics& g)
{
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    const int w = getWidth(), h = getHeight();
    // Halving truncates. With caps 20 and 21 pixels wide in a 400-pixel bar, both slots are 10
    // wide and the middle takes 380. A missing image has width 0, so the middle fills its slot.
    const int l = leftImage.getWidth() / 2, r = rightImage.getWidth() / 2;
    const auto slice = [&](const juce::Image& image, int x, int width)
    {
        if (image.isValid())
            g.drawImage(image, x, 0, width, h, 0, 0, image.getWidth(), image.getHeight());
    };
    slice(leftImage, 0, l);
    slice(middleImage, l, w - r - l);
    slice(rightImage, w - r, r);
}

SxPanelComponent::SxPanelComponent(bool withoutTopBar, bool extraMargin)
    : SxComponent(juce::String()), noTopBar(withoutTopBar), extraBottomMargin(extraMargin)
{
}

SxPanelComponent::~SxPanelComponent()
{
    // The title label is held by its pointer, shown or not.
    if (titleLabel != nullptr)
        removeChildComponent(titleLabel.get());
    // Also deletes what derived classes added directly to the panel, such as a dialog's text box
    // and buttons.
    deleteAllChildren();
}

// The order of the add calls is the stacking order. A second call would put another container over
// the first and replace the title label.
void SxPanelComponent::buildFrame()
{
    auto* container = new SxComponent("mainContainer");
    addAndMakeVisible(container);
    container->setBounds(juce::String("0,0, left + parent.width, top + parent.height"));
    addTitleLabel(container);

    const auto add = [container](juce::Component* piece, const juce::String& bounds)
    {
        container->addAndMakeVisible(piece);
        SxBounds::apply(*piece, bounds);
    };
    auto* band = new HorizontalTileComponent("ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right");
    // JUCE does not paint what lies behind an opaque component, so the three images have to cover
    // the whole band.
    band->setOpaque(true);
    add(band, noTopBar ? "0, 0, left + parent.width, top + parent.height - 27"
                       : "0, 27, left + parent.width, top + parent.height - 27 - 27");

    auto* bottom =
        new HorizontalTileComponent("ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right");
    bottom->setOpaque(true);
    add(bottom, "0, parent.height - 27, left + parent.width, top+27");

    auto* topInset = new SxImageComponent("topInsetImgComp");
    topInset->showImageStretched("ui_inset-rpanel-top");
    add(topInset, noTopBar ? "3, 23, left+parent.width - 6, top+27" : "3, 30, left+parent.width - 6, top+27");

    auto* centerInset = new SxImageComponent("centerInsetImgComp");
    centerInset->showImageStretched("ui_inset-rpanel-center");
    // extraBottomMargin is tested first and wins when both flags are set. At height 150 it gives
    // 150 - 27 - 27 - 10 = 86 pixels instead of 96.
    add(centerInset, extraBottomMargin ? "3, 27, left+parent.width - 6, top+parent.height - 27 - 27 - 10"
                     : noTopBar        ? "3, 23, left+parent.width - 6, top+parent.height - 27"
                                       : "3, 27, left+parent.width - 6, top+parent.height - 27 - 27");

    // Lies over the centre inset but starts 2 pixels further in on each side, so the inset shows
    // as a thin edge left and right.
    auto* fill = new ColorComponent();
    fill->colour = juce::Colour(32, 32, 32);
    fill->setOpaque(true);
    add(fill, extraBottomMargin ? "5, 27, left+parent.width - 10, top+parent.height - 27 - 27 - 10"
              : noTopBar        ? "5, 23, left+parent.width - 10, top+parent.height - 27"
                                : "5, 27, left+parent.width - 10, top+parent.height - 27 - 27");
}

void SxPanelComponent::addTitleLabel(juce::Component* container)
{
    if (!noTopBar)
    {
        auto* bar = new HorizontalTileComponent("ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right");
        container->addAndMakeVisible(bar);
        bar->setBounds(juce::String("0, 0, left+parent.width, top+27"));
    }
    // Created even without a top bar, so that setTitle and getTitleLabel work; it is then no child
    // and is not drawn.
    titleLabel = std::make_unique<SxLabel>("SxPanelComponentTitleLabel", title);
    titleLabel->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    titleLabel->setJustificationType(juce::Justification::centred);
    if (!noTopBar)
    {
        addAndMakeVisible(titleLabel.get());
        // The expression centres the label by its own width, so that is set first: in a 400-pixel
        // panel x becomes 200 - 95 = 105.
        titleLabel->setSize(190, 23);
        titleLabel->setBounds(juce::String("(parent.width / 2) - (width / 2), 3, left + 190, top + 23"));
    }
}

// Works before and after buildFrame: an earlier title is stored and picked up when the label is
// created.
void SxPanelComponent::setTitle(const juce::String& newTitle)
{
    title = newTitle;
    if (titleLabel != nullptr)
        titleLabel->setText(title, juce::sendNotification);
}

SxDialogPanelComponent::SxDialogPanelComponent() : SxPanelComponent(false, false)
{
}

// Added to the panel itself, so after buildFrame the strip lies over the frame and the title
// label.
void SxDialogPanelComponent::addTitleBar()
{
    auto* bar =
        new HorizontalTileComponent("ui_inset-rpanel-center", "ui_inset-rpanel-center", "ui_inset-rpanel-center");
    addAndMakeVisible(bar);
    bar->setBounds(juce::String("0, 0, left+parent.width, top+27"));
}
