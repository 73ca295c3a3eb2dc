#pragma once

class SxImageRgbaBytes;
class SxTool;

// How a layer reaches the application frame that shows it. The application
// component implements it; tests install their own.
class LayerCallback
{
public:
    virtual ~LayerCallback() = default;

    // The loaded photo fitted into the working size.
    virtual SxImageRgbaBytes* getWorkingImage() = 0;
    // The full-size loaded photo, or null.
    virtual SxImageRgbaBytes* getOriginalImage() = 0;
    // Repaints the picture and the tool overlay of the image view.
    virtual void repaintDocument() = 0;
    // Pushes an undo snapshot of the current effect's settings.
    virtual void pushUndoState() = 0;
    // Makes the tool the active canvas tool (null deactivates the current one).
    virtual bool activateTool(SxTool* tool, bool flag) = 0;
};
