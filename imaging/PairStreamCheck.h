#pragma once

#include <juce_core/juce_core.h>

// The binary pairs that the framework's binary properties files and the
// preset files hold (an int32 count, little-endian, then that many pairs of a
// key and a value, each text ended by a zero byte), checked before any pair
// is stored: storing them is what takes the time, since each key is looked
// for among all those stored before it. Each reader gives its own rules.
struct PairStreamRules
{
    int maxPairs = 0;
    juce::int64 maxKeyBytes = 0; // all keys together
    // Nothing may follow the last pair (a file of pairs alone, as the
    // framework writes it); otherwise bytes may follow (a preset's thumbnail).
    bool endsWithLastPair = false;
};

enum class PairStreamCheck
{
    wellFormed, // the counted pairs, each with a key, within the bounds
    pastBounds, // more pairs, or more bytes of keys, than the rules allow
    malformed,  // within the bounds as far as it goes, but not whole: fewer
                // than no pairs counted, cut short, an empty key, or bytes
                // after the last pair where none may follow
};

// Reads from the stream's position, to the end of the counted pairs or the
// first bound passed (a bound passed anywhere in the pairs outweighs a fault
// before it), and leaves the stream anywhere.
PairStreamCheck checkPairStream(juce::InputStream& stream, const PairStreamRules& rules);
