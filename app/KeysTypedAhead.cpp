#include "app/KeysTypedAhead.h"

#include "app/HeldModifierKeys.h"

KeysTypedAhead::KeysTypedAhead(Window forWindow) : window(std::move(forWindow))
{
}

KeysTypedAhead::~KeysTypedAhead()
{
    cancelPendingUpdate();
}

void KeysTypedAhead::holdForDialog()
{
    forDialog = true;
}

juce::Array<juce::KeyPress> KeysTypedAhead::takeForDialog()
{
    forDialog = false;
    replaying = false;
    juce::Array<juce::KeyPress> taken;
    for (const Kept& kept : keys)
        taken.add(kept.key);
    keys.clear();
    return taken;
}

void KeysTypedAhead::dialogNotOpened()
{
    if (std::exchange(forDialog, false))
        keys.clear();
}

void KeysTypedAhead::holdForAnswer()
{
    ++answersPending;
    // The keys typed behind the answering key may have left a modifier of
    // it (Alt+F4's Alt) up where no window of the program heard it.
    HeldModifierKeys::letGoOfThoseUpNow();
    // Posted after the dialog's answer: the answer has been acted on when it comes.
    juce::MessageManager::callAsync(
        [self = juce::WeakReference<KeysTypedAhead>(this)]
        {
            if (self == nullptr)
                return;
            --self->answersPending;
            self->workEnded();
        });
}

void KeysTypedAhead::workEnded()
{
    if (!keys.isEmpty())
        triggerAsyncUpdate();
}

bool KeysTypedAhead::isHolding() const
{
    return forDialog || answersPending > 0 || !keys.isEmpty() || (window.works && window.works());
}

bool KeysTypedAhead::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (&key == replayed || !isHolding() || (window.passesOn && window.passesOn(key)))
        return false;
    keys.add({key, window.repeats && window.repeats(key)});
    // Kept only to stay behind the keys kept before it, which are on their way.
    if (!forDialog && answersPending == 0 && !(window.works && window.works()))
        triggerAsyncUpdate();
    return true;
}

bool KeysTypedAhead::keyStateChanged(bool, juce::Component*)
{
    // Tab and the space bar act on going down, not as presses: not on the window meanwhile.
    return isHolding();
}

void KeysTypedAhead::handleAsyncUpdate()
{
    if (keys.isEmpty() || forDialog || answersPending > 0 || (window.works && window.works()))
    {
        // Another piece of work has started: its end hands the keys on.
        replaying = false;
        return;
    }
    // Work that ended with an alert (or anything else modal) over the window:
    // the keys were typed before the painter could see it, not as its answer.
    if (!replaying && juce::Component::getNumCurrentlyModalComponents() > 0)
    {
        keys.clear();
        return;
    }
    replaying = true;
    // One key a turn: what a key sets off in the message loop (a dialog it
    // opens, a render it starts) comes before the next key, as when typed.
    const Kept kept = keys.removeAndReturn(0);
    const juce::WeakReference<KeysTypedAhead> self(this);
    replayed = &kept.key;
    if (window.replay)
        window.replay(kept.key, kept.repeat);
    if (self == nullptr)
        return;
    replayed = nullptr;
    if (keys.isEmpty())
        replaying = false;
    else
        triggerAsyncUpdate();
}
