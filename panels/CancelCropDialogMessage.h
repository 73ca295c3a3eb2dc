#pragma once

#include "panels/CropController.h"

#include <juce_events/juce_events.h>

// Posted by the crop panel on Escape: once the key has been handled, it tells
// the owner that the panel was cancelled. A panel deleted in between is not
// reported.
class CancelCropDialogMessage : public juce::CallbackMessage
{
public:
    CancelCropDialogMessage(SxControlChangedCallback* owner, CropController* controller);

    void messageCallback() override;

private:
    SxControlChangedCallback* owner;
    juce::Component::SafePointer<CropController> controller;
};
