#pragma once

#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"

#include <juce_events/juce_events.h>

#include <functional>

// Carries a picture painted so far from the render thread to the message
// thread, where the image view shows it in place of the document's picture.
// The image view lives in the application frame, above this layer, so the
// frame installs the receiver; without one the message does nothing.
class UpdateDocumentCallbackMessage : public juce::CallbackMessage
{
public:
    // Holds its own reference to the image until the message is delivered.
    explicit UpdateDocumentCallbackMessage(SxImageRgbaBytes* image);
    ~UpdateDocumentCallbackMessage() override = default;

    void messageCallback() override;

    // The image view's side (set on the message thread at start-up).
    static void installReceiver(std::function<void(SxImageRgbaBytes*)> receiver);

private:
    SxRef<SxImageRgbaBytes> image;
};
