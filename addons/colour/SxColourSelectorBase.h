#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The program's own colour selector: a saturation-value square, a hue strip,
// red, green, blue and alpha sliders, a preview strip and optional swatches,
// on a fixed dark layout. It broadcasts a change message when its colour
// changes; drags report once, when the mouse is released, so the owner can
// treat every message as a finished choice.
class SxColourSelectorBase : public juce::Component,
                             public juce::ChangeBroadcaster,
                             protected juce::Slider::Listener
{
public:
    enum Flags
    {
        showAlphaChannel = 1,
        showColourAtTop = 2,
        showSliders = 4,
        showColourspace = 8
    };

    explicit SxColourSelectorBase(int flags = showAlphaChannel | showColourAtTop | showSliders | showColourspace,
                                  int edgeGap = 4, int gapAroundColourSpace = 7);
    ~SxColourSelectorBase() override;

    juce::Colour getCurrentColour() const;
    void setCurrentColour(juce::Colour newColour, juce::NotificationType notification = juce::sendNotification);

    // When set, every update sends a change message, whatever the caller asked.
    bool alwaysNotify = false;

    virtual int getNumSwatches() const;
    virtual juce::Colour getSwatchColour(int index) const;
    virtual void setSwatchColour(int index, const juce::Colour& newColour);

    class ColourComponentSlider;
    class ColourSpaceMarker;
    class ColourSpaceView;
    class HueSelectorMarker;
    class HueSelectorComp;
    class SwatchComponent;

    // Read access for the owner's layout and for tests.
    juce::Slider* getSlider(int index) const;
    juce::Component* getColourSpaceView() const;
    juce::Component* getHueSelector() const;
    juce::Rectangle<int> getPreviewArea() const { return previewArea; }
    int getNumSwatchComponents() const { return swatchComponents.size(); }
    juce::Component* getSwatchComponent(int index) const;
    float getHue() const { return h; }
    float getSaturation() const { return s; }
    float getValue() const { return v; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    void setHue(float newHue, juce::NotificationType notification);
    void setSV(float newSaturation, float newValue, juce::NotificationType notification);
    void update(juce::NotificationType notification);

protected:
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

private:
    juce::Colour colour;
    float h = 0.0f, s = 0.0f, v = 0.0f;
    std::unique_ptr<juce::Slider> sliders[4];
    std::unique_ptr<ColourSpaceView> colourSpace;
    std::unique_ptr<HueSelectorComp> hueSelector;
    juce::OwnedArray<SwatchComponent> swatchComponents;
    const int flags;
    int edgeGap;
    juce::Rectangle<int> previewArea;

    void takeColour(juce::Colour newColour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxColourSelectorBase)
};

// A channel slider from 0 to 255 that shows and reads decimal whole numbers.
class SxColourSelectorBase::ColourComponentSlider : public juce::Slider
{
public:
    explicit ColourComponentSlider(const juce::String& name);
    juce::String getTextFromValue(double value) override;
    double getValueFromText(const juce::String& text) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // True only while the mouse button that ends a drag is being released:
    // the framework also reports a typed value as a finished "drag".
    bool isReleasingMouse() const { return releasingMouse; }

private:
    bool releasingMouse = false;
};

class SxColourSelectorBase::ColourSpaceMarker : public juce::Component
{
public:
    ColourSpaceMarker();
    void paint(juce::Graphics& g) override;
};

class SxColourSelectorBase::ColourSpaceView : public juce::Component
{
public:
    ColourSpaceView(SxColourSelectorBase& owner, int edge);
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void resized() override;
    void updateIfNeeded();
    void updateMarker();
    ColourSpaceMarker& getMarker() { return marker; }

private:
    SxColourSelectorBase& owner;
    float lastHue = -1.0f;
    const int edge;
    juce::Image colours;
    ColourSpaceMarker marker;
};

class SxColourSelectorBase::HueSelectorMarker : public juce::Component
{
public:
    HueSelectorMarker();
    void paint(juce::Graphics& g) override;
};

class SxColourSelectorBase::HueSelectorComp : public juce::Component
{
public:
    HueSelectorComp(SxColourSelectorBase& owner, int edge);
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void updateMarker();
    HueSelectorMarker& getMarker() { return marker; }

private:
    SxColourSelectorBase& owner;
    const int edge;
    HueSelectorMarker marker;
};

class SxColourSelectorBase::SwatchComponent : public juce::Component
{
public:
    SwatchComponent(SxColourSelectorBase& owner, int index);
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;

    // What the two menu items do; the menu's callback calls this.
    void menuItemChosen(int item);

private:
    SxColourSelectorBase& owner;
    const int index;
};
