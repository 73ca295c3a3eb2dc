/*
 * Holds a short list of colours in memory and mirrors it to a settings file, with a second set of
 * keys for storing it inside a property set. Adding, removing and resetting both save the list and
 * tell the listener, and so does loading from a property set. Taking over a list with setColors or
 * reading the settings file tells nobody, so the caller has to refresh its own display.
 */
#include "addons/colour/ColorHistoryAddon.h"

#include "imaging/PropertiesFiles.h"
#include "imaging/SxPropertySet.h"
#include "platform/ApplicationIdentity.h"
#include "platform/UserFolders.h"

#include <algorithm>

namespace
{
// Each load or save opens the file anew and lets it go at the end. Destroying a PropertiesFile
// writes changes that are still pending, so a save is on its way to disk by the time
// saveToSettings returns.
std::unique_ptr<juce::PropertiesFile> openHistoryFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Color History";
    options.filenameSuffix = "plist";
    options.folderName = ApplicationIdentity::current().getApplicationName();
    options.osxLibrarySubFolder = "Application Support";
    return PropertiesFiles::open(ColorHistoryAddon::getHistoryFile(), options);
}

// Values outside a byte keep their low byte.
uint8_t byteOf(int value)
{
    // For example 300 becomes 44 and -1 becomes 255.
    return uint8_t(value & 0xff);
}
} // namespace

juce::File ColorHistoryAddon::getHistoryFile()
{
    return UserFolders::applicationData()
        .getChildFile(ApplicationIdentity::current().getApplicationName())
        .getChildFile("Color History.plist");
}

bool ColorHistoryAddon::containsColor(SxArgbColor color) const
{
    return std::find(colors.begin(), colors.end(), color) != colors.end();
}

void ColorHistoryAddon::addColor(SxArgbColor color)
{
    // A colour already in the list keeps its place: it is not moved to the front, and nothing is
    // saved or reported.
    if (containsColor(color))
        return;
    colors.insert(colors.begin(), color);
    // A full list of 27 grows to 28 and loses its last entry. It is a loop because setColors
    // accepts a list of any length, which may need more than one entry dropped.
    while (int(colors.size()) > capacity)
        colors.pop_back();
    saveToSettings();
    notify(true);
}

void ColorHistoryAddon::removeColor(SxArgbColor color)
{
    if (!containsColor(color))
        return;
    for (size_t i = 0; i < colors.size(); ++i)
    {
        if (colors[i] == color)
        {
            colors.erase(colors.begin() + std::ptrdiff_t(i));
            // The constant length matters to the file as well: saving writes only the indices that
            // exist, so a shorter list would leave the old last entry there for the next load to
            // read.
            colors.push_back(SxArgbColor());
        }
    }
    saveToSettings();
    notify(true);
}

void ColorHistoryAddon::resetColors()
{
    // Filling the list, instead of emptying it, makes the save overwrite all the indices that
    // loadFromSettings reads. The listener is told before the file is written.
    colors.assign(size_t(capacity), SxArgbColor());
    notify(true);
    saveToSettings();
}

void ColorHistoryAddon::setColors(std::vector<SxArgbColor> newColors)
{
    // The length is not cut to the capacity here; a longer list stays until addColor trims it.
    colors = std::move(newColors);
    saveToSettings();
}

void ColorHistoryAddon::loadFromSettings()
{
    // A second load must not append a second copy of the list.
    colors.clear();
    std::unique_ptr<juce::PropertiesFile> file = openHistoryFile();
    for (int i = 0; i < capacity; ++i)
    {
        const juce::String index(i);
        colors.emplace_back(byteOf(file->getIntValue("alpha" + index)), byteOf(file->getIntValue("red" + index)),
                            byteOf(file->getIntValue("green" + index)), byteOf(file->getIntValue("blue" + index)));
    }
}

void ColorHistoryAddon::saveToSettings()
{
    std::unique_ptr<juce::PropertiesFile> file = openHistoryFile();
    for (size_t i = 0; i < colors.size(); ++i)
    {
        const juce::String index = juce::String(int(i));
        file->setValue("red" + index, int(colors[i].red));
        file->setValue("green" + index, int(colors[i].green));
        file->setValue("blue" + index, int(colors[i].blue));
        file->setValue("alpha" + index, int(colors[i].alpha));
    }
}

void ColorHistoryAddon::loadFromPropertySet(const SxPropertySet& set)
{
    colors.clear();
    // The count comes from a file: never more entries than the history holds.
    const int count = juce::jlimit(0, capacity, set.getIntValue("totalColors", capacity));
    // A stored count of -5 reads nothing and 100 reads 27 entries; a set without the count is read
    // up to the full capacity.
    for (int i = 0; i < count; ++i)
    {
        const juce::String index(i);
        colors.emplace_back(byteOf(set.getIntValue("ColorAlpha" + index)), byteOf(set.getIntValue("ColorRed" + index)),
                            byteOf(set.getIntValue("ColorGreen" + index)),
                            byteOf(set.getIntValue("ColorBlue" + index)));
    }
    notify(false);
    saveToSettings();
}

void ColorHistoryAddon::saveToPropertySet(SxPropertySet& set) const
{
    // These keys differ from those of the settings file ("ColorRed0" here, "red0" there), so
    // neither reader understands the other's data.
    set.setIntValue("totalColors", int(colors.size()));
    for (size_t i = 0; i < colors.size(); ++i)
    {
        const juce::String index = juce::String(int(i));
        set.setIntValue("ColorRed" + index, colors[i].red);
        set.setIntValue("ColorGreen" + index, colors[i].green);
        set.setIntValue("ColorBlue" + index, colors[i].blue);
        set.setIntValue("ColorAlpha" + index, colors[i].alpha);
    }
}

void ColorHistoryAddon::notify(bool flag)
{
    // The listener receives the list by value, so it can change the history from inside the call
    // without disturbing the colours it was handed.
    if (listener != nullptr)
        listener->colorHistoryChanged(colors, flag);
}
