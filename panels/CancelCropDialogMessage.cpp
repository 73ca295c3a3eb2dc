/*
 * Reports the cancelled crop panel from the message loop, provided it still exists and still has
 * the same owner.
 */
#include "panels/CancelCropDialogMessage.h"

CancelCropDialogMessage::CancelCropDialogMessage(SxControlChangedCallback* ownerToTell, CropController* panel)
    : owner(ownerToTell), controller(panel)
{
}

void CancelCropDialogMessage::messageCallback()
{
    if (controller != nullptr && owner != nullptr && controller->owner == owner)
        owner->controlChanged(controller.getComponent());
}
