// Writes the application icon at the sizes the desktop installs it in:
//   zov_make_icon_sizes <folder>  ->  <folder>/256/zovuviru.png, <folder>/512/zovuviru.png
// The icon is the one compiled into the program ("icon_png"), scaled down.

#include "assets/InterfaceImages.h"
#include "imaging/EmbeddedResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: zov_make_icon_sizes <folder>\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    installInterfaceImages();
    int32_t size = 0;
    const uint8_t* bytes = getNamedResource("icon_png", size);
    const juce::Image icon = bytes != nullptr ? juce::ImageCache::getFromMemory(bytes, size) : juce::Image();
    if (!icon.isValid())
    {
        std::fprintf(stderr, "zov_make_icon_sizes: the program's icon is missing\n");
        return 1;
    }
    for (int side : {256, 512})
    {
        const juce::Image scaled = icon.rescaled(side, side, juce::Graphics::highResamplingQuality);
        const juce::File file =
            juce::File(juce::String::fromUTF8(argv[1])).getChildFile(juce::String(side)).getChildFile("zovuviru.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out(file);
        if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(scaled, out))
        {
            std::fprintf(stderr, "zov_make_icon_sizes: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    return 0;
}
