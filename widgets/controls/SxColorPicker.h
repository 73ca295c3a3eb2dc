#pragma once

#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxComponent.h"
#include "widgets/core/SxFrameworkComponent.h"
#include "widgets/core/SxFrameworkImages.h"
#include "widgets/core/SxOpensOnOthers.h"

#include <juce_gui_extra/juce_gui_extra.h>

class SxCallOutBox;
class SxDialogPanelComponent;

// Conversions between the model's colour and the framework's.
juce::Colour toColour(SxArgbColor colour);
SxArgbColor toArgbColor(juce::Colour colour);

// The binding rule of the colour rows: a reported colour is stored into the
// bound value unless the value already holds it; true when it was written.
// A null value is unbound: nothing is written.
bool storeReportedColor(SxArgbColor* bound, SxArgbColor colour);

// The framework's colour selector with a 40 x 20 editable value box left of
// each channel slider and the sliders named "Red", "Green", "Blue", "Alpha".
class SxColorSelector : public juce::ColourSelector
{
public:
    SxColorSelector(int flags, int edgeGap, int gapAroundColourSpace);
    ~SxColorSelector() override;

    // The channel sliders in order red, green, blue, alpha.
    juce::Array<juce::Slider*> getChannelSliders() const;
    int getFlags() const { return selectorFlags; }

private:
    int selectorFlags;
};

// A colour chip that opens a colour selector: the bare selector in a call-out
// pointing at the chip (selector mode), or a "Select Color" dialog panel
// (panel mode) that goes into a call-out when the main component is wider
// than 320 and covers the main component otherwise. The owner hears every
// change while the selector is open and the colour again when it closes.
// Call-outs are opened without a nested modal loop; the dismissal callback
// finishes the closing.
class SxColorPicker : public SxFrameworkButton<juce::Button>,
                      public SxUpdateComponent,
                      public juce::ChangeListener,
                      public juce::Button::Listener,
                      public SxControlChangedCallback,
                      public juce::KeyListener,
                      public SxOpensOnOthers
{
public:
    SxColorPicker(const juce::String& name, juce::Colour initialColour, juce::Colour frameColour, bool panelMode);
    ~SxColorPicker() override;
    void closeWhatItOpened() override { closeAll(); }

    // Shows the colour without telling anyone; a disabled picker keeps its
    // colour.
    void setColor(SxArgbColor colour);
    // The selector's colour; alpha 255 unless the selector shows alpha.
    SxArgbColor getColor() const;
    juce::Colour getChipColour() const { return colour; }

    void setPickerEnabled(bool enabled);
    bool isPickerEnabled() const { return pickerEnabled; }
    void setNotifyWhileChanging(bool notify) { notifyWhileChanging = notify; }
    void setNotifyOnClose(bool notify) { notifyOnClose = notify; }

    // Rebuilds the selector with or without its alpha slider, keeping its
    // colour and its listener.
    virtual void setShowAlpha(bool show);
    bool getShowAlpha() const { return showAlpha; }

    void paintButton(juce::Graphics& g, bool mouseOver, bool buttonDown) override;

    void update() override {}
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buttonClicked(juce::Button* button) override;
    void controlChanged(juce::Component* source) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Button::keyPressed;

    SxColorSelector* getSelector() const { return selector.get(); }
    SxCallOutBox* getCallOutBox() const { return callOutBox; }
    SxDialogPanelComponent* getDialogPanel() const { return dialogPanel; }
    juce::Button* getDoneButton() const { return doneButton; }
    bool isOpen() const { return callOutBox != nullptr || dialogPanel != nullptr; }

    SxColorPickerCallback* owner = nullptr; // not owned

protected:
    // The colour as reported: its own alpha only when the selector shows it.
    SxArgbColor reported(juce::Colour c) const;
    // Only the chip's own click opens, once; the selector is listened to
    // from the first opening on.
    bool mayOpenFor(juce::Button* button);
    void openSelector();
    void openPanel();
    // Builds the "Select Color" panel with its Done button and label.
    void buildPanel(int width, int height, const juce::String& doneText);
    // Closes whatever is open; the report is the caller's.
    void closeAll();
    void replaceSelector(int flags);
    juce::Rectangle<int> chipAreaIn(juce::Component& parent) const;

    SxCallOutBox* callOutBox = nullptr; // owned
    bool pickerEnabled = true;
    bool panelMode;
    bool notifyWhileChanging = true;
    bool notifyOnClose = true;
    bool panelInCallOut = false;
    juce::Colour colour;
    juce::Colour frameColour;
    std::unique_ptr<SxColorSelector> selector;
    SxDialogPanelComponent* dialogPanel = nullptr; // owned
    HalfSizeImageButton* doneButton = nullptr;     // child of the panel
    bool showAlpha = false;
    bool listening = false;
    bool reportsOnDismissal = true;
};

// A picker whose selector always shows alpha and always reports with it; its
// panel always covers the main component and closes with "OK".
class SxTransparentColorPicker : public SxColorPicker
{
public:
    SxTransparentColorPicker(const juce::String& name, juce::Colour initialColour, juce::Colour frameColour,
                             bool panelMode);

    bool keyPressed(const juce::KeyPress& key) override;
    using SxColorPicker::keyPressed;
    void paintButton(juce::Graphics& g, bool mouseOver, bool buttonDown) override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
};

// A display-only swatch; clicks go to whoever listens.
class SxColorButton : public SxFrameworkButton<juce::Button>, public SxUpdateComponent
{
public:
    SxColorButton(const juce::String& name, juce::Colour colour, juce::Colour frameColour, bool drawFrame);
    void paintButton(juce::Graphics& g, bool mouseOver, bool buttonDown) override;
    void update() override {}

    juce::Colour colour, frameColour;
    bool drawFrame;
};

// A swatch showing a black and white checkerboard (no colour).
class SxTransparencyColorButton : public SxFrameworkButton<juce::Button>, public SxUpdateComponent
{
public:
    explicit SxTransparencyColorButton(const juce::String& name);
    void paintButton(juce::Graphics& g, bool mouseOver, bool buttonDown) override;
    void update() override {}
};

// One chip bound to one colour, filling its parent.
class SxColorPickerStandAlone : public SxComponent, public juce::Button::Listener, public SxColorPickerCallback
{
public:
    SxColorPickerStandAlone(const juce::String& name, SxArgbColor* boundColor, bool panelMode);

    void bindColor(SxArgbColor* c) { boundColor = c; }
    void colorChanged(juce::Component* source, SxArgbColor colour) override;
    void update() override;
    void buttonClicked(juce::Button* button) override;

    SxColorPicker* getPicker() const { return picker; }
    SxControlChangedCallback* owner = nullptr; // not owned

private:
    SxColorPicker* picker = nullptr; // child
    SxArgbColor* boundColor;         // not owned
};

// Paints the two-line frame of the swatches: black inside, white outside.
void drawTwoLineFrame(juce::Graphics& g, int width, int height);
