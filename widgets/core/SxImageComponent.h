#pragma once

#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxFrameworkImages.h"

// A named picture.
class SxImageComponent : public QualityImageComponent, public SxUpdateComponent
{
public:
    explicit SxImageComponent(const juce::String& name = {});
    ~SxImageComponent() override;

    // Shows the interface image of that name (see loadInterfaceImage); when
    // none is found the picture stays as it was.
    void loadImageNamed(const juce::String& name);

    // Shows the named interface image stretched over the component.
    void showImageStretched(const juce::String& name);

    juce::String imageFileName;
};
