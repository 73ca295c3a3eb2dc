#pragma once

#include "widgets/core/SxImageButton.h"

class SxImageComponent;

// The image button of the top bar: a highlight picture ("butn_tool") behind
// an icon, shown on hover and while pressed, or always while highlighted.
// With reportsMouse set, presses and releases go to the main component.
class SxMainMenuButton : public SxImageButton
{
public:
    SxMainMenuButton(const juce::String& name, const juce::Image& icon, const juce::String& tooltip);
    ~SxMainMenuButton() override;

    void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted; }

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    bool reportsMouse = false;
    bool pressed = false;

protected:
    SxImageComponent* iconComponent;

private:
    bool highlighted = false;
};

// A top-bar button with a number badge (0 hides it; numbers stop at 9).
class SxNotifyButton : public SxMainMenuButton
{
public:
    SxNotifyButton(const juce::String& name, const juce::Image& icon, const juce::String& tooltip);
    ~SxNotifyButton() override;

    virtual void setNumber(int number);
    int getNumber() const { return number; }
    bool isBadgeShown() const;
    juce::String getBadgeText() const;

private:
    int number = 0;
    SxImageComponent* badge; // deletes the number label with itself
    juce::Label* numberLabel;
};
