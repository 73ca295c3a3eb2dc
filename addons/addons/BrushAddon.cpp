/*
 * Lets the user paint a byte mask for a layer and blends the layer's pictures through it.
 * createControls makes the two brush tools, which reach the mask through the callback interface,
 * and an options row for each. prepareForImage replaces the mask and applyMask reads it during a
 * render, so both take maskLock. A slider move or a key writes the static brush size and then
 * passes it to the tools and sliders. Before createControls and after releaseTools the tool and
 * slider pointers are null, which the other methods check for.
 */
#include "addons/addons/BrushAddon.h"

#include "addons/addons/AddonControls.h"
#include "effects/layers/Layer.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/core/SxImages.h"

#include <algorithm>
#include <cmath>

// Outlives the add-on: the next createControls starts its tools and sliders from the size chosen
// last. BrushPointListAddon keeps a separate value.
float BrushAddon::brushSize = 120.0f;

BrushAddon::BrushAddon(Layer& ownerLayer, bool filled) : AddonCallback(ownerLayer), startFilled(filled)
{
}

BrushAddon::~BrushAddon()
{
    // The tools stay in the owner's list a little longer: they must not paint
    // into a mask that is gone.
    for (SxBrushTool* tool : {paintTool, eraseTool})
        if (tool != nullptr)
            tool->callback = nullptr;
}

void BrushAddon::createControls(Layer& ownerLayer)
{
    auto* paint = &ownerLayer.makeTool<SxBrushTool>("brushOnTool", loadInterfaceImage("icon_Mtab_brush-on"),
                                                    loadInterfaceImage("icon_Mtab_brush-on"),
                                                    loadInterfaceImage("icon_Mtab_brush-on_active"), false);
    paint->setBrushSoftness(0.2f);
    paint->setBounds("0, 0, left + 50, top + 27");
    // The tool gets the mask and its lock through this pointer, so the destructor has to clear it.
    paint->callback = this;
    paint->hideMaskOverlay = true;
    paint->setTooltip("Remove the effect on specific parts of the image.");
    paintTool = paint;

    auto* erase = &ownerLayer.makeTool<SxBrushTool>("brushOffTool", loadInterfaceImage("icon_Mtab_eraser"),
                                                    loadInterfaceImage("icon_Mtab_eraser"),
                                                    loadInterfaceImage("icon_Mtab_eraser_active"), true);
    erase->setBrushSoftness(0.2f);
    erase->setBounds("48, 0, left + 50, top + 27");
    erase->callback = this;
    erase->hideMaskOverlay = true;
    erase->setTooltip("Add back the effect that was removed.");
    eraseTool = erase;

    sizeSlider1 =
        AddonControls::addOptionsRow(*paint, ownerLayer, "1", brushSize, "Changes the diameter of the brush.");
    sizeSlider2 =
        AddonControls::addOptionsRow(*erase, ownerLayer, "2", brushSize, "Changes the diameter of the brush.");
    paintTool->setBrushSize(brushSize);
    eraseTool->setBrushSize(brushSize);
}

void BrushAddon::applyBrushSize()
{
    for (SxBrushTool* tool : {paintTool, eraseTool})
        if (tool != nullptr)
            tool->setBrushSize(brushSize);
}

bool BrushAddon::controlChanged(juce::Component* control)
{
    // The sliders of both rows carry the same name: the name tells that a size changed, and the
    // pointer comparison below finds the slider that still shows the old one. That one is set
    // silently, so it does not report back here.
    auto* moved = dynamic_cast<juce::Slider*>(control);
    if (moved == nullptr || moved->getName() != "manualBrushSizeSlider")
        return false;
    brushSize = float(moved->getValue());
    for (SxSlider* slider : {sizeSlider1, sizeSlider2})
        if (slider != nullptr && slider->getSlider() != moved)
            slider->getSlider()->setValue(brushSize, juce::dontSendNotification);
    applyBrushSize();
    return false;
}

bool BrushAddon::keyPressed(int keyCode)
{
    if (sizeSlider1 == nullptr || paintTool == nullptr)
        return false;
    const float minimum = float(sizeSlider1->getSlider()->getMinimum());
    const float maximum = float(sizeSlider1->getSlider()->getMaximum());
    // A tenth of the maximum, cut to a whole number: 250 gives 25, so '[' takes 120 to 95, 70, 45,
    // 20 and then 5, where the minimum stops it.
    const float step = std::trunc(maximum * 0.1f);
    if (keyCode == '[')
    {
        if (brushSize == minimum)
            return false;
        brushSize = std::max(minimum, brushSize - step);
    }
    else if (keyCode == ']')
    {
        if (brushSize == maximum)
            return false;
        brushSize = std::min(maximum, brushSize + step);
    }
    else
        return false;
    applyBrushSize();
    for (SxSlider* slider : {sizeSlider1, sizeSlider2})
        if (slider != nullptr)
            slider->getSlider()->setValue(brushSize, juce::dontSendNotification);
    return true;
}

void BrushAddon::prepareForImage(SxImageRgbaBytes* image, bool)
{
    // Allocated and filled before the lock is taken. The swap leaves the old mask in fresh, which
    // lets go of it at the end of the method, again outside the lock. A null image makes the mask
    // null, and applyMask then stops after copying the input.
    SxRef<SxImageAlphaByte> fresh;
    if (image != nullptr)
    {
        fresh = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(image->width, image->height));
        std::fill(fresh->pixels, fresh->pixels + fresh->byteCount(), uint8_t(startFilled ? 255 : 0));
    }
    {
        const juce::ScopedLock lock(maskLock);
        std::swap(mask, fresh);
    }
    SxBrushTool* selected = paintTool != nullptr && paintTool->isSelected()   ? paintTool
                            : eraseTool != nullptr && eraseTool->isSelected() ? eraseTool
                                                                              : nullptr;
    if (selected != nullptr)
        selected->updateToolCursor();
}

void BrushAddon::releaseTools()
{
    // Forgets the pointers and deletes nothing, because the tools and sliders belong to others.
    // The mask stays.
    paintTool = nullptr;
    eraseTool = nullptr;
    sizeSlider1 = nullptr;
    sizeSlider2 = nullptr;
}

void BrushAddon::applyMask(const LayerRenderRequest& request, SxImageRgbaBytes& target, const SxImageRgbaBytes* overlay)
{
    PixelBox region = request.dirtyRegion;
    const PixelBox whole(0.0f, 0.0f, float(target.width - 1), float(target.height - 1));
    region.clipTo(whole);
    if (overlay == nullptr)
        return;
    // The input is copied before the mask is looked at, so that without a mask the target still
    // shows the plain input.
    if (request.inputImage != nullptr)
        blitFrom(target, *request.inputImage, region, {region.left, region.top});

    // A private copy of the mask at the target's size: the tools may paint the
    // live one meanwhile, and a full-resolution target is larger than it.
    SxRef<SxImageAlphaByte> copy;
    {
        // The lock covers the copying alone; the compositing below uses the private copy and does
        // not hold up the brush.
        const juce::ScopedLock lock(maskLock);
        if (!mask)
            return;
        if (mask->width == target.width && mask->height == target.height)
            copy = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(*mask));
        else
        {
            copy = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(target.width, target.height));
            // Edge pixels map to edge pixels: with a mask 1000 wide and a target 4000 wide, 0 to
            // 999 is stretched over 0 to 3999.
            resampleFrom(*copy, *mask, PixelBox(0.0f, 0.0f, float(mask->width - 1), float(mask->height - 1)),
                         PixelBox(0.0f, 0.0f, float(target.width - 1), float(target.height - 1)),
                         ResampleMode::bilinear);
        }
    }
    compositeThroughMask(target, *overlay, *copy, region);
}
