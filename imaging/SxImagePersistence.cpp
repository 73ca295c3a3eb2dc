// Property-set, stream and temporary-file forms of the image classes.
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include "platform/UserFolders.h"

juce::File SxImageRgbaBytes::getTemporaryFolder()
{
    return UserFolders::applicationFolder();
}

// TODO(foundation): the stored forms land with the property sets.
void SxImageRgbaBytes::saveToPropertySet(SxPropertySet&, const juce::String&, bool) const {}
SxImageRgbaBytes* SxImageRgbaBytes::loadFromPropertySet(const SxPropertySet&, const juce::String&, bool) { return nullptr; }
void SxImageRgbaBytes::writeToStream(juce::OutputStream&) const {}
bool SxImageRgbaBytes::spillToDisk(bool, bool) { return false; }
void SxImageRgbaBytes::freeSpilledPixels() {}
bool SxImageRgbaBytes::reloadFromDisk(bool) { return false; }
bool SxImageRgbaBytes::writeTempFile(const juce::String&) const { return false; }
bool SxImageRgbaBytes::readTempFile(const juce::String&, bool) { return false; }
SxImageRgbaBytes* readSxImageFromStream(juce::InputStream&) { return nullptr; }
void SxImageAlphaByte::saveToPropertySet(SxPropertySet&, const juce::String&, bool) const {}
SxImageAlphaByte* SxImageAlphaByte::loadFromPropertySet(const SxPropertySet&, const juce::String&, bool) { return nullptr; }
