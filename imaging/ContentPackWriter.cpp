/*
 * Collects named byte blocks into packs in memory and writes them out as one content-pack file.
 * While an entry's bytes go out, its position is noted in the property list of its pack, so the
 * index can only follow the data. The index's own offset is known last and is put into the first 8
 * bytes at the end. All this happens in a temporary file, so a failure on the way leaves an
 * existing target as it was.
 */
#include "imaging/ContentPackWriter.h"

#include "imaging/ContentPack.h"
#include "imaging/SxPropertySet.h"

#include <limits>

void ContentPackWriter::addEntry(const juce::String& pack, const juce::String& storedName,
                                 const juce::MemoryBlock& data)
{
    // A linear search keeps packs in first-added order. Entries of equal name are not merged; each
    // gets its own number in the index.
    for (auto& p : packs)
        if (p.name == pack)
        {
            p.entries.push_back({storedName, data});
            return;
        }
    packs.push_back({pack, {{storedName, data}}});
}

void ContentPackWriter::addOptionText(const juce::String& key, const juce::String& text)
{
    // A second text under the same key replaces the first.
    options.set(key, text);
}

bool ContentPackWriter::writeTo(const juce::File& file, int32_t version, uint8_t scrambleByte) const
{
    juce::TemporaryFile temporary(file);
    {
        // The inner scope closes the stream before the temporary file takes the target's place.
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return false;
        out.writeInt64(0); // index offset, filled in below

        SxPropertySet index;
        index.setIntValue("binaryFileVersion", version);
        for (const auto& pack : packs)
        {
            SxPropertySet list;
            list.setIntValue("Count", int32_t(pack.entries.size()));
            for (size_t j = 0; j < pack.entries.size(); ++j)
            {
                const auto& entry = pack.entries[j];
                // Entries of 10 and 5 bytes get locations 8 and 18, and the index then starts at
                // 23.
                const int64_t location = out.getPosition();
                if (location + int64_t(entry.data.getSize()) > std::numeric_limits<int32_t>::max())
                    return false;
                const juce::String n = juce::String(int(j));
                list.setStringValue("Name" + n, entry.name);
                list.setIntValue("Location" + n, int32_t(location));
                list.setIntValue("Size" + n, int32_t(entry.data.getSize()));
                if (version > 0)
                {
                    // XOR works in place, so a copy is scrambled and the stored entry can be
                    // written again.
                    juce::MemoryBlock scrambled(entry.data);
                    xorBytes(scrambleByte, static_cast<uint8_t*>(scrambled.getData()), scrambled.getSize());
                    out.write(scrambled.getData(), scrambled.getSize());
                }
                else
                    out.write(entry.data.getData(), entry.data.getSize());
            }
            index.setStringValue(pack.name,
                                 createPlistXml(list)->toString(juce::XmlElement::TextFormat().singleLine()));
        }
        for (int i = 0; i < options.size(); ++i)
            index.setStringValue(options.getAllKeys()[i], options.getAllValues()[i]);

        const int64_t indexOffset = out.getPosition();
        const juce::MemoryBlock indexBytes = index.writeToMemory();
        if (indexOffset + 8 + int64_t(indexBytes.getSize()) > std::numeric_limits<int32_t>::max())
            return false;
        out.writeInt64(int64_t(indexBytes.getSize()));
        out.write(indexBytes.getData(), indexBytes.getSize());
        if (!out.setPosition(0))
            return false;
        out.writeInt64(indexOffset);
        out.flush();
        // Write errors collect in the stream's status, so this one check after the flush covers
        // the writes above.
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
