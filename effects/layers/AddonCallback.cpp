#include "effects/layers/AddonCallback.h"

#include "effects/layers/Layer.h"

AddonCallback::AddonCallback(Layer& ownerLayer) : owner(&ownerLayer)
{
    owner->addAddon(this);
}

AddonCallback::~AddonCallback()
{
    owner->removeAddon(this);
}
