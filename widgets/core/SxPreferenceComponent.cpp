/*
 * Builds the preferences panel from the settings file and writes changes back to it. The
 * constructor reads the stored values into the controls and into backgroundColor, whose address
 * the colour row receives. Changes arrive in controlChanged, which tells the sources apart by
 * component name or pointer, updates the host and saves. Buttons arrive in buttonClicked and are
 * passed on to the host. The settings file may be null; the controls then start from fallback
 * values and nothing is stored.
 */
#include "widgets/core/SxPreferenceComponent.h"

#include "widgets/controls/SxColorPickerRows.h"
#include "widgets/core/SxCheckbox.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxTextButtons.h"
#include "widgets/core/WidgetHost.h"

namespace
{
// Fetched anew for each use and possibly null, so callers test it first.
juce::PropertiesFile* settings()
{
    return WidgetHost::current().getSettings();
}

bool readBool(const char* key, bool fallback)
{
    juce::PropertiesFile* file = settings();
    return file != nullptr ? file->getBoolValue(key, fallback) : fallback;
}

int readChannel(const char* key, int fallback)
{
    juce::PropertiesFile* file = settings();
    // The limit also covers the fallback. It keeps the callers' cast to uint8_t from wrapping: a
    // stored 300 becomes 255 here, where the bare cast would give 44.
    return juce::jlimit(0, 255, file != nullptr ? file->getIntValue(key, fallback) : fallback);
}

template <class Child> Child* place(juce::Component& parent, Child* child, const juce::String& bounds)
{
    // The child joins the parent first, because the expression refers to the parent's size.
    parent.addAndMakeVisible(child);
    SxBounds::apply(*child, bounds);
    return child;
}
} // namespace

SxPreferenceComponent::SxPreferenceComponent() : SxComponent(juce::String())
{
    auto* outer = new SxColorComponent();
    outer->setColor(SxArgbColor(255, 45, 45, 45));
    place(*this, outer, "0, 0, left + parent.width, top + parent.height");
    auto* inner = new SxColorComponent();
    inner->setColor(SxArgbColor(255, 65, 65, 65));
    // Leaves 4 pixels of the outer colour visible at the left, right and bottom, and none at the
    // top.
    place(*this, inner, "4, 0, left + parent.width - 8, top + parent.height - 4");

    auto* heading = makeCaptionLabel("SxPreferenceComponentLabel", "Save Info:");
    heading->setJustificationType(juce::Justification::left);
    heading->setSize(190, 23);
    place(*this, heading, "5, 30, left + 190, top + 23");

    // One stored value drives both boxes: the second is set to its opposite, so exactly one starts
    // checked.
    const bool useImageLocation = readBool("useImageLocation", true);
    imageLocationBox = new SxCheckbox("useImageLocationCheckbox", "Use Image Location", this);
    addAndMakeVisible(imageLocationBox);
    imageLocationBox->setBounds(25, 55, 180, 15);
    saveLocationBox = new SxCheckbox("useSaveLocationCheckbox", "Last Saved Location", this);
    addAndMakeVisible(saveLocationBox);
    saveLocationBox->setBounds(25, 73, 180, 15);
    imageLocationBox->setChecked(useImageLocation);
    saveLocationBox->setChecked(!useImageLocation);

    // The component name and the settings key differ in the case of one letter. controlChanged
    // compares the name, so each spelling has to stay as it is.
    tooltipsBox = new SxCheckbox("showTooltips", "Show Tooltips", this);
    addAndMakeVisible(tooltipsBox);
    tooltipsBox->setBounds(25, 100, 180, 15);
    tooltipsBox->setChecked(readBool("showToolTips", true));

    // Without stored values this is white with alpha 0, fully transparent. The arguments run
    // alpha, red, green, blue.
    backgroundColor = SxArgbColor(
        uint8_t(readChannel("backgroundColor.alpha", 0)), uint8_t(readChannel("backgroundColor.red", 255)),
        uint8_t(readChannel("backgroundColor.green", 255)), uint8_t(readChannel("backgroundColor.blue", 255)));

    // The row holds a pointer to the member that controlChanged saves, so the row must not outlive
    // this component.
    colorRow = new SxLabelColorPicker("backgroundColorChip", "Background Color", &backgroundColor, false, false);
    colorRow->getPicker()->setShowAlpha(true);
    // Its own expression would stretch it over the panel's top. The chip
    // stands at x 266; the row reaches further left than the chip needs, so
    // that its caption is not cut off.
    place(*this, colorRow, "145, 52, left + 145, top + 35");
    // Makes this component the receiver of the row's changes.
    colorRow->owner = this;
    colorRow->update();

    const juce::Image rebuildImage = loadInterfaceImage("butn_blk-dialog-long");
    // The image is shown at half its pixel size: 300 by 60 pixels would give a button of 150 by
    // 30.
    const int halfWidth = rebuildImage.getWidth() / 2, halfHeight = rebuildImage.getHeight() / 2;
    auto* rebuild = new SxImageButton("rebuildButton");
    rebuild->setImages(false, true, true, rebuildImage, 0.9f, {}, rebuildImage, 1.0f, {},
                       loadInterfaceImage("butn_blk-dialog-long-down"), 1.0f, {});
    rebuild->setSize(halfWidth, halfHeight);
    rebuild->setTooltip("Click to rebuild the default presets, will not overwrite custom ones.");
    place(*this, rebuild,
          "(parent.width / 2) - (width / 2), parent.height - 72, left + " + juce::String(halfWidth) + ", top + " +
              juce::String(halfHeight));
    rebuild->addListener(this);
    auto* rebuildLabel = makeCaptionLabel("rebuildLabel", "Rebuild Default Presets");
    rebuildLabel->setSize(190, 23);
    rebuildLabel->setJustificationType(juce::Justification::centred);
    rebuild->addAndMakeVisible(rebuildLabel);
    // Relative to the button, so the button needs its size and the label its parent before this;
    // 0.45 puts the caption slightly above the middle.
    rebuildLabel->setCentreRelative(0.5f, 0.45f);

    auto* done = new SxThreeImageButton("savePreferenceDoneButton", "Done", false);
    done->setSize(92, 23);
    place(*this, done, "(parent.width / 2) - (width / 2), parent.height - 33, left + 92, top + 23");
    done->addListener(this);
}

SxPreferenceComponent::~SxPreferenceComponent()
{
    // The checkboxes, the colour row and the other controls are raw pointers owned as children, so
    // they are deleted here and nowhere else.
    deleteAllChildren();
}

// Buttons are recognised by the names given in the constructor; renaming one there without
// changing it here would leave it without effect.
void SxPreferenceComponent::buttonClicked(juce::Button* button)
{
    if (button->getName() == "savePreferenceDoneButton")
        WidgetHost::current().controlChanged(button);
    else if (button->getName() == "rebuildButton")
        WidgetHost::current().restoreDefaultPresets();
}

// The source must not be null, since its name is read at once. An unknown source changes no
// setting but still reaches the repaint at the end.
void SxPreferenceComponent::controlChanged(juce::Component* source)
{
    juce::PropertiesFile* file = settings();
    WidgetHost& host = WidgetHost::current();
    if (source->getName() == "showTooltips")
    {
        if (file != nullptr)
            file->setValue("showToolTips", tooltipsBox->isChecked());
        // With a file the value just written is read back and decides; without one the box itself
        // does, so the switch still works for this session.
        if (file != nullptr ? file->getBoolValue("showToolTips", true) : tooltipsBox->isChecked())
            host.showToolTipsIfEnabled();
        else
            host.hideToolTips();
    }
    else if (source == imageLocationBox)
    {
        // The clicked box always ends up checked: the two are a choice of one.
        imageLocationBox->setChecked(true);
        saveLocationBox->setChecked(false);
        // The host is told whether or not there is a file, so the choice takes effect even when it
        // cannot be stored.
        host.setUsesImageLocation(true);
        if (file != nullptr)
            file->setValue("useImageLocation", true);
    }
    else if (source == saveLocationBox)
    {
        saveLocationBox->setChecked(true);
        imageLocationBox->setChecked(false);
        host.setUsesImageLocation(false);
        if (file != nullptr)
            file->setValue("useImageLocation", juce::String());
    }
    else if (source->getName() == "backgroundColorChip" || source == colorRow)
    {
        // backgroundColor is the only source for the four values, saved under the keys that the
        // constructor reads through readChannel.
        if (file != nullptr)
        {
            file->setValue("backgroundColor.red", int(backgroundColor.red));
            file->setValue("backgroundColor.blue", int(backgroundColor.blue));
            file->setValue("backgroundColor.green", int(backgroundColor.green));
            file->setValue("backgroundColor.alpha", int(backgroundColor.alpha));
        }
    }
    if (juce::Component* main = host.getMainComponent())
        main->repaint();
}
