#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// The framework's image decoders crash or misread damaged files, so outside
// image bytes are decoded only through the program's own formats
// (loadImageWithDefaultFormats and the loaders built on it), and images are
// written only through the program's writer. This reads the sources and
// names every line that reaches around them.
TEST(FrameworkDecoderUse, OnlyTheSafeFormatsDecodeAndOnlyTheWriterEncodes)
{
    const juce::File root = TestEnvironment::sourceDir();
    // Written in two halves so that this file does not name them itself.
    const juce::String decoders[] = {
        juce::String("ImageFileFormat::") + "loadFrom",
        juce::String("ImageFileFormat::") + "findImageFormatFor",
        juce::String("ImageCache::") + "getFromFile",
        juce::String("ImageCache::") + "getFromMemory",
    };
    const juce::String frameworkFormats[] = {
        juce::String("juce::") + "PNGImageFormat",
        juce::String("juce::") + "JPEGImageFormat",
        juce::String("juce::") + "GIFImageFormat",
    };

    juce::StringArray offending;
    int filesRead = 0;
    for (const char* folder : {"platform", "imaging", "gpu", "algorithms", "generators", "painting", "widgets",
                               "effects", "panels", "addons", "app", "bench", "tests"})
    {
        // The generators in assets/ decode only the bytes they have just
        // made, and the interface-image generator links nothing but the
        // framework; they are left out.
        for (const juce::File& file :
             root.getChildFile(folder).findChildFiles(juce::File::findFiles, true, "*.cpp;*.h"))
        {
            ++filesRead;
            const juce::String relative = file.getRelativePathFrom(root);
            // The safe formats subclass the framework's to inherit its
            // writers' interface and names.
            const bool safeFormat = relative.startsWith("imaging/Safe") && relative.endsWith("ImageFormat.h");
            juce::StringArray lines;
            lines.addLines(file.loadFileAsString());
            for (int i = 0; i < lines.size(); ++i)
            {
                for (const juce::String& name : decoders)
                    if (lines[i].contains(name))
                        offending.add(relative + ":" + juce::String(i + 1) + ": " + lines[i].trim());
                if (juce::String(folder) != "tests" && !safeFormat)
                    for (const juce::String& name : frameworkFormats)
                        if (lines[i].contains(name))
                            offending.add(relative + ":" + juce::String(i + 1) + ": " + lines[i].trim());
            }
        }
    }
    EXPECT_GT(filesRead, 100);
    EXPECT_TRUE(offending.isEmpty()) << offending.joinIntoString("\n");
}
