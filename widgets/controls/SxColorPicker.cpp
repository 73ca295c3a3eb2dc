/*
 * Shows a small colour chip that opens a colour selector, bare in a call-out or inside a dialog
 * panel, and reports the choice to an owner. One selector lives as long as the picker and is lent
 * to whichever container is open, so closing has to take it out before the container is deleted.
 * Selector changes update the chip's colour and go to the owner; a Done click or the dismissal of
 * a call-out ends the session. Owners store a report through storeReportedColor and hand the
 * stored value back with setColor, which stays silent so that the two cannot call each other
 * endlessly.
 */
#include "widgets/controls/SxColorPicker.h"

#include "widgets/controls/SxSliderLookAndFeel.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxFrameworkImages.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxPanelComponent.h"
#include "widgets/core/WidgetHost.h"

juce::Colour toColour(SxArgbColor c)
{
    // The argument orders differ: the framework's colour takes alpha last, SxArgbColor takes it
    // first.
    return juce::Colour(c.red, c.green, c.blue, c.alpha);
}

SxArgbColor toArgbColor(juce::Colour c)
{
    return SxArgbColor(c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue());
}

bool storeReportedColor(SxArgbColor* bound, SxArgbColor colour)
{
    // An equal colour counts as no change. A picker may report on every drag step and once more on
    // closing; the closing report then finds its colour already stored, and callers that stop on
    // false do not notify their owner twice.
    if (bound == nullptr || *bound == colour)
        return false;
    *bound = colour;
    return true;
}

void drawTwoLineFrame(juce::Graphics& g, int width, int height)
{
    // For a 23 x 23 swatch the black line runs round the 21 x 21 square starting at (1, 1), and
    // the white line round the full outer edge.
    g.setColour(juce::Colours::black);
    g.drawRect(1, 1, width - 2, height - 2, 1);
    g.setColour(juce::Colours::white);
    g.drawRect(0, 0, width, height, 1);
}

namespace
{
juce::Component* mainComponentFor(juce::Component& chip)
{
    juce::Component* main = WidgetHost::current().getMainComponent();
    // The fallback is never null, because a component without a parent is its own top-level
    // component. Callers therefore use the result unchecked.
    return main != nullptr ? main : chip.getTopLevelComponent();
}

void drawCheckerboard(juce::Graphics& g, juce::Rectangle<int> area, int cellWidth, int cellHeight)
{
    // A cell size of zero would keep the loops below from ever advancing. It does occur: a swatch
    // one pixel wide asks for cells of 1 / 2 = 0.
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    for (int y = area.getY(), row = 0; y < area.getBottom(); y += cellHeight, ++row)
        for (int x = area.getX(), col = 0; x < area.getRight(); x += cellWidth, ++col)
        {
            g.setColour((row + col) % 2 == 0 ? juce::Colours::white : juce::Colours::black);
            g.fillRect(x, y, cellWidth, cellHeight);
        }
}

void drawPressShading(juce::Graphics& g, juce::Component& c, bool mouseOver, bool buttonDown)
{
    // Pressed takes precedence over hovered. Both tints are translucent, so the colour already
    // painted underneath stays recognisable; call this after the fill and before the frame.
    if (buttonDown)
        g.setColour(juce::Colour::fromFloatRGBA(0.2f, 0.2f, 0.2f, 0.35f));
    else if (mouseOver)
        g.setColour(juce::Colours::white.withAlpha(0.35f));
    else
        return;
    g.fillRect(c.getLocalBounds());
}

constexpr int selectorFlagsWithoutAlpha =
    juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace;
} // namespace

SxColorSelector::SxColorSelector(int flags, int edgeGap, int gapAroundColourSpace)
    : juce::ColourSelector(flags, edgeGap, gapAroundColourSpace), selectorFlags(flags)
{
    // The channel names are written in the shared slider look's white: the
    // framework's light grey behind them would leave them unreadable. The
    // dark call-out (or panel) that holds the selector shows through instead.
    setColour(juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    const char* names[] = {"Red", "Green", "Blue", "Alpha"};
    const juce::Array<juce::Slider*> sliders = getChannelSliders();
    // Names go by child order, which the base class sets up as red, green, blue, alpha. The limit
    // of 4 keeps the index inside the name table.
    for (int i = 0; i < sliders.size() && i < 4; ++i)
    {
        sliders[i]->setTextBoxStyle(juce::Slider::TextBoxLeft, false, 40, 20);
        sliders[i]->setName(names[i]);
    }
}

SxColorSelector::~SxColorSelector()
{
    // replaceSelector gives the selector a shared look; it is let go here so that no reference to
    // it remains when the selector is gone.
    setLookAndFeel(nullptr);
}

juce::Array<juce::Slider*> SxColorSelector::getChannelSliders() const
{
    juce::Array<juce::Slider*> sliders;
    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*>(child))
            sliders.add(slider);
    return sliders;
}

SxColorPicker::SxColorPicker(const juce::String& name, juce::Colour initialColour, juce::Colour frame, bool panel)
    : SxFrameworkButton<juce::Button>(name), panelMode(panel), colour(initialColour), frameColour(frame)
{
    // The picker listens to its own clicks and later to the Done button's as well, so
    // buttonClicked receives both and has to tell them apart.
    juce::Button::addListener(this);
    replaceSelector(selectorFlagsWithoutAlpha);
    repaint();
}

SxColorPicker::~SxColorPicker()
{
    // Must run while the selector still exists, since closeAll detaches it from any open call-out
    // or panel.
    closeAll();
    juce::Button::removeListener(this);
}

// Swaps in a selector with other flags, even while one is on show. The new one takes over colour,
// size, parent and position before the old one is destroyed by the final move. On the first call
// there is no old selector, so the chip's own colour is used.
void SxColorPicker::replaceSelector(int flags)
{
    auto next = std::make_unique<SxColorSelector>(flags, 4, 7);
    next->setLookAndFeel(getSharedSliderLookAndFeel());
    if (selector != nullptr)
    {
        next->setCurrentColour(selector->getCurrentColour(), juce::dontSendNotification);
        next->setSize(selector->getWidth(), selector->getHeight());
        if (juce::Component* parent = selector->getParentComponent())
        {
            // Read before the swap: a selector placed by an expression gets the same expression
            // again, and only one without an expression has its plain rectangle copied.
            const juce::String expression = SxBounds::getExpression(*selector);
            parent->addAndMakeVisible(next.get());
            if (expression.isNotEmpty())
                SxBounds::apply(*next, expression);
            else
                next->setBounds(selector->getBounds());
            parent->removeChildComponent(selector.get());
        }
    }
    else
        next->setCurrentColour(colour, juce::dontSendNotification);
    // Before the first opening nothing listens yet, and mayOpenFor will register. After it, the
    // replacement has to be registered here, or its changes would go unheard.
    if (listening)
        next->addChangeListener(this);
    selector = std::move(next);
}

void SxColorPicker::setColor(SxArgbColor c)
{
    if (!pickerEnabled)
        return;
    colour = toColour(c);
    // Silent on purpose: an owner calls this from its own update after a report, and a
    // notification here would come back as another report.
    selector->setCurrentColour(colour, juce::dontSendNotification);
    repaint();
}

SxArgbColor SxColorPicker::getColor() const
{
    return reported(selector->getCurrentColour());
}

SxArgbColor SxColorPicker::reported(juce::Colour c) const
{
    // The cast selects the overload that takes alpha as 0 to 255; the other one takes a float from
    // 0 to 1.
    return toArgbColor(showAlpha ? c : c.withAlpha(juce::uint8(255)));
}

void SxColorPicker::setPickerEnabled(bool enabled)
{
    pickerEnabled = enabled;
    repaint();
}

void SxColorPicker::setShowAlpha(bool show)
{
    showAlpha = show;
    const int flags = show ? (selector->getFlags() | juce::ColourSelector::showAlphaChannel)
                           : (selector->getFlags() & ~juce::ColourSelector::showAlphaChannel);
    // Rebuilding is skipped when the alpha flag already has the wanted state.
    if (flags != selector->getFlags())
        replaceSelector(flags);
}

void SxColorPicker::paintButton(juce::Graphics& g, bool mouseOver, bool buttonDown)
{
    // Without an alpha slider the chip is painted opaque, matching what reported() hands out.
    juce::Colour fill = showAlpha ? colour : colour.withAlpha(juce::uint8(255));
    // Fully transparent has no colour to show, so a fine checkerboard stands for it, even when the
    // picker is disabled. Otherwise disabled chips are filled grey.
    if (showAlpha && colour.getAlpha() == 0)
        drawCheckerboard(g, {-1, -1, getWidth() + 1, getHeight() + 1}, 2, 2);
    else
    {
        if (!pickerEnabled)
            fill = juce::Colour(0xff696969);
        g.fillAll(fill);
    }
    drawPressShading(g, *this, mouseOver, buttonDown);
    // With an opaque black frame the inner black line is left out, as the two would merge into one
    // border two pixels thick.
    if (frameColour != juce::Colour(0xff000000))
    {
        g.setColour(juce::Colours::black);
        g.drawRect(1, 1, getWidth() - 2, getHeight() - 2, 1);
    }
    g.setColour(frameColour);
    g.drawRect(0, 0, getWidth(), getHeight(), 1);
}

void SxColorPicker::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (!pickerEnabled)
        return;
    // The chip follows the selector even when reports during the change are switched off;
    // notifyWhileChanging affects the owner alone.
    colour = selector->getCurrentColour();
    repaint();
    if (notifyWhileChanging && owner != nullptr)
        owner->colorChanged(this, reported(colour));
}

juce::Rectangle<int> SxColorPicker::chipAreaIn(juce::Component& parent) const
{
    return parent.getLocalArea(this, getLocalBounds());
}

bool SxColorPicker::mayOpenFor(juce::Button* button)
{
    // In selector mode there is no Done button to mark the open state, so the call-out pointer is
    // what stops a second opening.
    if (button != this || callOutBox != nullptr)
        return false;
    if (!listening)
    {
        // Registered once and kept across closings; the flag prevents a repeat and tells
        // replaceSelector to carry the registration over.
        selector->addChangeListener(this);
        listening = true;
    }
    return true;
}

void SxColorPicker::buttonClicked(juce::Button* button)
{
    if (!pickerEnabled)
        return;
    // A null doneButton means that no panel is open, so the click may open something. Once a panel
    // exists, chip clicks are ignored and only Done gets through.
    if (doneButton == nullptr)
    {
        if (!mayOpenFor(button))
            return;
        if (panelMode)
            openPanel();
        else
            openSelector();
        return;
    }
    if (button != doneButton)
        return;
    // Closing comes first, so the owner finds the picker closed when it hears the colour. The
    // selector outlives the panel and can still be read afterwards.
    closeAll();
    if (owner != nullptr)
        owner->colorChanged(this, reported(selector->getCurrentColour()));
}

void SxColorPicker::openSelector()
{
    juce::Component* window = mainComponentFor(*this)->getTopLevelComponent();
    selector->setSize(300, 300);
    // The call-out points at the chip, so the chip's bounds are converted into the coordinates of
    // the window that holds the call-out.
    callOutBox = new SxCallOutBox(*selector, chipAreaIn(*window), window, false);
    // Set before the box becomes modal, because its dismissal arrives through this pointer in
    // controlChanged.
    callOutBox->owner = this;
    WidgetHost::current().enterModalComponent(callOutBox, false);
}

void SxColorPicker::buildPanel(int width, int height, const juce::String& doneText)
{
    dialogPanel = new SxDialogPanelComponent();
    dialogPanel->setBounds(0, 0, width, height);
    dialogPanel->setTitle("Select Color");
    dialogPanel->buildFrame();

    const juce::Image image = loadInterfaceImage("butn_blu-dialog-r");
    const juce::Image down = loadInterfaceImage("butn_blu-dialog-r-down");
    doneButton = new HalfSizeImageButton(juce::String());
    dialogPanel->addAndMakeVisible(doneButton);
    // The image has twice the resolution of its place on screen, so the button takes half its
    // pixel size.
    doneButton->setSize(image.getWidth() / 2, image.getHeight() / 2);
    doneButton->setName("sxAlertDoneButton");
    doneButton->setImages(false, true, true, image, 0.9f, juce::Colours::transparentBlack, image, 1.0f,
                          juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack, 0.0f);
    doneButton->addListener(this);

    auto* label = new juce::Label("doneLabel", doneText);
    label->setFont(juce::Font(12.0f, juce::Font::plain));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::centred);
    // The label lies on top of the button; it lets clicks pass through, or the middle of the
    // button would be dead.
    label->setInterceptsMouseClicks(false, false);
    doneButton->addAndMakeVisible(label);
    label->setSize(190, 23);
    label->setCentreRelative(0.5f, doneText == "Done" ? 0.47f : 0.45f);
}

void SxColorPicker::openPanel()
{
    juce::Component* main = mainComponentFor(*this);
    int width = main->getWidth(), height = main->getHeight();
    // A main component 320 wide or less is covered completely; a wider one gets a 320 x 405 panel
    // in a call-out.
    panelInCallOut = width > 320;
    if (panelInCallOut)
    {
        width = 320;
        height = 405;
    }
    buildPanel(width, height, "Done");
    if (!panelInCallOut)
        main->addAndMakeVisible(dialogPanel, -1);

    dialogPanel->addAndMakeVisible(selector.get());
    // In the 320 x 405 call-out this gives a selector 290 wide and 405 - 85 = 320 high. The
    // covering panel subtracts 140 instead, which leaves room for the Done button below.
    SxBounds::apply(*selector, panelInCallOut ? "15, 45, left + parent.width - 30, top + parent.height - 85"
                                              : "15, 45, left + parent.width - 30, top + parent.height - 140");
    const int w = doneButton->getWidth(), h = doneButton->getHeight();
    SxBounds::apply(*doneButton, "(parent.width / 2) - (width / 2), parent.height - " + juce::String(h) +
                                     " - 36, left + " + juce::String(w) + ", top + " + juce::String(h));

    if (panelInCallOut)
    {
        // A call-out is closed by dismissing it, so Done is hidden but kept: its non-null pointer
        // still marks the panel as open for buttonClicked and keyPressed.
        doneButton->setVisible(false);
        for (auto* child : doneButton->getChildren())
            child->setVisible(false);
        callOutBox = new SxCallOutBox(*dialogPanel, chipAreaIn(*main), main, false);
        callOutBox->owner = this;
        WidgetHost::current().enterModalComponent(callOutBox, false);
    }
    else
    {
        // Escape reaches keyPressed through this listener. Focus is requested last because the
        // panel must already be on screen to receive it.
        dialogPanel->addKeyListener(this);
        dialogPanel->setWantsKeyboardFocus(true);
        dialogPanel->grabKeyboardFocus();
    }
}

// Can be called in any state, including with nothing open. Each pointer is cleared before its
// object is taken down, so a call arriving meanwhile sees that part as closed.
void SxColorPicker::closeAll()
{
    if (callOutBox != nullptr)
    {
        SxCallOutBox* box = std::exchange(callOutBox, nullptr);
        // Cut off first, so that leaving the modal state here does not come back as a dismissal
        // through controlChanged.
        box->owner = nullptr;
        if (!box->isDismissed())
            WidgetHost::current().exitModalComponent(box);
        // The content belongs to the picker: either the selector or the dialog panel, which is
        // dealt with next. It must not go down with the box.
        box->removeAllChildren();
        delete box;
    }
    if (dialogPanel != nullptr)
    {
        SxDialogPanelComponent* panel = std::exchange(dialogPanel, nullptr);
        panel->removeKeyListener(this);
        panel->removeChildComponent(selector.get());
        delete panel;
    }
    else if (selector->getParentComponent() != nullptr)
        selector->getParentComponent()->removeChildComponent(selector.get());
    // The button went with the panel; null also returns buttonClicked to its opening state.
    doneButton = nullptr;
}

void SxColorPicker::controlChanged(juce::Component* source)
{
    // The null test matters because callOutBox is null while nothing is open, and a null source
    // would otherwise match it.
    if (source == nullptr || source != callOutBox)
        return;
    // The box has left the modal state and told us last thing: it may go.
    SxCallOutBox* box = std::exchange(callOutBox, nullptr);
    box->removeAllChildren();
    delete box;
    // The box is already gone, so this clears what was inside it: the panel, if there was one, and
    // the selector's place in it.
    closeAll();
    if (reportsOnDismissal && notifyOnClose && owner != nullptr)
        owner->colorChanged(this, reported(colour));
}

bool SxColorPicker::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // Escape acts as Done: it keeps and reports the current colour and does not restore the
    // earlier one. Other keys are passed on.
    if (key != juce::KeyPress::escapeKey || doneButton == nullptr)
        return false;
    buttonClicked(doneButton);
    return true;
}

SxTransparentColorPicker::SxTransparentColorPicker(const juce::String& name, juce::Colour initialColour,
                                                   juce::Colour frame, bool panel)
    : SxColorPicker(name, initialColour, frame, panel)
{
    // The base constructor has built a selector without alpha. It is exchanged here, before it can
    // be open or have a listener.
    replaceSelector(selectorFlagsWithoutAlpha | juce::ColourSelector::showAlphaChannel);
    showAlpha = true;
    // Every change is reported as it happens, so dismissing the call-out adds no further report.
    reportsOnDismissal = false;
    repaint();
}

// Handles keys that arrive at the chip itself; the panel opened by this class gets no key
// listener.
bool SxTransparentColorPicker::keyPressed(const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey || doneButton == nullptr)
        return false;
    buttonClicked(doneButton);
    return true;
}

void SxTransparentColorPicker::paintButton(juce::Graphics& g, bool mouseOver, bool buttonDown)
{
    if (colour.getAlpha() == 0)
        drawCheckerboard(g, {-1, -1, getWidth() + 1, getHeight() + 1}, 2, 2);
    else
        g.fillAll(pickerEnabled ? colour : juce::Colour(0xff696969));
    drawPressShading(g, *this, mouseOver, buttonDown);
    g.setColour(juce::Colours::black);
    g.drawRect(1, 1, getWidth() - 2, getHeight() - 2, 1);
    g.setColour(frameColour);
    g.drawRect(0, 0, getWidth(), getHeight(), 1);
}

void SxTransparentColorPicker::buttonClicked(juce::Button* button)
{
    if (!pickerEnabled)
        return;
    if (doneButton == nullptr)
    {
        if (!mayOpenFor(button))
            return;
        if (!panelMode)
        {
            openSelector();
            return;
        }
        juce::Component* main = mainComponentFor(*this);
        buildPanel(main->getWidth(), main->getHeight(), "OK");
        main->addAndMakeVisible(dialogPanel, -1);
        // The panel is tied to the main component's size. At a height of 480 the selector below
        // takes 380, and the OK button is centred at 0.9 * 480 = 432, in the strip left free.
        SxBounds::apply(*dialogPanel, "0, 0, left + parent.width, top + parent.height");
        dialogPanel->addAndMakeVisible(selector.get());
        SxBounds::apply(*selector, "0, 0, left + parent.width, top + parent.height - 100");
        doneButton->setCentreRelative(0.5f, 0.9f);
        return;
    }
    if (button != doneButton)
        return;
    closeAll();
    if (owner != nullptr)
        owner->colorChanged(this, toArgbColor(selector->getCurrentColour()));
}

void SxTransparentColorPicker::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (!pickerEnabled)
        return;
    colour = selector->getCurrentColour();
    repaint();
    // notifyWhileChanging is not consulted here, and the alpha is passed on as it is.
    if (owner != nullptr)
        owner->colorChanged(this, toArgbColor(colour));
}

SxColorButton::SxColorButton(const juce::String& name, juce::Colour c, juce::Colour frame, bool frameOn)
    : SxFrameworkButton<juce::Button>(name), colour(c), frameColour(frame), drawFrame(frameOn)
{
    repaint();
}

void SxColorButton::paintButton(juce::Graphics& g, bool mouseOver, bool buttonDown)
{
    if (buttonDown || mouseOver)
    {
        if (frameColour.getAlpha() == 0)
            return;
        // Channels move into a middle band so that a pressed or hovered
        // swatch reads as different from its colour whatever that is.
        const int k = buttonDown ? 90 : 40;
        auto band = [k](int c)
        {
            // Hovering (k = 40) turns 200 into 160, 100 into 60 + 90 = 150 and 0 into 90. Pressing
            // (k = 90) turns 200 into 110 and 100 into 10 + 90 = 100. Results stay between 90 and
            // 215, so they fit a byte.
            const int d = c > k ? c - k : c;
            return d < 90 ? d + 90 : d;
        };
        // A fully transparent swatch gets a faint alpha of 40, or its hover and press tint would
        // be invisible.
        const int alpha = colour.getAlpha() == 0 ? 40 : colour.getAlpha();
        g.fillAll(juce::Colour(juce::uint8(band(colour.getRed())), juce::uint8(band(colour.getGreen())),
                               juce::uint8(band(colour.getBlue())), juce::uint8(alpha)));
        if (drawFrame)
            drawTwoLineFrame(g, getWidth(), getHeight());
        return;
    }
    g.fillAll(colour);
    if (!drawFrame || frameColour.getAlpha() == 0)
        return;
    // Black gives a single line. Any other visible frame colour merely selects the two-line frame,
    // which has its own black and white.
    if (frameColour == juce::Colour(0xff000000))
    {
        g.setColour(juce::Colours::black);
        g.drawRect(0, 0, getWidth(), getHeight(), 1);
    }
    else
        drawTwoLineFrame(g, getWidth(), getHeight());
}

SxTransparencyColorButton::SxTransparencyColorButton(const juce::String& name) : SxFrameworkButton<juce::Button>(name)
{
    repaint();
}

void SxTransparencyColorButton::paintButton(juce::Graphics& g, bool mouseOver, bool buttonDown)
{
    // Half-size cells give a 2 x 2 pattern. At 23 pixels the cells are 11 wide, and the one-pixel
    // strip left over at 22 disappears under the frame.
    drawCheckerboard(g, getLocalBounds(), getWidth() / 2, getHeight() / 2);
    drawPressShading(g, *this, mouseOver, buttonDown);
    drawTwoLineFrame(g, getWidth(), getHeight());
}

SxColorPickerStandAlone::SxColorPickerStandAlone(const juce::String& name, SxArgbColor* bound, bool panelMode)
    : SxComponent(juce::String()), boundColor(bound)
{
    setName(name);
    setBounds("0, 0, left + parent.width, top + parent.height");
    picker = new SxColorPicker(name + "Color", juce::Colours::white, juce::Colours::white, panelMode);
    addAndMakeVisible(picker);
    picker->setBounds("0, 0, left + parent.width, top + parent.height");
    picker->owner = this;
    if (boundColor != nullptr)
        picker->setColor(*boundColor);
}

void SxColorPickerStandAlone::colorChanged(juce::Component*, SxArgbColor c)
{
    // The value is stored before the owner is told, so the owner can read it. The update
    // afterwards reads it again and shows any correction the owner made.
    if (!storeReportedColor(boundColor, c))
        return;
    if (owner != nullptr)
        owner->controlChanged(this);
    update();
}

void SxColorPickerStandAlone::update()
{
    // bindColor only exchanges the pointer; this call brings the newly bound colour onto the chip.
    // An unbound chip keeps what it shows.
    if (boundColor != nullptr)
        picker->setColor(*boundColor);
    picker->repaint();
}

void SxColorPickerStandAlone::buttonClicked(juce::Button*)
{
    if (owner != nullptr)
        owner->controlChanged(this);
}
