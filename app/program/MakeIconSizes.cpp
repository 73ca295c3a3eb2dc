// Writes the application icon at the sizes the desktop installs it in:
//   zov_make_icon_sizes <folder>  ->  <folder>/256/zovuviru.png, <folder>/512/zovuviru.png
// The icon is the one compiled into the program ("icon_png"), scaled down.

#include "assets/InterfaceImages.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"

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
    SxRef<SxImageRgbaBytes> icon = loadSxImageByName("icon_png");
    if (!icon)
    {
        std::fprintf(stderr, "zov_make_icon_sizes: the program's icon is missing\n");
        return 1;
    }
    const juce::Image full = toJuceImage(*icon);
    for (int side : {256, 512})
    {
        const SxImageRgbaBytes scaled(full.rescaled(side, side, juce::Graphics::highResamplingQuality));
        const juce::File file =
            juce::File(juce::String::fromUTF8(argv[1])).getChildFile(juce::String(side)).getChildFile("zovuviru.png");
        file.getParentDirectory().createDirectory();
        juce::String reason;
        if (!writeImageFile(scaled, file, {}, &reason))
        {
            std::fprintf(stderr, "zov_make_icon_sizes: %s\n", reason.toRawUTF8());
            return 1;
        }
    }
    return 0;
}
