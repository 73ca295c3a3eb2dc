/*
 * Keeps matrices in growable arrays and runs three such stacks behind a pointer to the current
 * one. ensureStacks builds them on first use, and multiplyCurrent changes the current top in place
 * once they exist. A built stack of the layer holds at least one matrix, because popping stops at
 * the last, so its top can be read without a test. matrixFreeAll returns the layer to its unbuilt
 * state.
 */
#include "gpu/Mat4Stack.h"

#include "gpu/MathScalar.h"
#include "gpu/Vec.h"

#include <algorithm>
#include <new>

namespace
{
constexpr int32_t kInitialCapacity = 30;
constexpr int32_t kGrowth = 50;

// The new storage is filled before the old is released, so a failed allocation changes nothing.
// capacity must be at least count; matrices beyond count are left unset.
bool resize(Mat4Stack* stack, int32_t capacity)
{
    std::unique_ptr<Mat4[]> storage(new (std::nothrow) Mat4[size_t(capacity)]);
    if (storage == nullptr)
        return false;
    if (stack->storage != nullptr)
        std::copy(stack->storage.get(), stack->storage.get() + stack->count, storage.get());
    stack->storage = std::move(storage);
    stack->capacity = capacity;
    // Recomputed because the old pointer refers to released storage.
    stack->top = stack->count > 0 ? stack->storage.get() + stack->count - 1 : nullptr;
    return true;
}

struct MatrixLayer
{
    Mat4Stack modelView;
    Mat4Stack projection;
    Mat4Stack texture;
    Mat4Stack* current = nullptr;
    bool created = false;
};
MatrixLayer layer;

Mat4Stack* stackForMode(uint32_t mode)
{
    switch (mode)
    {
    case kMatrixModelView:
        return &layer.modelView;
    case kMatrixProjection:
        return &layer.projection;
    case kMatrixTexture:
        return &layer.texture;
    default:
        return nullptr;
    }
}

// Builds the three stacks on first use; false when they could not be built,
// and then the layer stays as it was at the start.
bool ensureStacks()
{
    if (layer.created)
        return true;
    Mat4 identity;
    mat4Identity(&identity);
    for (Mat4Stack* stack : {&layer.modelView, &layer.projection, &layer.texture})
    {
        if (!mat4StackInitialise(stack) || !mat4StackPush(stack, &identity))
        {
            // Also releases stacks built earlier in this loop, so that the next call starts
            // afresh.
            matrixFreeAll();
            return false;
        }
    }
    layer.current = &layer.modelView;
    layer.created = true;
    return true;
}

// top = top x m on the current stack, which must exist.
void multiplyCurrent(const Mat4& m)
{
    if (!layer.created)
        return;
    // Multiplying on the right makes the newest transform act first on a point: translating by 10
    // in x and then scaling by 2 takes x = 1 to 12.
    mat4Multiply(layer.current->top, layer.current->top, &m);
}
} // namespace

bool mat4StackInitialise(Mat4Stack* stack)
{
    stack->storage.reset();
    stack->count = 0;
    stack->capacity = 0;
    stack->top = nullptr;
    return resize(stack, kInitialCapacity);
}

// m must not point into this stack's own storage, which growing releases before m is read. From
// the initial capacity, the 30th push finds 29 of 30 places taken and grows to 80.
bool mat4StackPush(Mat4Stack* stack, const Mat4* m)
{
    // Grow first when this push fills the storage: the result is the same as
    // growing after it, and a failed growth leaves the stack untouched.
    if (stack->count + 1 >= stack->capacity && !resize(stack, stack->capacity + kGrowth))
        return false;
    stack->storage[size_t(stack->count)] = *m;
    ++stack->count;
    stack->top = stack->storage.get() + stack->count - 1;
    return true;
}

void mat4StackPop(Mat4Stack* stack)
{
    if (stack->count < 2)
        return;
    --stack->count;
    stack->top = stack->storage.get() + stack->count - 1;
}

void mat4StackRelease(Mat4Stack* stack)
{
    stack->storage.reset();
    stack->top = nullptr;
    stack->capacity = 0;
    stack->count = 0;
}

void matrixMode(uint32_t mode)
{
    if (!ensureStacks())
        return;
    // An unknown key still builds the stacks.
    if (Mat4Stack* stack = stackForMode(mode))
        layer.current = stack;
}

void matrixPush()
{
    if (!ensureStacks())
        return;
    // A copy, because pushing may replace the storage that top points into.
    const Mat4 copy = *layer.current->top;
    mat4StackPush(layer.current, &copy);
}

void matrixPop()
{
    if (layer.created)
        mat4StackPop(layer.current);
}

void matrixLoadIdentity()
{
    if (ensureStacks())
        mat4Identity(layer.current->top);
}

void matrixLoad(const Mat4* m)
{
    if (ensureStacks())
        mat4Assign(layer.current->top, m);
}

void matrixMultiply(const Mat4* m)
{
    if (ensureStacks())
        multiplyCurrent(*m);
}

void matrixTranslate(float x, float y, float z)
{
    Mat4 m;
    multiplyCurrent(*mat4Translation(&m, x, y, z));
}

void matrixRotate(float degrees, float x, float y, float z)
{
    const Vec3 axis{x, y, z};
    Mat4 m;
    multiplyCurrent(*mat4RotationAxisAngle(&m, &axis, degreesToRadians(degrees)));
}

void matrixScale(float x, float y, float z)
{
    Mat4 m;
    multiplyCurrent(*mat4Scaling(&m, x, y, z));
}

void matrixGet(uint32_t mode, Mat4* out)
{
    if (!ensureStacks())
        return;
    if (const Mat4Stack* stack = stackForMode(mode))
        *out = *stack->top;
}

void matrixFreeAll()
{
    mat4StackRelease(&layer.modelView);
    mat4StackRelease(&layer.projection);
    mat4StackRelease(&layer.texture);
    layer.current = nullptr;
    layer.created = false;
}
