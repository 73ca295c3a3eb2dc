#include "app/GenericAppComponent.h"

#include "app/GenericApplication.h"
#include "panels/PresetManager.h"
#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxComponent.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxRoundedComponent.h"
#include "widgets/core/SxToolTabController.h"

void GenericAppComponent::enterModalComponent(juce::Component* component, bool beep)
{
    alertSoundEnabled = beep;
    if (component != nullptr)
        component->enterModalState(false, nullptr, false);
    disableControls();
    // A modal component inside one of those controls (the preset strip in its
    // panel) would be switched off with it and could take no click: the
    // controls that hold it stay on; the modal state keeps the rest of them
    // from input anyway.
    for (juce::Component* holder = component != nullptr ? component->getParentComponent() : nullptr;
         holder != nullptr && holder != this; holder = holder->getParentComponent())
        if (!holder->isEnabled())
            holder->setEnabled(true);
}

void GenericAppComponent::exitModalComponent(juce::Component* component)
{
    if (component != nullptr)
        component->exitModalState(1);
    // Another modal component still open keeps the controls off, silently.
    if (juce::Component::getNumCurrentlyModalComponents() > 0)
    {
        alertSoundEnabled = false;
        return;
    }
    alertSoundEnabled = true;
    enableControls();
    // The closed dialog or alert may have held the keyboard focus (its
    // button): the window's shortcuts work again at once, without a click.
    if (isShowing())
        grabKeyboardFocus();
}

void GenericAppComponent::openExclusivePanel(juce::Component* panel)
{
    disableControls();
    alertSoundEnabled = false;
    controlsLocked = true;
    exclusivePanel = panel;
    if (toolTabController != nullptr)
        toolTabController->setToolsAvailable(false);
    if (presetPanel != nullptr && presetPanel->getPresetImageList() != nullptr)
        presetPanel->getPresetImageList()->setEnabled(false);
}

void GenericAppComponent::closeExclusivePanel()
{
    alertSoundEnabled = false;
    controlsLocked = false;
    exclusivePanel = nullptr;
    enableControls();
    if (toolTabController != nullptr)
        toolTabController->setToolsAvailable(true);
    if (presetPanel != nullptr && presetPanel->getPresetImageList() != nullptr)
        presetPanel->getPresetImageList()->setEnabled(true);
}

namespace
{
// The about box closes on Escape too, as it closes on a click outside it.
// While it is modal, the keys of the window come to it first.
class AboutBox : public SxInputCloseComponent
{
public:
    AboutBox() : SxInputCloseComponent("aboutBox") {}

    bool keyPressed(const juce::KeyPress& key) override
    {
        if (key != juce::KeyPress::escapeKey)
            return false;
        releaseAttemptWhenModal(); // deletes this
        return true;
    }
};
} // namespace

void GenericAppComponent::showAboutBox()
{
    // The box puts itself into the modal state (without beeping) and deletes
    // itself when a click ends outside it or Escape is pressed.
    auto* box = new AboutBox();
    addAndMakeVisible(box);
    box->setBounds("((effectControlComponent.left) / 2) - 200, ((presetControlComponent.top) / 2) - 98, left + 400, "
                   "top + 266");

    auto* background = new SxRoundedComponent("aboutBoxRounded", 4.5f, false, false, true, false);
    box->addAndMakeVisible(background);
    background->setBounds("0, 0, left + parent.width, top + parent.height");

    auto* icon = new SxImageComponent();
    box->addAndMakeVisible(icon);
    icon->setBounds("34, 33, left + 130, top + 130");
    icon->showImageStretched("icon_png");

    const struct
    {
        const char* name;
        juce::String text;
        const char* bounds;
    } labels[] = {
        {"AboutBoxNameLabel", getApplicationName() + " - x64", "174, 33, left + 190, top + 20"},
        {"AboutBoxCompanyLabel", "QvelTon Software", "174, 61, left + 190, top + 20"},
        {"AboutBoxVersionLabel", "Version : 1.2.1", "174, 89, left + 190, top + 20"},
    };
    for (const auto& entry : labels)
    {
        auto* label = new SxLabel(entry.name, entry.text);
        label->setFont(juce::Font(15.0f));
        // The light text of the widgets' own captions, on the dark box.
        label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
        box->addAndMakeVisible(label);
        label->setBounds(entry.bounds);
    }
}

void GenericAppComponent::showPreferences()
{
    if (juce::Component* panel = createPreferencesPanel())
        presentPreferencesPanel(panel);
}

void GenericAppComponent::presentPreferencesPanel(juce::Component* panel)
{
    preferencesPanel = panel;
    panel->setName("preferenceDialog");
    addAndMakeVisible(panel);
    SxBounds::apply(*panel, "(parent.width / 2) - (width / 2), -236, left+450, top+235");
    // Detached from its expression so that it can move.
    panel->setPositioner(nullptr);
    const juce::Rectangle<int> start = panel->getBounds();
    animator.animateComponent(panel, start.withY(start.getY() + start.getHeight() - 25), 1.0f, 300, false, 0.5, 0.5,
                              10);
    enterModalComponent(panel, true);
}

void GenericAppComponent::openProductsPage()
{
    if (settings != nullptr)
        openWebPage(settings->getValue("productsPageUrl"));
}

namespace
{
std::function<bool(const juce::String&)>& webPageLauncher()
{
    static std::function<bool(const juce::String&)> launcher;
    return launcher;
}
} // namespace

bool GenericAppComponent::openWebPage(const juce::String& address)
{
    // Addresses come from settings and notification files: only web pages
    // are opened, never files or other programs' schemes.
    const juce::URL url(address.trim());
    const juce::String scheme = url.getScheme().toLowerCase();
    if (scheme != "http" && scheme != "https")
        return false;
    if (url.getDomain().isEmpty())
        return false;
    if (webPageLauncher() != nullptr)
        return webPageLauncher()(url.toString(true));
    const juce::String log = juce::SystemStats::getEnvironmentVariable("ZOV_WEB_PAGE_LOG", {});
    if (log.isNotEmpty())
        return juce::File(log).appendText(url.toString(true) + "\n");
    return url.launchInDefaultBrowser();
}

void GenericAppComponent::setWebPageLauncher(std::function<bool(const juce::String&)> launcher)
{
    webPageLauncher() = std::move(launcher);
}
