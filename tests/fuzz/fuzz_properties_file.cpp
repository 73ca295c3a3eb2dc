// The opening of the framework's properties files (the settings): the file
// is read by the framework's own parser once the bounded reader lets it, and
// written again with every value in it.
#include "imaging/PropertiesFiles.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::File folder = []
    {
        juce::File f = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("zov-fuzz-properties");
        f.createDirectory();
        return f;
    }();
    const juce::File file = folder.getChildFile("Settings.plist");
    file.replaceWithData(data, size);
    PropertiesFiles::Damage damage;
    std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {}, &damage);
    if (settings == nullptr)
        std::abort();
    settings->setValue("saved", 1);
    PropertiesFiles::saveNow(*settings);
    // Each damaged file is kept under a new name: one per input would pile up.
    if (damage.keptAs != juce::File())
        damage.keptAs.deleteFile();
    return 0;
}
