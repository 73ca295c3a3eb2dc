#pragma once

#include <juce_events/juce_events.h>

#include <utility>

// A process-wide framework object (a look, a list of fonts, a worker thread)
// made when it is first needed and deleted when the framework shuts down, or
// earlier through reset(). A plain static or a namespace-scope smart pointer
// would be destroyed by the C library's exit handlers, after the framework
// has gone, and framework objects must not outlive it. Meant for statics:
// this object itself has nothing to destroy at exit. Message thread only;
// after a shutdown the next make() starts afresh.
template <typename Value> class KeptUntilShutdown
{
public:
    // The kept object, or null before make() and after the shutdown.
    Value* get() const { return holder != nullptr ? &holder->value : nullptr; }

    // Replaces the kept object with one made from the arguments.
    template <typename... Args> Value& make(Args&&... args)
    {
        reset();
        holder = new Holder(holder, std::forward<Args>(args)...);
        return holder->value;
    }

    void reset() { delete holder; }

private:
    struct Holder : private juce::DeletedAtShutdown
    {
        template <typename... Args>
        explicit Holder(Holder*& keptIn, Args&&... args) : slot(keptIn), value(std::forward<Args>(args)...)
        {
        }
        ~Holder() override
        {
            if (slot == this)
                slot = nullptr;
        }
        Holder*& slot;
        Value value;
    };

    Holder* holder = nullptr;
};
