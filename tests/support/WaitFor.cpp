/*
 * Runs the message loop in slices of at most 10 ms and builds both waits on that: state() checks
 * its condition between 5 ms pumps, and messagesHandled() posts a message behind those already
 * queued and waits through state() for it to run.
 */
#include "support/WaitFor.h"

#include "support/RealPointer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace WaitFor
{
void pump(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32(std::max(0, milliseconds));
    do
    {
        if (juce::ComponentPeer::getNumPeers() > 0)
            wakeWindowConnection(reinterpret_cast<unsigned long>(juce::ComponentPeer::getPeer(0)->getNativeHandle()));
        const auto now = juce::Time::getMillisecondCounter();
        // Taking the smaller of end and now keeps the unsigned subtraction at 0 once the deadline
        // has passed, instead of wrapping to a huge number.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(
            int(std::min<juce::uint32>(end - std::min(end, now), 10)));
    } while (juce::Time::getMillisecondCounter() < end);
}

testing::AssertionResult state(const juce::String& what, const std::function<bool()>& condition, int boundMs)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (!condition())
    {
        const auto waited = juce::Time::getMillisecondCounter() - start;
        if (waited > juce::uint32(std::max(0, boundMs)))
        {
            // One last look: the loop may have been starved past the bound
            // just before the state came.
            if (condition())
                break;
            return testing::AssertionFailure() << "never came within " << waited << " ms: " << what.toStdString();
        }
        pump(5);
    }
    return testing::AssertionSuccess() << what.toStdString();
}

testing::AssertionResult messagesHandled()
{
    // Shared with the posted lambda, since the wait can give up before the message runs and the
    // flag must still exist then.
    auto handled = std::make_shared<std::atomic<bool>>(false);
    if (!juce::MessageManager::callAsync([handled] { *handled = true; }))
        return testing::AssertionFailure() << "the message queue took no message";
    return state("the messages posted so far handled", [handled] { return handled->load(); });
}
} // namespace WaitFor
