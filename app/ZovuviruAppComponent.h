#pragma once

#include "app/GenericAppComponent.h"
#include "effects/painting/ZovuviruRender.h"

// The product's main component: its two painting effects, its names and the
// switches in which it differs from the shared frame.
class ZovuviruAppComponent : public GenericAppComponent
{
public:
    // Effect 0 is the portrait effect, effect 1 the landscape effect.
    void createEffects() override;
    ~ZovuviruAppComponent() override;
    // Decodes the portrait effect's brushes and canvas and renders a small
    // painting with its settings, on a thread.
    void startRenderWarmUp() override;

    juce::String getApplicationName() const override { return "Zovuviru"; }
    juce::String getDataFolderName() const override { return "PennaroZovuviru"; }
    juce::String getHashtag() const override { return "#ZOVUVIRU"; }
    juce::String getBundleIdentifier() const override { return "com.qvelton.zovuviru"; }
    // The information page lives on the host in the setting "infoPageHost" (empty by
    // default, so nothing opens); its path is fixed.
    juce::String getInfoPageUrl() const override;

    bool usesHighQualityDownscale() const override { return true; }
    bool keepsFullResolutionResult() const override { return false; }
    PixelBox getWorkingImageSize() const override { return PixelBox(0.0f, 0.0f, 1500.0f, 1500.0f); }
    int getSmallestPaintableSide() const override { return kSmallestPaintableSide; }
    // The settings' "RenderSize": 0 small, 1 medium, anything else large.
    PixelBox getMaximumRenderSize() const override;

    // The render box side for a "RenderSize" value on a machine with this
    // many processors.
    static int renderSizeSide(int renderSize, int processorCount);
};
