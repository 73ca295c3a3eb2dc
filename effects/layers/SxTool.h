#pragma once

// The least of a canvas tool that the layer code needs: layers own their tools,
// ask whether one is the active canvas tool, and delete them through this
// virtual destructor. The editing panels derive the real tools from it.
class SxTool
{
public:
    virtual ~SxTool() = default;

    // Set while the tool is the active canvas tool.
    virtual bool isSelected() const { return selected; }
    virtual void setSelected(bool isNowSelected) { selected = isNowSelected; }

    // While set, a tool that draws over the image (the ellipse tool) draws nothing.
    bool isHidden() const { return hidden; }
    void setHidden(bool isNowHidden) { hidden = isNowHidden; }

private:
    bool selected = false;
    bool hidden = false;
};
