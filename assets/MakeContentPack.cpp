// Builds the program's content pack from generated artwork.
//
//   zov_make_content_pack <output file> [version]
//
// Version 0 stores entries as they are; version 1 (the default, what the
// program reads) scrambles them with the build's scramble byte.

#include "assets/ContentPackContents.h"
#include "imaging/ContentPack.h"
#include "imaging/ContentPackWriter.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <output file> [version]\n", argv[0]);
        return 2;
    }
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[1]));
    const int version = argc > 2 ? juce::String(argv[2]).getIntValue() : 1;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    const int threads = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    ContentPackWriter writer;
    for (const auto& entry : makeContentPackEntries(threads))
        writer.addEntry(entry.pack, entry.storedName, entry.data);

    output.getParentDirectory().createDirectory();
    if (!writer.writeTo(output, version, contentPackScrambleByte()))
    {
        std::fprintf(stderr, "content pack: cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf("content pack: %s, version %d, %.1f MB in %.1f s\n", output.getFullPathName().toRawUTF8(), version,
                double(output.getSize()) / 1048576.0, (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    return 0;
}
