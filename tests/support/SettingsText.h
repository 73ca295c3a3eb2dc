#pragma once

#include <algorithm>
#include <string>

// A settings file as the framework writes it, holding "k" (the text
// "/home/x<y") and "n" (a stored property list) and filler pairs after them:
// in all `pairs` pairs, the filler keys `keyLength` bytes long, padded with a
// last filler value so that the file is `fileBytes` long when that is given.
inline std::string settingsText(int pairs, int keyLength = 6, size_t fileBytes = 0)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
                       "  <VALUE name=\"k\" val=\"/home/x&lt;y\"/>\r\n"
                       "  <VALUE name=\"n\">\r\n    <plist>\r\n      <dict/>\r\n    </plist>\r\n  </VALUE>\r\n";
    for (int i = 2; i < pairs; ++i)
    {
        std::string key = std::to_string(i);
        key.insert(0, size_t(std::max(0, keyLength - int(key.size()))), 'p');
        text += "  <VALUE name=\"" + key + "\" val=\"" + (i + 1 == pairs ? "" : "1") + "\"/>\r\n";
    }
    const std::string end = "</PROPERTIES>\r\n";
    if (fileBytes > text.size() + end.size())
    {
        const size_t lastValue = text.rfind("val=\"\"");
        text.insert(lastValue + 5, fileBytes - text.size() - end.size(), 'v');
    }
    return text + end;
}
