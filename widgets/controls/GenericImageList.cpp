#include "widgets/controls/GenericImageList.h"

#include "imaging/ContentPack.h"
#include "imaging/ImageCacheFile.h"
#include "widgets/core/SxImages.h"

GenericImageList::GenericImageList(bool inlineFlag, bool secondFlag, const juce::String& boundsExpression, bool)
    : SxComponent("ImageListMainComponent"), inlineList(inlineFlag), secondList(secondFlag),
      listBoundsExpression(boundsExpression.isEmpty() ? juce::String("0, 0, left + parent.width, top + parent.height")
                                                      : boundsExpression)
{
}

GenericImageList::~GenericImageList() = default;

void GenericImageList::setContentPack(const juce::String& packName)
{
    contentPack = packName;
    itemNames = getContentPackImageNames(packName, false);
    itemCount = itemNames.size();
    itemImageData = nullptr;
    itemDataSizes = nullptr;
    showSelectedThumbnail();
}

juce::Image GenericImageList::getItemImage(int index) const
{
    if (index < 0 || index >= itemCount)
        return {};
    if (contentPack.isNotEmpty())
        return index < itemNames.size() ? loadContentPackImage(contentPack, itemNames[index]) : juce::Image();
    if (itemImageData == nullptr || itemDataSizes == nullptr || itemImageData[index] == nullptr ||
        itemDataSizes[index] <= 0)
        return {};
    return loadImageThroughFrameworkCache(itemImageData[index], int(itemDataSizes[index]));
}

void GenericImageList::toggleList()
{
    // Only the closed view exists so far; it is built once.
    if (closedView == nullptr)
    {
        closedView = new SxImageButton("imageListButton");
        addAndMakeVisible(closedView);
        closedView->addListener(this);
    }
    closedView->setBounds(0, 0, 50, 50);
    showSelectedThumbnail();
}

void GenericImageList::resized()
{
    if (closedView != nullptr)
        closedView->setBounds(0, 0, 50, 50);
}

void GenericImageList::setSelectedIndex(int index)
{
    if (index < 0 || index >= itemCount)
        return;
    selectedIndex = index;
    showSelectedThumbnail();
}

void GenericImageList::selectByName(const juce::String& name)
{
    const int index = itemNames.indexOf(name);
    if (index >= 0)
        setSelectedIndex(index);
}

void GenericImageList::showSelectedThumbnail()
{
    if (closedView == nullptr)
        return;
    juce::Image thumbnail = thumbnailsShown ? getItemImage(selectedIndex) : juce::Image();
    if (thumbnail.isValid() && border)
    {
        // The border image frames the thumbnail: item size + 6 around it.
        const juce::Image frame = loadInterfaceImage("ImageListBorder");
        const int inner = 2 * itemSize, outer = inner + 12;
        juce::Image framed(juce::Image::ARGB, outer, outer, true);
        juce::Graphics g(framed);
        g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
        g.drawImage(thumbnail, 6, 6, inner, inner, 0, 0, thumbnail.getWidth(), thumbnail.getHeight());
        if (frame.isValid())
            g.drawImage(frame, 0, 0, outer, outer, 0, 0, frame.getWidth(), frame.getHeight());
        thumbnail = framed;
    }
    closedView->setImages(false, true, true, thumbnail, 1.0f, juce::Colours::transparentBlack, thumbnail, 1.0f,
                          juce::Colours::white.withAlpha(0.15f), thumbnail, 1.0f, juce::Colours::black.withAlpha(0.2f),
                          0.0f);
    closedView->repaint();
}
