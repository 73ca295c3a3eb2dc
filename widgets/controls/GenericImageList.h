#pragma once

#include "widgets/core/SxComponent.h"
#include "widgets/core/SxImageButton.h"

// The thumbnail list of the image-list rows. Items come either from images
// embedded in the program (data, size and name per item) or from a content
// pack. Closed, it is a 50 x 50 button showing the chosen item's thumbnail.
// The opened sliding list is not built yet: a click on the closed view does
// nothing.
class GenericImageList : public SxComponent, public juce::Button::Listener
{
public:
    GenericImageList(bool inlineList, bool secondList, const juce::String& listBoundsExpression, bool lastFlag);
    ~GenericImageList() override;

    // Takes the content pack's image names as the items.
    void setContentPack(const juce::String& packName);

    // Builds the view of the present state: closed, the thumbnail button.
    void toggleList();

    void setSelectedIndex(int index);
    int getSelectedIndex() const { return selectedIndex; }
    // Chooses the item of that name; an unknown name changes nothing.
    void selectByName(const juce::String& name);

    // The thumbnail of an item; null when it is missing or does not decode.
    juce::Image getItemImage(int index) const;

    void update() override {}
    void buttonClicked(juce::Button*) override {}
    void resized() override;

    SxImageButton* getClosedView() const { return closedView; }
    bool isListOpen() const { return listOpen; }

    // Set by the rows right after construction.
    int itemCount = 0;
    const void* const* itemImageData = nullptr; // not owned
    juce::StringArray itemNames;
    const int* itemDataSizes = nullptr; // not owned
    int columns = 1;
    int itemSize = 100;
    bool thumbnailsShown = false;
    bool numberBadge = true;
    bool border = true;
    juce::String title;
    GenericImageListCallback* callback = nullptr; // not owned

private:
    void showSelectedThumbnail();

    bool inlineList, secondList;
    juce::String listBoundsExpression;
    juce::String contentPack;
    int selectedIndex = 0;
    bool listOpen = false;
    SxImageButton* closedView = nullptr; // child
};
