#pragma once

#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxComponent.h"
#include "widgets/core/SxOpensOnOthers.h"

#include <memory>

class SxOffsetControl;

// The heading bubble an angle-only pad shows while it is dragged.
class OffsetControlPopupDisplayComponent : public juce::BubbleComponent, public juce::Timer
{
public:
    explicit OffsetControlPopupDisplayComponent(SxOffsetControl* control);

    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics& g, int width, int height) override;
    void timerCallback() override;

    void setText(const juce::String& newText) { text = newText; }
    const juce::String& getText() const { return text; }

private:
    SxOffsetControl* control;
    juce::Font font{15.0f, juce::Font::bold};
    juce::String text;
};

// A round pad with a knob: the knob's centre seen from the pad's centre gives
// an angle (radians, 0 pointing right, clockwise on screen) and a distance
// from 0 at the centre to 1 at the rim. Press and drag write both bound
// values; the release writes them again and tells the owner; update() places
// the knob from the model and tells nobody.
class SxOffsetControl : public SxComponent, public juce::SettableTooltipClient, public SxOpensOnOthers
{
public:
    explicit SxOffsetControl(const juce::String& name);
    ~SxOffsetControl() override;

    void bindDistance(float* value) { boundDistance = value; }
    void bindAngle(float* value) { boundAngle = value; }

    float getAngle() const;
    float getDistance() const;
    juce::Point<float> getKnobCentre() const;
    float getKnobSize() const;
    void setKnobCentre(juce::Point<float> centre);
    void setFromAngleAndDistance(float angle, float distance);

    void update() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override {}

    // The heading in whole degrees: 0 up, 90 right, 180 down, 270 left.
    static int headingDegrees(float angle);

    OffsetControlPopupDisplayComponent* getPopup() const { return popup.get(); }
    // Forgets and deletes the pop-up.
    void deletePopup() { popup.reset(); }
    // The pop-up of a held knob lies on its parent, which deletes its
    // children when it goes: it is deleted here first.
    void closeWhatItOpened() override { deletePopup(); }

    juce::Image knobImage;
    float knobScale = 1.0f;
    bool angleOnly = false;
    SxControlChangedCallback* owner = nullptr; // not owned
    bool showPopup = false;
    juce::Component* popupParent = nullptr; // not owned; null: the desktop

private:
    float knobX = 0.0f, knobY = 0.0f;
    float* boundDistance = nullptr; // not owned
    float* boundAngle = nullptr;    // not owned
    std::unique_ptr<OffsetControlPopupDisplayComponent> popup;

    float reach() const { return (float(getWidth()) - getKnobSize()) * 0.5f; }
    void followPointer(juce::Point<float> pointer);
    void writeBoundValues();
    void refreshPopup();
};

// Shows the text in a bubble beside the target, inside the main component,
// shifted by the offset, for the given time; a click removes it.
void showBubbleMessageAt(juce::Component* target, const juce::AttributedString& text, const juce::Point<float>* offset,
                         int durationMs);
