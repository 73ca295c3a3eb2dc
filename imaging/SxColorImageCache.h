#pragma once

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <vector>

// A cache of decoded images under string names, in insertion order, with an
// optional expiry timer (timer 0) that empties it. The cache holds one
// reference to each image it stores; emptying it releases those references,
// so an image that someone else still holds (retained) survives the cache.
template <typename Image> class SxNamedImageCache : public juce::MultiTimer
{
public:
    SxNamedImageCache() = default;
    ~SxNamedImageCache() override { stopTimer(0); }

    // The image stored under exactly this name, borrowed (not retained): valid
    // until the cache is cleared unless the caller retains it. Null when the
    // name is unknown. A hit restarts the expiry timer when expiry is enabled.
    Image* find(const juce::String& name)
    {
        const SxRef<Image>* held = findHeld(name);
        return held != nullptr ? held->get() : nullptr;
    }

    // The cache's own handle of the image stored under the name, or null; the
    // handle stays in place while entries are added, until the cache is
    // cleared. A copy of it retains the image.
    const SxRef<Image>* findHeld(const juce::String& name)
    {
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (names[i] == name)
            {
                if (expiryEnabled)
                {
                    stopTimer(0);
                    startTimer(0, expiryInterval);
                }
                return &images[i];
            }
        }
        return nullptr;
    }

    // Stores the image under the name and takes over the caller's reference
    // (true). A name already known leaves the cache unchanged and the caller
    // keeps its reference (false).
    bool add(Image* image, const juce::String& name)
    {
        if (image == nullptr || find(name) != nullptr)
            return false;
        names.push_back(name);
        images.push_back(SxRef<Image>::adopt(image));
        if (expiryEnabled)
        {
            stopTimer(0);
            startTimer(0, expiryInterval);
        }
        return true;
    }

    // Drops every entry, releasing the cache's references.
    void clear()
    {
        stopTimer(0);
        images.clear();
        names.clear();
    }

    size_t size() const { return names.size(); }

    void timerCallback(int timerId) override
    {
        juce::ignoreUnused(timerId);
        stopTimer(0);
        clear();
    }

    bool expiryEnabled = false;
    int32_t expiryInterval = 10000;

private:
    std::vector<juce::String> names;
    std::deque<SxRef<Image>> images; // a deque: adding never moves the handles findHeld gave out
};

class SxColorImageCache : public SxNamedImageCache<SxImageRgbaBytes>
{
};

class SxGrayImageCache : public SxNamedImageCache<SxImageAlphaByte>
{
};
