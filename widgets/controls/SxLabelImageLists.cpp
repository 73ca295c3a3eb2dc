/*
 * Builds rows that pair a caption with a thumbnail list, or two such pairs. Each public
 * constructor turns its source, embedded arrays or a content pack, into ImageListItems, so the
 * steps after that are the same for both. Dual rows are assembled in two stages: buildFirst makes
 * both captions and the first list, then the second list is added, a plain one in the base class
 * or a colour list in the subclass. The list pointers stay null until those stages have run, and
 * the select methods use them unchecked.
 */
#include "widgets/controls/SxLabelImageLists.h"

#include "widgets/controls/ImageListRowSetup.h"
#include "widgets/controls/SxColorPickerRows.h"

namespace
{
// These strings are set up at program start, in no fixed order relative to other source files, so
// a row must not be built from another file's static initialiser.
const juce::String rowBounds = "0, 0, left + parent.width, top + 60";
// In a row 300 wide and 60 high the caption covers x 80 to 230 and y 25 to 48, and the list x 245
// to 295 and y 10 to 60, which leaves 15 between them.
const juce::String rightCaptionBounds = "parent.width - 50 - 20 - 150, (parent.height / 2) - 5, left + 150, top + 23";
const juce::String rightListBounds = "parent.width - 50 - 5, 10, left + 50, top + 50";

// The embedded item source; the names are copied, the arrays handed on.
ImageListItems embeddedItems(int count, const void* const* data, const char* const* names, const int* sizes)
{
    // Names are optional: with a null array the loop ends at once and the items get an empty name
    // list, while count still covers the images.
    juce::StringArray copied;
    for (int i = 0; names != nullptr && i < count; ++i)
        copied.add(juce::String::fromUTF8(names[i]));
    return ImageListItems::embedded(count, data, copied, sizes);
}

// A framework label beside a single list, right-aligned against it.
juce::Label* addRightCaption(juce::Component& row, const juce::String& text)
{
    auto* caption = new juce::Label("SxLabelSliderLabel", text);
    caption->setFont(juce::Font(12.0f, juce::Font::plain));
    caption->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    caption->setInterceptsMouseClicks(false, false);
    row.addAndMakeVisible(caption);
    SxBounds::apply(*caption, rightCaptionBounds);
    caption->setJustificationType(juce::Justification::right);
    return caption;
}

// Makes the captions of the dual rows. Unlike addRightCaption it takes bounds and justification
// from the caller and returns an SxLabel, whose getTextWidth() buildFirst needs to place the first
// list.
SxLabel* addCaption(juce::Component& row, const juce::String& text, const juce::String& bounds,
                    juce::Justification justification)
{
    SxLabel* caption = makeCaptionLabel("SxLabelSliderLabel", text);
    row.addAndMakeVisible(caption);
    caption->setBounds(bounds);
    caption->setJustificationType(justification);
    return caption;
}
} // namespace

SxLabelImageList::SxLabelImageList(const juce::String& name, const juce::String& captionText, int itemCount,
                                   const void* const* imageData, const char* const* itemNames, const int* imageSizes,
                                   const juce::String& listTitle, bool inlineList, bool secondList,
                                   const juce::String& listBounds, bool numberBadge, bool border)
{
    // The items are a temporary that lasts until build returns, so build must not keep the
    // reference.
    build(name, captionText, embeddedItems(itemCount, imageData, itemNames, imageSizes), listTitle, inlineList,
          secondList, listBounds, numberBadge, border);
}

SxLabelImageList::SxLabelImageList(const juce::String& name, const juce::String& captionText,
                                   const juce::String& contentPack, const juce::String& listTitle, bool inlineList,
                                   bool secondList, const juce::String& listBounds, bool numberBadge, bool border)
{
    build(name, captionText, ImageListItems::fromContentPack(contentPack), listTitle, inlineList, secondList,
          listBounds, numberBadge, border);
}

void SxLabelImageList::build(const juce::String& name, const juce::String& captionText, const ImageListItems& items,
                             const juce::String& listTitle, bool inlineList, bool secondList,
                             const juce::String& listBounds, bool numberBadge, bool border)
{
    setBounds(rowBounds);
    caption = addRightCaption(*this, captionText);
    // The list carries the name given to the row; the row stays unnamed.
    list = addList(*this, new GenericImageList(inlineList, secondList, listBounds, false), items, listTitle,
                   ListOptions{false, true, numberBadge, border}, rightListBounds);
    list->setName(name);
}

SxLabelImageListWithColorPickerInImageList::SxLabelImageListWithColorPickerInImageList(
    const juce::String&, const juce::String& captionText, const juce::String& colourRowCaption,
    SxArgbColor* boundColour, int itemCount, const void* const* imageData, const char* const* itemNames,
    const int* imageSizes, const juce::String& listName, bool inlineList, bool secondList,
    const juce::String& listBounds)
{
    build(captionText, colourRowCaption, boundColour, embeddedItems(itemCount, imageData, itemNames, imageSizes),
          listName, inlineList, secondList, listBounds);
}

SxLabelImageListWithColorPickerInImageList::SxLabelImageListWithColorPickerInImageList(
    const juce::String&, const juce::String& captionText, const juce::String& colourRowCaption,
    SxArgbColor* boundColour, const juce::String& contentPack, const juce::String& listName, bool inlineList,
    bool secondList, const juce::String& listBounds)
{
    build(captionText, colourRowCaption, boundColour, ImageListItems::fromContentPack(contentPack), listName,
          inlineList, secondList, listBounds);
}

// boundColour is handed on as a pointer and not owned here, so the colour must outlive the list
// that is bound to it.
void SxLabelImageListWithColorPickerInImageList::build(const juce::String& captionText,
                                                       const juce::String& colourRowCaption, SxArgbColor* boundColour,
                                                       const ImageListItems& items, const juce::String& listName,
                                                       bool inlineList, bool secondList, const juce::String& listBounds)
{
    setBounds(rowBounds);
    addRightCaption(*this, captionText);
    list = addList(
        *this, new SxColorPickerImageList(listName, colourRowCaption, boundColour, inlineList, secondList, listBounds),
        items, listName, ListOptions{false}, rightListBounds);
}

void SxLabelImageListWithColorPickerInImageList::setColorRowShowAlpha(bool show)
{
    // On a closed list there is no row to set: the call does nothing and show is not stored, so
    // the caller has to repeat it after opening.
    if (SxLabelColorPicker* row = list->getColourRow())
        row->getPicker()->setShowAlpha(show);
}

SxLabelDualImageList::SxLabelDualImageList(const juce::String& name, const juce::String& firstCaptionText,
                                           int firstCount, const void* const* firstData, const char* const* firstNames,
                                           const int* firstSizes, const juce::String& firstTitle,
                                           const juce::String& secondCaptionText, int secondCount,
                                           const void* const* secondData, const char* const* secondNames,
                                           const int* secondSizes, const juce::String& secondTitle, bool inlineList,
                                           bool secondListFlag, const juce::String& listBounds)
{
    buildFirst(name, firstCaptionText, embeddedItems(firstCount, firstData, firstNames, firstSizes), firstTitle,
               secondCaptionText, inlineList, secondListFlag, listBounds);
    // The second list ends 1 short of the right edge: x 249 to 299 in a row 300 wide.
    // rightListBounds, which the subclass uses for its colour list, ends 5 short.
    secondList = addList(*this, new GenericImageList(inlineList, secondListFlag, listBounds, false),
                         embeddedItems(secondCount, secondData, secondNames, secondSizes), secondTitle,
                         ListOptions{false}, "parent.width - 50 - 1, 10, left + 50, top + 50");
    secondList->setName(firstTitle);
}

SxLabelDualImageList::SxLabelDualImageList(const juce::String& name, const juce::String& firstCaptionText,
                                           const juce::String& firstPack, const juce::String& firstTitle,
                                           const juce::String& secondCaptionText, const juce::String& secondPack,
                                           const juce::String& secondTitle, bool inlineList, bool secondListFlag,
                                           const juce::String& listBounds)
{
    buildFirst(name, firstCaptionText, ImageListItems::fromContentPack(firstPack), firstTitle, secondCaptionText,
               inlineList, secondListFlag, listBounds);
    // Same place and options as in the embedded constructor; a change to one has to be made in
    // both, or the layout would depend on where the items come from.
    secondList = addList(*this, new GenericImageList(inlineList, secondListFlag, listBounds, false),
                         ImageListItems::fromContentPack(secondPack), secondTitle, ListOptions{false},
                         "parent.width - 50 - 1, 10, left + 50, top + 50");
    secondList->setName(firstTitle);
}

// Sets everything but secondList. The constructor that calls it must add that list itself, since
// getSecondList() and selectSecondImageByName() rely on it.
void SxLabelDualImageList::buildFirst(const juce::String& name, const juce::String& firstCaptionText,
                                      const ImageListItems& items, const juce::String& firstTitle,
                                      const juce::String& secondCaptionText, bool inlineList, bool secondListFlag,
                                      const juce::String& listBounds)
{
    setBounds(rowBounds);
    firstCaption = addCaption(*this, firstCaptionText, "2, (parent.height / 2) - 5, left + 190, top + 23",
                              juce::Justification::left);
    // The first list follows the first caption's text.
    const int textWidth = firstCaption->getTextWidth();
    // The measured width goes into the bounds as a fixed number: a text 80 wide gives "80 + 20,
    // 10, left + 50, top + 50", so x 100 to 150. Changing the caption's text later does not move
    // the list. The caption's box runs from x 2 to 192 and can overlap the list, which is added
    // after the caption and so lies in front and takes the clicks there.
    firstList = addList(*this, new GenericImageList(inlineList, secondListFlag, listBounds, false), items, firstTitle,
                        ListOptions{false}, juce::String(textWidth) + " + 20, 10, left + 50, top + 50");
    firstList->setName(name);
    // Ends 62 from the right edge, at x 238 in a row 300 wide, which clears the second list in
    // both places it can have: x 249 in the plain row and x 245 in the colour row.
    secondCaption =
        addCaption(*this, secondCaptionText, "parent.width - 50 - 80, (parent.height / 2) - 5, left + 68, top + 23",
                   juce::Justification::right);
}

// Starts from the protected default constructor of the base, because the public ones would already
// add a plain second list.
SxMobileLabelDualImageListColorPicker::SxMobileLabelDualImageListColorPicker(
    const juce::String& name, const juce::String& firstCaptionText, int firstCount, const void* const* firstData,
    const char* const* firstNames, const int* firstSizes, const juce::String& firstTitle,
    const juce::String& secondCaptionText, int secondCount, const void* const* secondData,
    const char* const* secondNames, const int* secondSizes, const juce::String& secondTitle,
    const juce::String& colourRowCaption, SxArgbColor* boundColour, bool inlineList, bool secondListFlag,
    const juce::String& listBounds)
{
    buildFirst(name, firstCaptionText, embeddedItems(firstCount, firstData, firstNames, firstSizes), firstTitle,
               secondCaptionText, inlineList, secondListFlag, listBounds);
    buildSecond(embeddedItems(secondCount, secondData, secondNames, secondSizes), secondTitle, colourRowCaption,
                boundColour, inlineList, secondListFlag, listBounds);
}

SxMobileLabelDualImageListColorPicker::SxMobileLabelDualImageListColorPicker(
    const juce::String& name, const juce::String& firstCaptionText, const juce::String& firstPack,
    const juce::String& firstTitle, const juce::String& secondCaptionText, const juce::String& secondPack,
    const juce::String& secondTitle, const juce::String& colourRowCaption, SxArgbColor* boundColour, bool inlineList,
    bool secondListFlag, const juce::String& listBounds)
{
    buildFirst(name, firstCaptionText, ImageListItems::fromContentPack(firstPack), firstTitle, secondCaptionText,
               inlineList, secondListFlag, listBounds);
    buildSecond(ImageListItems::fromContentPack(secondPack), secondTitle, colourRowCaption, boundColour, inlineList,
                secondListFlag, listBounds);
}

void SxMobileLabelDualImageListColorPicker::buildSecond(const ImageListItems& items, const juce::String& secondTitle,
                                                        const juce::String& colourRowCaption, SxArgbColor* boundColour,
                                                        bool inlineList, bool secondListFlag,
                                                        const juce::String& listBounds)
{
    // colourList keeps the derived type, which update() needs to reach the colour row.
    colourList = addList(
        *this,
        new SxColorPickerImageList(secondTitle, colourRowCaption, boundColour, inlineList, secondListFlag, listBounds),
        items, secondTitle, ListOptions{false}, rightListBounds);
    // Both pointers name the same list. Without this line the inherited getSecondList() would
    // return null and selectSecondImageByName() would call through a null pointer.
    secondList = colourList;
}

void SxMobileLabelDualImageListColorPicker::update()
{
    // The row is null while the list is closed, and then there is nothing to refresh. When it is
    // there, its chip re-reads the bound colour; the two image lists are not touched.
    if (SxLabelColorPicker* row = colourList->getColourRow())
        row->update();
}
