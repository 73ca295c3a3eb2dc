/*
 * Keeps a shared reference to a picture until the message is delivered, then passes it to the
 * single process-wide receiver, if one is installed.
 */
#include "effects/painting/UpdateDocumentCallbackMessage.h"

namespace
{
std::function<void(SxImageRgbaBytes*)>& receiverSlot()
{
    static std::function<void(SxImageRgbaBytes*)> receiver;
    return receiver;
}
} // namespace

UpdateDocumentCallbackMessage::UpdateDocumentCallbackMessage(SxImageRgbaBytes* picture)
    : image(SxRef<SxImageRgbaBytes>::share(picture))
{
}

void UpdateDocumentCallbackMessage::messageCallback()
{
    if (receiverSlot() && image)
        receiverSlot()(image.get());
}

void UpdateDocumentCallbackMessage::installReceiver(std::function<void(SxImageRgbaBytes*)> receiver)
{
    // Replaces any earlier receiver; an empty function turns delivery off.
    receiverSlot() = std::move(receiver);
}
