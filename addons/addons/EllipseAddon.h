#pragma once

#include "effects/layers/AddonCallback.h"
#include "effects/layers/SxEllipseToolCallback.h"
#include "imaging/DetailEllipse.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxSmartPtr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SxEllipseTool;

// Gives a layer up to four detail ellipses, edited on the image view with the
// ellipse tool, saved in a 1000 x 1000 frame so that they fit any image, and
// drawn into an alpha mask (255 inside, or outside when inverted) at every
// render for the owner to use.
//
// The tool edits the list in place under detailEllipsesLock; everything else
// that changes the list takes the same lock, and the render works on a copy
// taken under it.
class EllipseAddon : public SxEllipseToolCallback, public AddonCallback
{
public:
    explicit EllipseAddon(Layer& ownerLayer);
    ~EllipseAddon() override;

    // SxEllipseToolCallback: refreshes the owner's controls and records an
    // undo step; rendering the change is the owner's business.
    void ellipsesChanged() override;
    std::vector<DetailEllipse>* getEllipses() override { return &ellipses; }
    virtual bool reservedFlag() { return true; }
    virtual void deselectAllEllipses();
    // createControls builds nothing when this answers false.
    virtual bool wantsControls() { return true; }
    // Draws the ellipses into the image as renderMask does, without clearing
    // it first: one ellipse writes every pixel, several are screened over what
    // the image holds.
    virtual void renderEllipseMask(SxImageAlphaByte& image);

    bool controlChanged(juce::Component* control) override;
    void createControls(Layer& ownerLayer) override;
    void loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options) override;
    void saveSettings(SxPropertySet& set, const LayerSettingsOptions& options) override;
    void prepareForImage(SxImageRgbaBytes* image, bool freshProject) override;
    void releaseTools() override;
    void rescaleGeometry(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to) override;
    void restoreGeometry(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to) override;
    // A new mask of the input's size with the ellipses drawn, their radii
    // 1.2 times those of the list.
    void renderMask(LayerRenderRequest& request) override;

    bool toggleInvert();
    void setInvert(bool inverted) { invert = inverted; }
    bool isInverted() const { return invert; }
    // Centred on the working image, a fifth of its size in radius, turned a
    // little at random, selected.
    DetailEllipse makeDefaultEllipse();

    // A copy of the list, taken under the lock.
    std::vector<DetailEllipse> copyEllipses() const;
    // The last rendered mask (null before the first render).
    SxImageAlphaByte* getMask() const { return mask.get(); }
    SxEllipseTool* getTool() const { return ellipseTool; }
    juce::ImageButton* getAddButton() const { return addButton; }
    juce::ImageButton* getRemoveButton() const { return removeButton; }

    bool enabled = true;

private:
    void drawInto(std::vector<DetailEllipse> list, SxImageAlphaByte& image) const;
    void mapEllipses(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to);

    std::vector<DetailEllipse> ellipses;
    SxEllipseTool* ellipseTool = nullptr; // owned by the owner's tool list
    juce::ImageButton* addButton = nullptr;
    juce::ImageButton* removeButton = nullptr;
    bool invert = false;
    SxRef<SxImageAlphaByte> mask;
};
