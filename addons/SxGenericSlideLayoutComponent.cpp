/*
 * Slides a panel of controls in and out at the right edge of the main component. The constructor
 * makes the layout for the owner to fill; buildPanel then creates the tab and the container and
 * hands the layout to the scrolled content. From then on buttonClicked drives slideIn and
 * slideOut, and each slide starts an animation plus one-shot timers that finish it in
 * timerCallback. The tab's name holds the open or closed state that decides what the next click on
 * it does, and a running animation blocks both slides.
 */
#include "addons/SxGenericSlideLayoutComponent.h"

#include "widgets/controls/GenericImageList.h"
#include "widgets/core/EasingCurves.h"
#include "widgets/core/SxCheckbox.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxLayoutController.h"
#include "widgets/core/SxPanelComponent.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/SxTextButtons.h"
#include "widgets/core/WidgetHost.h"

namespace
{
// The part of the panel that shows when it is open. The container is 50 wider, and that strip lies
// beyond the right edge at rest: in a main component 1000 wide the panel runs from 744 to 1050. It
// is spare width for the overshoot of the backOut curve.
constexpr int panelWidth = 256;
constexpr int glideMs = 300;
// Longer than glideMs, so the hook is due 50 ms after the slide's own timers and its work does not
// stall the animation.
constexpr int hookDelayMs = 350;

const char* const parkedBounds = "parent.width + 1, 0, left + parent.width + 50, top+parent.height";

juce::Component* mainComponent()
{
    return WidgetHost::current().getMainComponent();
}

juce::Component* effectControlPanel()
{
    juce::Component* main = mainComponent();
    return main != nullptr ? main->findChildWithID("effectControlComponent") : nullptr;
}

// From y 34 down to the top of the preset panel (the main component's
// bottom when it has none).
juce::String panelBounds(const juce::String& x)
{
    juce::Component* main = mainComponent();
    const bool presets = main != nullptr && main->findChildWithID("presetControlComponent") != nullptr;
    return x + ", 34, left + 256 + 50, " +
           (presets ? "top + presetControlComponent.top - top + 1" : "parent.height + 1");
}

// The button needs its final size first, as the label is centred once from its current bounds. On
// the 92 wide close button the 190 wide label starts at 46 - 95 = -49.
void centreLabelOn(juce::Component& button, SxLabel* label)
{
    button.addAndMakeVisible(label);
    label->setBounds(juce::Rectangle<int>(190, 23).withCentre(button.getLocalBounds().getCentre()));
}
} // namespace

SxGenericSlideLayoutComponentModalContainer::SxGenericSlideLayoutComponentModalContainer(
    const juce::String& name, SxGenericSlideLayoutComponent* layoutOwner)
    : owner(layoutOwner)
{
    setName(name);
}

SxGenericSlideLayoutComponentModalContainer::~SxGenericSlideLayoutComponentModalContainer()
{
    // A juce::Component does not delete its children by itself, so those made with plain new in
    // buildPanel go here.
    deleteAllChildren();
}

void SxGenericSlideLayoutComponentModalContainer::releaseAttemptWhenModal()
{
    if (owner != nullptr)
        owner->slideOut();
}

SxGenericSlideLayoutComponent::SxGenericSlideLayoutComponent(const juce::String& name, const juce::String& tabTitle)
    : SxComponent(name), title(tabTitle), panelTitle(tabTitle), unbuiltLayout(std::make_unique<SxLayoutController>(5))
{
    layout = unbuiltLayout.get();
    layout->setBounds("10, 0, left + parent.width - 12, top + parent.height");
}

// Whatever could still call back goes first: the timers, the pending hook and the animation. The
// container then leaves the modal state and its parent, which is not this component, before it is
// deleted. Its controls report to this object, so it must not outlive it.
SxGenericSlideLayoutComponent::~SxGenericSlideLayoutComponent()
{
    for (int id : {restingTimer, parkedTimer, hookTimer, modalEndTimer})
        stopTimer(id);
    cancelPendingUpdate();
    animator.cancelAllAnimations(false);
    if (container != nullptr)
    {
        if (container->isCurrentlyModal(false))
            WidgetHost::current().exitModalComponent(container.get());
        if (juce::Component* parent = container->getParentComponent())
            parent->removeChildComponent(container.get());
        container.reset();
    }
    deleteAllChildren();
}

juce::Button* SxGenericSlideLayoutComponent::getTab() const
{
    return tab;
}

bool SxGenericSlideLayoutComponent::isAnimating() const
{
    return container != nullptr && animator.isAnimating(container.get());
}

void SxGenericSlideLayoutComponent::buildPanel()
{
    // The layout can be handed over once; a second run would pass a null pointer to the content.
    if (tab != nullptr || container != nullptr)
        return;
    setInterceptsMouseClicks(false, true);

    tab = new SxThreeImageButton("ImageButtonClosed", {}, false);
    addAndMakeVisible(tab);
    tab->setBounds("8, 0, left + parent.width - 8, top + parent.height");
    tab->addListener(this);
    centreLabelOn(*tab, makePanelLabel("randomButtonButtonLabel", title, 12.0f));

    container = std::make_unique<SxGenericSlideLayoutComponentModalContainer>("slideComponent", this);
    container->setAlwaysOnTop(true);
    // The effect control panel is a temporary parent, so that the expressions below are measured
    // against its width. With no host at all a fixed size of 306 x 400 stands in.
    juce::Component* host = effectControlPanel() != nullptr ? effectControlPanel() : mainComponent();
    if (host != nullptr)
    {
        host->addAndMakeVisible(*container);
        container->setBounds(juce::String(parkedBounds));
    }
    else
        container->setSize(panelWidth + 50, 400);
    juce::Component& panel = *container;
    const auto add = [&panel](juce::Component* child, const juce::String& bounds)
    {
        panel.addAndMakeVisible(child);
        SxBounds::apply(*child, bounds);
    };
    addPanelStrips(panel, 50);
    const std::pair<const char*, const char*> insets[] = {
        {"topInsetImgComp", "ui_inset-rpanel-top"},
        {"centerInsetImgComp", "ui_inset-rpanel-center"},
        {"bottomInsetImgComp", "ui_inset-rpanel-bottom"},
    };
    const char* insetBounds[] = {"3, 30, left+parent.width - 6, top+27",
                                 "3, 27, left+parent.width - 6, parent.height - 27 - 71",
                                 "3, parent.height - 27 - 71, left+parent.width - 6, top+27"};
    for (size_t i = 0; i < 3; ++i)
    {
        auto* inset = new SxImageComponent(insets[i].first);
        inset->showImageStretched(insets[i].second);
        inset->setInterceptsMouseClicks(false, false);
        add(inset, insetBounds[i]);
    }

    scroller = new SxScroller("ImageListScroller");
    scroller->setComponentID("scrollerComponent");
    scroller->setInterceptsMouseClicks(true, true);
    add(scroller, "0, 35, left + parent.width - 50, parent.height - 71");

    // The panel shows the title it was given.
    add(makePanelLabel("presetEffectTitleLabel", panelTitle, 14.0f), "0, 3, left + parent.width-45, top + 23");

    auto* content = new SxComponent("insideComponent");
    content->setVisible(true);
    content->setBounds(10, 0, scroller->getWidth() - 10, 10000);
    // The content takes over the layout here. The public layout pointer stays in use, but this
    // class no longer owns the object directly.
    content->addAndMakeVisible(unbuiltLayout.release());

    auto* close = new SxImageButton("ImageListCancel");
    const juce::Image normal = loadInterfaceImage("butn_blu-dialog-r");
    close->setImages(false, true, true, normal, 1.0f, {}, normal, 1.0f, {},
                     loadInterfaceImage("butn_blu-dialog-r-down"), 1.0f, {}, 0.5f);
    // The expression below uses the button's own width, so the size is set first. In a 306 wide
    // panel x is 153 - 46 - 25 = 82, which puts the button's centre at 128, the middle of the
    // visible 256.
    close->setSize(92, 31);
    add(close, "(parent.width / 2) - (width / 2) - 25, parent.height - 31 - 30 + 1, left + 92, top + 31");
    close->addListener(this);
    centreLabelOn(*close, makePanelLabel("cancelImageListLabel", "Close", 12.0f));
    closeButton = close;

    autoCloseBox = new SxCheckbox("shouldCloseImageListCheckbox", "Check to Auto-Close", this);
    autoCloseBox->getLabel()->setColour(juce::Label::textColourId, juce::Colour(154, 155, 157));
    autoCloseBox->getBox()->setTooltip(
        "Checking this box turns auto-close off and keeps the content panel open. When you are done choosing "
        "content, use the 'Close' button or click outside the panel.");
    autoCloseBox->setSize(160, 14);
    add(autoCloseBox, "(parent.width / 2) - (width / 2) + 4, parent.height - 31 + 7, left + 160, top + 14");
    autoCloseBox->setChecked(shouldCloseImageList());

    // The order matters: the items are laid out in the provisional height of 10000, the real
    // height is measured from them, and the scroller then receives content of its true size.
    layout->layoutItems();
    content->setSize(content->getWidth(), layout->measureContentHeight(false));
    scroller->setScrollBarsShown(true, false);
    scroller->setScrollBarThickness(10);
    scroller->setViewedComponent(content, true);
    content->addMouseListener(scroller, true);
    viewPosition = scroller->getViewPosition();

    // Parked with its built size until the first opening places it.
    container->setPositioner(nullptr);
    // It was a child of the effect control panel for measuring; slideIn adds it to the main
    // component. If the main component was the host, it stays there, parked.
    if (juce::Component* parent = container->getParentComponent(); parent != nullptr && parent == effectControlPanel())
        parent->removeChildComponent(container.get());
}

// Calls the click handler directly, so the tab's name decides the direction and a call during a
// slide changes nothing.
void SxGenericSlideLayoutComponent::toggle()
{
    if (tab != nullptr)
        buttonClicked(tab);
}

void SxGenericSlideLayoutComponent::slideIn()
{
    juce::Component* main = mainComponent();
    if (container == nullptr || main == nullptr || isAnimating())
        return;
    main->addAndMakeVisible(*container);
    container->toFront(false);
    container->setBounds(panelBounds("parent.width + 1"));
    // Without the positioner a resize during the slide cannot put the panel back at its starting
    // place.
    container->setPositioner(nullptr);
    const juce::Rectangle<int> bounds = container->getBounds();
    // In a main component 1000 wide the slide runs from 1001 to 744, the same x that the resting
    // timer then sets again as an expression.
    animator.animateComponent(container.get(), bounds.translated(-(panelWidth + 1), 0), 1.0f, glideMs, false, 0.5, 0.5,
                              EasingCurve::backOut);
    // Returns to the scroll position kept at the last click on one of the owner's controls.
    scroller->setViewPosition(viewPosition);
    startTimer(restingTimer, glideMs);
    // A park still pending from the last closing would throw the opened panel back off the edge.
    stopTimer(parkedTimer);
    tab->setName("ImageButtonOpened");
    WidgetHost::current().enterModalComponent(container.get(), false);
    autoCloseBox->setChecked(shouldCloseImageList());
    open = true;
}

void SxGenericSlideLayoutComponent::slideOut()
{
    if (container == nullptr || isAnimating())
        return;
    container->setPositioner(nullptr);
    // Moves by 256, one less than slideIn did; the parked timer adds the last pixel, taking x from
    // 1000 to 1001 in the example above.
    animator.animateComponent(container.get(), container->getBounds().translated(panelWidth, 0), 1.0f, glideMs, false,
                              0.5, 0.5, EasingCurve::backIn);
    startTimer(parkedTimer, glideMs);
    startTimer(modalEndTimer, glideMs);
    stopTimer(restingTimer);
    if (tab != nullptr)
        tab->setName("ImageButtonClosed");
    open = false;
}

void SxGenericSlideLayoutComponent::buttonClicked(juce::Button* button)
{
    if (button == tab)
    {
        if (tab->getName() == "ImageButtonClosed")
            slideIn();
        else
            slideOut();
        return;
    }
    if (button == closeButton)
    {
        slideOut();
        return;
    }
    // One of the owner's controls.
    if (scroller != nullptr)
        viewPosition = scroller->getViewPosition();
    if (tab == nullptr)
        return;
    if (shouldCloseImageList())
    {
        slideOut();
        startTimer(hookTimer, hookDelayMs);
        open = false;
    }
    else
        triggerAsyncUpdate();
}

void SxGenericSlideLayoutComponent::controlChanged(juce::Component* source)
{
    // No field here mirrors the setting, so slideIn reads it back into the box at each opening.
    if (source != nullptr && source == autoCloseBox)
        setShouldCloseImageList(autoCloseBox->isChecked());
}

void SxGenericSlideLayoutComponent::timerCallback(int timerId)
{
    // A juce::MultiTimer repeats until it is stopped; stopping first makes each of these timers
    // fire once per start.
    stopTimer(timerId);
    if (container == nullptr)
        return;
    switch (timerId)
    {
    case restingTimer:
        container->setBounds(panelBounds("parent.width - 256"));
        break;
    case parkedTimer:
        container->setBounds(juce::String(parkedBounds));
        if (juce::Component* parent = container->getParentComponent();
            parent != nullptr && parent == effectControlPanel())
            parent->removeChildComponent(container.get());
        break;
    case hookTimer:
        triggerAsyncUpdate();
        break;
    case modalEndTimer:
        WidgetHost::current().exitModalComponent(container.get());
        break;
    default:
        break;
    }
}
