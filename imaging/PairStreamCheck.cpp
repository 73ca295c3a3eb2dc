#include "imaging/PairStreamCheck.h"

PairStreamCheck checkPairStream(juce::InputStream& stream, const PairStreamRules& rules)
{
    juce::BufferedInputStream in(&stream, 65536, false);
    if (in.getNumBytesRemaining() < 4)
        return PairStreamCheck::malformed;
    const int count = in.readInt();
    if (count > rules.maxPairs)
        return PairStreamCheck::pastBounds;
    // The framework would count a negative number down unchecked (and
    // overflow on INT_MIN).
    if (count < 0)
        return PairStreamCheck::malformed;
    bool whole = true;
    juce::int64 keyBytes = 0;
    for (int pair = 0; pair < count; ++pair)
        for (int text = 0; text < 2; ++text)
        {
            juce::int64 length = 0;
            for (;;)
            {
                // A zero byte ends the text; readByte gives 0 at the end of
                // the stream too, which is not one.
                if (in.isExhausted())
                    return PairStreamCheck::malformed;
                if (in.readByte() == 0)
                    break;
                ++length;
                if (text == 0 && keyBytes + length > rules.maxKeyBytes)
                    return PairStreamCheck::pastBounds;
            }
            if (text == 0)
            {
                whole = whole && length > 0;
                keyBytes += length;
            }
        }
    if (rules.endsWithLastPair && !in.isExhausted())
        return PairStreamCheck::malformed;
    return whole ? PairStreamCheck::wellFormed : PairStreamCheck::malformed;
}
