#pragma once

#include "widgets/controls/SxChipAndListSliders.h"

// The list set-up that every row with an image list shares: the list (made
// by the row, which may pick a variant) becomes a 50 x 50 opener showing the
// chosen thumbnail, with three columns of 65-px items.
struct ListOptions
{
    bool keepsRowName = true;
    bool setsOptions = false;
    bool numberBadge = true;
    bool selectionFrame = true;
};

template <class List = GenericImageList>
List* addList(SxComponent& row, List* list, const ImageListItems& items, const juce::String& title,
              const ListOptions& options, const juce::String& bounds)
{
    if (options.keepsRowName)
        list->setName(row.getName());
    row.addAndMakeVisible(list);
    if (items.contentPack.isNotEmpty())
        list->setContentPack(items.contentPack);
    else
    {
        list->itemCount = items.count;
        list->itemImageData = items.data;
        list->itemNames = items.names;
        list->itemDataSizes = items.sizes;
    }
    list->columns = 3;
    list->itemSize = 65;
    list->openerMode = true;
    if (options.setsOptions)
    {
        list->numberBadge = options.numberBadge;
        list->selectionFrameShown = options.selectionFrame;
    }
    list->title = title;
    list->setSize(50, 50);
    list->prepareList();
    list->setBounds(bounds);
    return list;
}

inline GenericImageList* addList(SxComponent& row, const ImageListItems& items, const juce::String& title,
                                 bool inlineList, bool secondList, const juce::String& listBounds,
                                 const ListOptions& options, const juce::String& bounds)
{
    return addList(row, new GenericImageList(inlineList, secondList, listBounds, false), items, title, options, bounds);
}
