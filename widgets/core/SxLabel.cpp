#include "widgets/core/SxLabel.h"

SxLabel::SxLabel(const juce::String& name, const juce::String& text) : SxFrameworkComponent<juce::Label>({}, {})
{
    setName(name);
    setText(text, juce::dontSendNotification);
}

SxLabel::~SxLabel()
{
    // The framework label owns its open editor itself: close it before
    // deleting the children, or it would be deleted twice.
    hideEditor(true);
    deleteAllChildren();
}

int SxLabel::getTextWidth()
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(getFont(), getText(), 0.0f, 0.0f);
    return int(glyphs.getBoundingBox(0, -1, true).getWidth()) + getBorderSize().getLeft();
}

SxLabel* makeCaptionLabel(const juce::String& name, const juce::String& text)
{
    auto* label = new SxLabel(name, text);
    label->setFont(juce::Font(12.0f, juce::Font::plain));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setInterceptsMouseClicks(false, false);
    return label;
}
