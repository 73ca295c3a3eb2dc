/*
 * Owns the brush and rebuilds it whole when size, softness or opacity is set, then refreshes the
 * cursor if the tool is selected on a view. A selection change goes to the base tool first,
 * because the cursor update depends on the selected state, and last to the companion buttons.
 */
#include "addons/tools/SxDabBrushTool.h"

#include <algorithm>
#include <cmath>

SxDabBrushTool::SxDabBrushTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                               const juce::Image& down, bool erase)
    : SxTool(toolName, normal, over, down), eraseMode(erase)
{
    // Builds from the member defaults, so the brush exists from construction on.
    rebuildBrush();
}

SxDabBrushTool::~SxDabBrushTool() = default;

void SxDabBrushTool::rebuildBrush()
{
    // A size of 40.7 builds a brush of 40, while getBrushSize() still returns 40.7. References
    // from getBrush() die with the old brush.
    brush = std::make_unique<SxBrush>(std::trunc(brushSize), brushSoftness, brushOpacity);
    brush->buildTip();
    if (isSelected() && view != nullptr)
        updateToolCursor();
}

void SxDabBrushTool::setBrushOpacity(float opacity)
{
    brushOpacity = opacity;
    rebuildBrush();
}

void SxDabBrushTool::setBrushSize(float size)
{
    brushSize = size;
    rebuildBrush();
}

void SxDabBrushTool::setBrushSoftness(float softness)
{
    brushSoftness = softness;
    rebuildBrush();
}

void SxDabBrushTool::tellCompanions(bool isNowSelected)
{
    // Silent, so the button's listeners do not react to a change that came from the tool.
    for (juce::Button* companion : companions)
        if (companion != nullptr)
            companion->setToggleState(isNowSelected, juce::dontSendNotification);
}

void SxDabBrushTool::setSelected(bool isNowSelected)
{
    SxTool::setSelected(isNowSelected);
    updateToolCursor();
    tellCompanions(isNowSelected);
}

size_t SxDabBrushTool::pointerCount() const
{
    return view != nullptr ? view->getActivePointers().size() : 0;
}

SxRef<SxImageRgbaBytes> SxDabBrushTool::tipPicture(const SxImageAlphaByte& tip, uint8_t faint)
{
    auto picture =
        SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(std::max(tip.width, 1), std::max(tip.height, 1)));
    for (int y = 0; y < tip.height; ++y)
    {
        const uint8_t* in = tip.getRow(y);
        uint8_t* out = picture->getRow(y);
        for (int x = 0; x < tip.width; ++x, out += 4)
        {
            // With faint at 25, a tip value of 25 gives 150 and 26 gives 255.
            const uint8_t grey = in[x] <= faint ? 150 : 255;
            out[0] = in[x];
            out[1] = out[2] = out[3] = grey;
        }
    }
    return picture;
}
