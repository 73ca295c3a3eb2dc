#pragma once

#include "widgets/controls/SxColorPicker.h"
#include "widgets/core/SxLabel.h"

#include <vector>

// Rows of colour chips with a caption, each chip bound to one colour of the
// model. A chip's report is stored (unless the value already holds it), then
// the owner is told, then the row refreshes; update() re-reads the model and
// tells nobody. Unbound chips (null) write and read nothing.
class SxColorPickerRow : public SxComponent, public juce::Button::Listener, public SxColorPickerCallback
{
public:
    void colorChanged(juce::Component* source, SxArgbColor colour) override;
    void update() override;
    void buttonClicked(juce::Button* button) override;

    SxColorPicker* getChip(int index) const { return chips[size_t(index)]; }
    int getNumChips() const { return int(chips.size()); }

    SxControlChangedCallback* owner = nullptr; // not owned

protected:
    SxColorPickerRow(const juce::String& name, int chipCount);

    // A caption in the rows' look, 190 x 23, added as a child.
    SxLabel* addCaption(const juce::String& name, const juce::String& text, juce::Justification justification);
    // Adds chip i, named name + "Color", owned by this row.
    SxColorPicker* addChip(const juce::String& name, bool panelMode);
    // Chips at y 25, 23 x 23, at the given x positions; nothing while the row
    // has no width or no chips yet.
    void placeChips(const std::vector<int>& xs);

    std::vector<SxColorPicker*> chips;     // children
    std::vector<SxArgbColor*> boundColors; // not owned
};

// One chip right of its caption.
class SxLabelColorPicker : public SxColorPickerRow
{
public:
    SxLabelColorPicker(const juce::String& name, const juce::String& caption, SxArgbColor* boundColor, bool largeLayout,
                       bool panelMode);
    void bindColor(SxArgbColor* c) { boundColors[0] = c; }
    SxColorPicker* getPicker() const { return chips[0]; }
    SxLabel* getLabel() const { return label; }

private:
    SxLabel* label = nullptr; // child
    bool largeLayout;
};

// Five chips under the caption, showing (135, 206, 250) until the first
// update().
class SxLabelFiveColorPickers : public SxColorPickerRow
{
public:
    SxLabelFiveColorPickers(const juce::String& name, const juce::String& caption, SxArgbColor* c1, SxArgbColor* c2,
                            SxArgbColor* c3, SxArgbColor* c4, SxArgbColor* c5, bool panelMode);
    void bindColor1(SxArgbColor* c) { boundColors[0] = c; }
    void bindColor2(SxArgbColor* c) { boundColors[1] = c; }
    void bindColor3(SxArgbColor* c) { boundColors[2] = c; }
    void bindColor4(SxArgbColor* c) { boundColors[3] = c; }
    void bindColor5(SxArgbColor* c) { boundColors[4] = c; }
    void resized() override;
};

class SxLabelSixColorPickers : public SxColorPickerRow
{
public:
    SxLabelSixColorPickers(const juce::String& name, const juce::String& caption, SxArgbColor* c1, SxArgbColor* c2,
                           SxArgbColor* c3, SxArgbColor* c4, SxArgbColor* c5, SxArgbColor* c6, bool panelMode);
    void bindColor1(SxArgbColor* c) { boundColors[0] = c; }
    void bindColor2(SxArgbColor* c) { boundColors[1] = c; }
    void bindColor3(SxArgbColor* c) { boundColors[2] = c; }
    void bindColor4(SxArgbColor* c) { boundColors[3] = c; }
    void bindColor5(SxArgbColor* c) { boundColors[4] = c; }
    void bindColor6(SxArgbColor* c) { boundColors[5] = c; }
    void setPickerTooltips(const juce::String& text);
    void resized() override;
};

// Seven display-only swatches that report the clicked swatch itself; they
// take their colours (opaque) when the row is built.
class SxLabelSevenColorButton : public SxComponent, public juce::Button::Listener
{
public:
    SxLabelSevenColorButton(const juce::String& name, const juce::String& caption, SxArgbColor* colors);

    void bindColor1(SxArgbColor* c) { colors[0] = c; }
    void bindColor2(SxArgbColor* c) { colors[1] = c; }
    void bindColor3(SxArgbColor* c) { colors[2] = c; }
    void bindColor4(SxArgbColor* c) { colors[3] = c; }
    void bindColor5(SxArgbColor* c) { colors[4] = c; }
    void bindColor6(SxArgbColor* c) { colors[5] = c; }
    void bindColor7(SxArgbColor* c) { colors[6] = c; }
    void setFirstButtonTooltip(const juce::String& text) { buttons[0]->setTooltip(text); }

    void update() override {}
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    SxColorButton* getButton(int index) const { return buttons[size_t(index)]; }
    SxControlChangedCallback* owner = nullptr; // not owned

private:
    SxColorButton* buttons[7] = {};
    SxArgbColor* colors[7] = {};
};
