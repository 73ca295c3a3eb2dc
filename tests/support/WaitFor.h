#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>

// How window tests wait. Timers, slides and repaints run late on a busy
// machine, so a test never decides anything after a pause of a fixed length:
// it runs the message loop until the state it needs has come, and fails
// naming that state when it never does.
namespace WaitFor
{
// Far beyond what any state takes even on a loaded machine: reached only
// when the state is never coming.
constexpr int defaultBoundMs = 30000;

// Runs the message loop until the condition holds. On failure the result
// says which state did not come and after how long. The condition is
// checked every few milliseconds: keep it cheap, never start a process in it.
testing::AssertionResult state(const juce::String& what, const std::function<bool()>& condition,
                               int boundMs = defaultBoundMs);

// Waits until every message posted before the call has been handled. The
// message queue is first in, first out: a change message, an asynchronous
// update or a callAsync posted earlier has been delivered by then. The sign
// a "nothing was sent" check waits for (timers are not messages: wait for
// their own state).
testing::AssertionResult messagesHandled();

// Runs the message loop for the time, in short slices, each after waking the
// window's X connection so that real input it has already read is handled.
// For letting things happen, never for deciding a result.
void pump(int milliseconds);
} // namespace WaitFor
