/*
 * Registers the portrait and landscape effects in that order, warms up painting with the portrait
 * effect's settings, and derives the information page's address and the render box from the
 * program's settings. Without a settings object the address is empty and the render size is the
 * large one.
 */
#include "app/ZovuviruAppComponent.h"

#include "effects/layers/EffectRegistry.h"
#include "effects/painting/GardenZovuviruEffect.h"
#include "effects/painting/PaintingWarmUp.h"
#include "effects/painting/ZovuviruEffect.h"

void ZovuviruAppComponent::createEffects()
{
    // The class is registered through the raw pointer first, because the later move leaves the
    // unique_ptr empty.
    auto portrait = std::make_unique<ZovuviruEffect>();
    registerEffectClass(portrait.get());
    registerEffect(std::move(portrait));
    auto landscape = std::make_unique<GardenZovuviruEffect>();
    registerEffectClass(landscape.get());
    registerEffect(std::move(landscape));
}

ZovuviruAppComponent::~ZovuviruAppComponent()
{
    // The warm-up thread uses GL, which must be over before the program ends.
    waitForPaintingWarmUp();
}

void ZovuviruAppComponent::startRenderWarmUp()
{
    // The second cast skips a landscape effect that also passes the first; the search ends at the
    // first match.
    for (const EffectCategory& category : getEffectCategories())
        for (Layer* effect : category.effects)
            if (auto* portrait = dynamic_cast<ZovuviruEffect*>(effect);
                portrait != nullptr && dynamic_cast<GardenZovuviruEffect*>(effect) == nullptr)
            {
                startPaintingWarmUp(portrait->settings);
                return;
            }
}

juce::String ZovuviruAppComponent::getInfoPageUrl() const
{
    const juce::String host = settings != nullptr ? settings->getValue("infoPageHost") : juce::String();
    // Trailing slashes are trimmed so that the fixed path joins with exactly one.
    return host.isEmpty() ? juce::String() : host.trimCharactersAtEnd("/") + "/zovuviru/info-Desktop.html";
}

int ZovuviruAppComponent::renderSizeSide(int renderSize, int processorCount)
{
    // Linux has neither the small nor the medium render platforms.
    if (renderSize == 0)
        return 850;
    if (renderSize == 1)
        return 1400;
    return processorCount < 2 ? 1600 : 1999;
}

PixelBox ZovuviruAppComponent::getMaximumRenderSize() const
{
    const int renderSize = settings != nullptr ? settings->getIntValue("RenderSize", 2) : 2;
    const float side = float(renderSizeSide(renderSize, juce::SystemStats::getNumCpus()));
    return PixelBox(0.0f, 0.0f, side, side);
}
