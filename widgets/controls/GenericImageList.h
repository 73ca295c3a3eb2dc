#pragma once

#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxComponent.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxOpensOnOthers.h"

#include <memory>
#include <vector>

class SxCallOutBox;
class SxCheckbox;
class SxLabel;
class SxPanelComponent;
class SxScroller;

// The setting "shouldCloseImageList": whether a thumbnail list (and the
// slide-in panels built like it) closes after a choice. Read from the
// application's settings file through the widget host; true when unset.
bool shouldCloseImageList();
// Writes the setting and saves the settings file at once.
void setShouldCloseImageList(bool shouldClose);

// The three strips of panel artwork (top bar, body, bottom bar) as children
// of the panel, each extraWidth wider than it (the part kept beyond the
// window's edge while the panel glides); returns them top to bottom.
std::vector<juce::Component*> addPanelStrips(juce::Component& panel, int extraWidth);

// A label in the panels' look: the given font height, text (250, 250, 250),
// centred, taking no clicks.
SxLabel* makePanelLabel(const juce::String& name, const juce::String& text, float fontHeight);

// A plain container that deletes its children with itself; while it is
// modal, clicks outside it do nothing.
class SxDeleteChildrenComponent : public SxFrameworkComponent<juce::Component>
{
public:
    explicit SxDeleteChildrenComponent(const juce::String& name);
    ~SxDeleteChildrenComponent() override;

    void inputAttemptWhenModal() override {}
};

class GenericImageList;

// Holds a list's sliding panel while it is modal: a click outside it
// dismisses the list. Deletes its children with itself.
class ImageListModalContainer : public SxFrameworkComponent<juce::Component>
{
public:
    ImageListModalContainer(const juce::String& name, GenericImageList* list);
    ~ImageListModalContainer() override;

    void releaseAttemptWhenModal() override;

private:
    GenericImageList* list; // not owned; it owns this container
};

// Lets the user pick one image out of a list of thumbnails, from a content
// pack or from images embedded in the program. In opener mode it is a small
// button showing the chosen thumbnail, and a click slides a panel of
// thumbnails in from the right edge of the main window (over the whole window
// in full-window mode, or in a pop-over); without an opener the thumbnails
// sit inside the list itself, framed or plain. A click on a thumbnail moves
// the selection frame and reports the choice to the callback, always later on
// the message thread; merely opening or closing the list reports nothing.
//
// Set-up: construct, set the callback, the items (setContentPack or the
// embedded arrays), the flags and sizes, the title and the bounds, then call
// prepareList.
class GenericImageList : public SxComponent,
                         public juce::Button::Listener,
                         public juce::MultiTimer,
                         public juce::AsyncUpdater,
                         public SxControlChangedCallback,
                         public juce::KeyListener,
                         public SxOpensOnOthers
{
public:
    GenericImageList(bool fullWindow, bool popOver, const juce::String& contentBounds, bool framedInline);
    ~GenericImageList() override;
    void closeWhatItOpened() override { deletePanels(); }

    virtual bool isListOpen() const { return open; }
    // As a click on the opener.
    virtual void pressOpenerButton();
    // Builds the list (a lazy one without thumbnails, which opening adds).
    virtual void prepareList();
    virtual void closeList() { clearList(); }
    // Takes the pack's image names as the items.
    virtual void setContentPack(const juce::String& packName);
    // Rebuilds the list with that many thumbnails per row.
    virtual void setColumnCount(int count);
    // Chooses the last item named like the file name of the argument without
    // folder and extension; item 0 when none is.
    virtual void selectByName(const juce::String& name);
    // Chooses the item; an index without a thumbnail is only recorded.
    virtual void setSelectedIndex(int index);
    // A click outside the open panel.
    virtual void dismissList() { slideList(); }
    // Slides the open panel out and closes it.
    virtual void slideList();
    // Builds the children unless they exist; then re-selects the choice.
    virtual void buildList(bool withoutThumbnails);
    // Deletes what buildList built (the opener stays).
    virtual void clearList();

    int getSelectedIndex() const { return chosenIndex; }

    // Every JPEG file (".jpg" in any case), searched recursively, in the
    // folder of that name beside the executable.
    static juce::Array<juce::File> findJpegFiles(const juce::String& folderName);

    // The image of an item: from the pack through the string-keyed image
    // cache (decoded once), or decoded from the embedded arrays. Null when
    // missing or undecodable.
    juce::Image getItemImage(int index) const;

    void buttonClicked(juce::Button* button) override;
    void controlChanged(juce::Component* source) override;
    void timerCallback(int timerId) override;
    void handleAsyncUpdate() override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

    // What a build made; null (or empty) before it and after clearList.
    SxImageButton* getOpenerButton() const { return opener; }
    SxScroller* getScroller() const { return scroller; }
    juce::Component* getInnerComponent() const { return inner; }
    const std::vector<juce::ImageButton*>& getThumbnails() const { return thumbnails; }
    juce::Component* getSelectionFrame() const { return selectionFrame; }
    juce::Component* getSlidingPanel() const { return slidingPanel.get(); }
    SxPanelComponent* getPopOverPanel() const { return popOverPanel.get(); }
    SxCallOutBox* getPopOverBox() const { return popOverBox.get(); }
    juce::Button* getCloseButton() const { return closeButton; }
    SxCheckbox* getAutoCloseBox() const { return autoCloseBox; }
    juce::Point<int> getScrollPosition() const { return scrollPosition; }
    int getSpacing() const { return spacing; }
    bool isPanelAnimating() const;

    // Where the items come from: a pack (setContentPack) or, with an empty
    // pack name, the embedded arrays (not owned; count entries each).
    int itemCount = 0;
    juce::StringArray itemNames;
    const void* const* itemImageData = nullptr;
    const int* itemDataSizes = nullptr;

    bool openerMode = false;
    bool selectionFrameShown = true;
    bool numberBadge = true;
    bool insetThumbnails = false;
    bool thumbnailShadow = true;
    bool lazy = false;
    juce::String title = "null";
    int columns = 0; // 0 counts as 1
    int rows = 0;    // with one column and rows set, the list runs horizontally
    int itemSize = 100;

    GenericImageListCallback* callback = nullptr;       // not owned
    SxControlChangedCallback* cancelListener = nullptr; // not owned; framed inline "Close"

    enum TimerIds
    {
        panelInPlaceTimer = 100,
        panelOutTimer = 101,
        reportTimer = 102,
        panelClosedTimer = 103
    };

protected:
    // The main component's effect control panel, else the main component.
    static juce::Component* panelHost(bool wholeWindow);
    // Handles a thumbnail click: remembers the scroll position, chooses and
    // frames the item; with an opener, shows it and closes as the mode asks.
    void thumbnailChosen(juce::Button* thumbnail);
    void moveSelectionFrameTo(juce::Component* thumbnail);
    void showOnOpener(const juce::Image& image);
    // A component showing an interface image stretched, ignoring clicks.
    static juce::Component* makeStretchedImage(const juce::String& imageName, const juce::String& componentName = {});
    // The number badge of thumbnail i, centred on the area, in the parent.
    void addNumberBadge(juce::Component& parent, juce::Rectangle<int> area, int index) const;
    // The selection frame around the first thumbnail at (x, y), hidden when
    // the frame is not shown.
    void addSelectionFrame(int x, int y);
    void deletePanels();
    // Takes the auto-close box out of the panel for good.
    void removeAutoCloseBox();
    void openPopOver();
    void openSlidingPanel();

    const bool fullWindow, popOver;
    bool framedInline;
    juce::String contentBounds;
    juce::String contentPackName;

    int chosenIndex = 0;
    bool open = false;
    juce::Point<int> scrollPosition;
    int spacing = 0;

    SxScroller* scroller = nullptr;
    juce::Component* inner = nullptr;
    std::vector<juce::ImageButton*> thumbnails;
    std::vector<juce::Component*> framedParts; // children of a framed inline list
    juce::Component* selectionFrame = nullptr;
    SxImageButton* opener = nullptr;
    juce::Button* closeButton = nullptr;
    SxCheckbox* autoCloseBox = nullptr;
    // Owned while detached from the window; children delete with them.
    std::unique_ptr<juce::Component> slidingPanel;
    std::unique_ptr<SxPanelComponent> popOverPanel;
    std::unique_ptr<SxCallOutBox> popOverBox;
    EaseComponentAnimator animator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenericImageList)
};
