#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

// Intrusive reference count shared by the image classes. The creator holds the
// first reference; every further holder retains and every holder releases. The
// count is atomic because images pass between the render and message threads.
class SxSmartPtr
{
public:
    virtual ~SxSmartPtr() = default;

    virtual void retain() { refCount.fetch_add(1, std::memory_order_relaxed); }

    virtual void release()
    {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    int32_t getReferenceCount() const { return refCount.load(std::memory_order_relaxed); }

protected:
    SxSmartPtr() = default;
    SxSmartPtr(const SxSmartPtr&) : SxSmartPtr() {}
    SxSmartPtr& operator=(const SxSmartPtr&) { return *this; }

    // Derived constructors set this to 1.
    std::atomic<int32_t> refCount{0};
};

// An owning handle for an SxSmartPtr-derived object. Adopting takes over the
// reference the creator holds; copying retains.
template <typename T> class SxRef
{
public:
    SxRef() = default;
    SxRef(std::nullptr_t) {}

    // Takes over one existing reference (e.g. of a freshly constructed image).
    static SxRef adopt(T* object)
    {
        SxRef ref;
        ref.object = object;
        return ref;
    }

    // Adds a reference of its own to an object someone else holds.
    static SxRef share(T* object)
    {
        if (object != nullptr)
            object->retain();
        return adopt(object);
    }

    SxRef(const SxRef& other) : object(other.object)
    {
        if (object != nullptr)
            object->retain();
    }
    SxRef(SxRef&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    SxRef& operator=(SxRef other) noexcept
    {
        std::swap(object, other.object);
        return *this;
    }
    ~SxRef() { reset(); }

    void reset()
    {
        if (object != nullptr)
            std::exchange(object, nullptr)->release();
    }

    // Gives up ownership without releasing; the caller now holds the reference.
    T* detach() { return std::exchange(object, nullptr); }

    T* get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }

private:
    T* object = nullptr;
};
