#pragma once

#include "imaging/SxArgbColor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class SxPropertySet;

// Told of every change of the colour history. The flag is true after an
// add, remove or reset, false after a load from a property set. Listeners
// that do not care keep the empty default.
class ColorHistoryChangedCallback
{
public:
    virtual ~ColorHistoryChangedCallback() = default;
    virtual void colorHistoryChanged(std::vector<SxArgbColor> /*colors*/, bool /*flag*/) {}
};

// The recently used colours of the application (the main component is one), newest first, at most
// `capacity` of them, kept in a small settings file of their own
// ("Color History.plist" beside the application's settings) so that they
// survive restarts. Every change writes the whole list at once.
class ColorHistoryAddon
{
public:
    ColorHistoryAddon() = default;
    ~ColorHistoryAddon() = default;

    void setListener(ColorHistoryChangedCallback* callback) { listener = callback; }
    ColorHistoryChangedCallback* getListener() const { return listener; }

    bool containsColor(SxArgbColor color) const;
    // Puts a colour not yet present in front, dropping the oldest beyond the capacity.
    void addColor(SxArgbColor color);
    // Takes out every entry equal to the colour, keeping the length by
    // appending transparent black for each.
    void removeColor(SxArgbColor color);
    // The capacity of transparent black entries.
    void resetColors();
    // Takes the list over as it is.
    void setColors(std::vector<SxArgbColor> newColors);

    // Replaces the list with the capacity of entries from the settings file
    // (missing entries are transparent black).
    void loadFromSettings();
    void saveToSettings();

    // Replaces the list with the "totalColors" entries of the set (at most the capacity).
    void loadFromPropertySet(const SxPropertySet& set);
    void saveToPropertySet(SxPropertySet& set) const;

    const std::vector<SxArgbColor>& getColors() const { return colors; }
    int getCapacity() const { return capacity; }

    // "Color History.plist" in the application's settings folder.
    static juce::File getHistoryFile();

private:
    void notify(bool flag);

    int capacity = 27;
    ColorHistoryChangedCallback* listener = nullptr;
    std::vector<SxArgbColor> colors;
};
