#pragma once

#include "widgets/controls/SxChipAndListSliders.h"

// Rows that put a caption beside one or two thumbnail pickers (sliding image
// lists shown closed as 50 x 50 buttons). The lists report choices
// themselves; the rows only build and place them and pass selections on.
// Each row takes its items from embedded images (the arrays must outlive the
// list) or from a named content pack.

// One list with a caption on its left.
class SxLabelImageList : public SxComponent
{
public:
    SxLabelImageList(const juce::String& name, const juce::String& caption, int itemCount, const void* const* imageData,
                     const char* const* itemNames, const int* imageSizes, const juce::String& listTitle,
                     bool inlineList, bool secondList, const juce::String& listBounds, bool numberBadge, bool border);
    SxLabelImageList(const juce::String& name, const juce::String& caption, const juce::String& contentPack,
                     const juce::String& listTitle, bool inlineList, bool secondList, const juce::String& listBounds,
                     bool numberBadge, bool border);

    virtual void selectImageAtIndex(int index) { list->setSelectedIndex(index); }
    virtual void selectImageByName(const juce::String& name) { list->selectByName(name); }

    GenericImageList* getList() const { return list; }
    juce::Label* getCaption() const { return caption; }

private:
    void build(const juce::String& name, const juce::String& captionText, const ImageListItems& items,
               const juce::String& listTitle, bool inlineList, bool secondList, const juce::String& listBounds,
               bool numberBadge, bool border);

    GenericImageList* list = nullptr; // child
    juce::Label* caption = nullptr;   // child
};

// One list whose panel starts with a colour row bound to a model colour.
class SxLabelImageListWithColorPickerInImageList : public SxComponent
{
public:
    SxLabelImageListWithColorPickerInImageList(const juce::String& name, const juce::String& caption,
                                               const juce::String& colourRowCaption, SxArgbColor* boundColour,
                                               int itemCount, const void* const* imageData,
                                               const char* const* itemNames, const int* imageSizes,
                                               const juce::String& listName, bool inlineList, bool secondList,
                                               const juce::String& listBounds);
    SxLabelImageListWithColorPickerInImageList(const juce::String& name, const juce::String& caption,
                                               const juce::String& colourRowCaption, SxArgbColor* boundColour,
                                               const juce::String& contentPack, const juce::String& listName,
                                               bool inlineList, bool secondList, const juce::String& listBounds);

    // Only while the colour row exists (the list is open).
    virtual void setColorRowShowAlpha(bool show);
    virtual void selectImageAtIndex(int index) { list->setSelectedIndex(index); }
    virtual void selectImageByName(const juce::String& name) { list->selectByName(name); }

    SxColorPickerImageList* getList() const { return list; }

private:
    void build(const juce::String& captionText, const juce::String& colourRowCaption, SxArgbColor* boundColour,
               const ImageListItems& items, const juce::String& listName, bool inlineList, bool secondList,
               const juce::String& listBounds);

    SxColorPickerImageList* list = nullptr; // child
};

// Two lists, each with its caption: the first caption on the left with its
// list just after its text, the second caption and list on the right.
class SxLabelDualImageList : public SxComponent
{
public:
    SxLabelDualImageList(const juce::String& name, const juce::String& firstCaption, int firstCount,
                         const void* const* firstData, const char* const* firstNames, const int* firstSizes,
                         const juce::String& firstTitle, const juce::String& secondCaption, int secondCount,
                         const void* const* secondData, const char* const* secondNames, const int* secondSizes,
                         const juce::String& secondTitle, bool inlineList, bool secondList,
                         const juce::String& listBounds);
    SxLabelDualImageList(const juce::String& name, const juce::String& firstCaption, const juce::String& firstPack,
                         const juce::String& firstTitle, const juce::String& secondCaption,
                         const juce::String& secondPack, const juce::String& secondTitle, bool inlineList,
                         bool secondList, const juce::String& listBounds);

    virtual void selectImageByName(const juce::String& name) { firstList->selectByName(name); }
    virtual void selectSecondImageByName(const juce::String& name) { secondList->selectByName(name); }

    GenericImageList* getFirstList() const { return firstList; }
    GenericImageList* getSecondList() const { return secondList; }
    SxLabel* getFirstCaption() const { return firstCaption; }
    SxLabel* getSecondCaption() const { return secondCaption; }

protected:
    // A row whose second list is made by the subclass.
    SxLabelDualImageList() = default;
    // The captions and the first list; the second caption too.
    void buildFirst(const juce::String& name, const juce::String& firstCaptionText, const ImageListItems& items,
                    const juce::String& firstTitle, const juce::String& secondCaptionText, bool inlineList,
                    bool secondList, const juce::String& listBounds);

    GenericImageList* firstList = nullptr;  // child
    GenericImageList* secondList = nullptr; // child
    SxLabel* firstCaption = nullptr;        // child
    SxLabel* secondCaption = nullptr;       // child
};

// Two lists, the second with a colour row bound to a model colour.
class SxMobileLabelDualImageListColorPicker : public SxLabelDualImageList
{
public:
    SxMobileLabelDualImageListColorPicker(const juce::String& name, const juce::String& firstCaption, int firstCount,
                                          const void* const* firstData, const char* const* firstNames,
                                          const int* firstSizes, const juce::String& firstTitle,
                                          const juce::String& secondCaption, int secondCount,
                                          const void* const* secondData, const char* const* secondNames,
                                          const int* secondSizes, const juce::String& secondTitle,
                                          const juce::String& colourRowCaption, SxArgbColor* boundColour,
                                          bool inlineList, bool secondList, const juce::String& listBounds);
    SxMobileLabelDualImageListColorPicker(const juce::String& name, const juce::String& firstCaption,
                                          const juce::String& firstPack, const juce::String& firstTitle,
                                          const juce::String& secondCaption, const juce::String& secondPack,
                                          const juce::String& secondTitle, const juce::String& colourRowCaption,
                                          SxArgbColor* boundColour, bool inlineList, bool secondList,
                                          const juce::String& listBounds);

    // Refreshes the colour row when the second list has it.
    void update() override;

    SxColorPickerImageList* getColourList() const { return colourList; }

private:
    void buildSecond(const ImageListItems& items, const juce::String& secondTitle, const juce::String& colourRowCaption,
                     SxArgbColor* boundColour, bool inlineList, bool secondList, const juce::String& listBounds);

    SxColorPickerImageList* colourList = nullptr; // the second list
};
