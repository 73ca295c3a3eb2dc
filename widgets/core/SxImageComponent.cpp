/*
 * Shows interface images by name, either in the current manner or stretched.
 */
#include "widgets/core/SxImageComponent.h"

#include "widgets/core/SxImages.h"

SxImageComponent::SxImageComponent(const juce::String& name)
{
    setName(name);
}

SxImageComponent::~SxImageComponent()
{
    deleteAllChildren();
}

void SxImageComponent::loadImageNamed(const juce::String& name)
{
    imageFileName = name;
    const juce::Image image = loadInterfaceImage(name);
    if (image.isValid())
        setImage(image);
}

void SxImageComponent::showImageStretched(const juce::String& name)
{
    // Unlike loadImageNamed, this passes on a null image when none is found, and leaves
    // imageFileName alone.
    setImage(loadInterfaceImage(name), juce::RectanglePlacement::stretchToFit);
}
