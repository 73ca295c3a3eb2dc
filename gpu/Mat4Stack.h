#pragma once

#include "gpu/Mat4.h"

#include <cstdint>
#include <memory>

// A growable stack of matrices and, over three of them, the matrix-mode layer
// of fixed-function OpenGL (model-view, projection, texture; one current),
// for code that builds its transforms by pushing and multiplying.

struct Mat4Stack
{
    int32_t capacity = 0;
    int32_t count = 0;
    Mat4* top = nullptr; // the last pushed matrix; null when empty or released
    std::unique_ptr<Mat4[]> storage;
};

// Room for 30 matrices, none on the stack; false when the room cannot be had.
bool mat4StackInitialise(Mat4Stack* stack);
// Puts a copy of m on top. The storage grows by 50 whenever the stack fills,
// so one free element always follows the top; false (and nothing pushed) when
// it cannot grow.
bool mat4StackPush(Mat4Stack* stack, const Mat4* m);
// Drops the top. The bottom matrix stays: with fewer than two matrices this
// does nothing.
void mat4StackPop(Mat4Stack* stack);
void mat4StackRelease(Mat4Stack* stack);

// Mode keys of the matrix-mode layer (the OpenGL values).
constexpr uint32_t kMatrixModelView = 0x1700;
constexpr uint32_t kMatrixProjection = 0x1701;
constexpr uint32_t kMatrixTexture = 0x1702;

// The layer's process-wide state is unguarded: use it from one thread. The
// operations that create the three stacks (each holding the identity, the
// model-view stack current) do so on first use; matrixPop, matrixTranslate,
// matrixRotate and matrixScale do nothing before that.
void matrixMode(uint32_t mode); // other keys leave the current stack
void matrixPush();
void matrixPop();
void matrixLoadIdentity();
void matrixLoad(const Mat4* m);
void matrixMultiply(const Mat4* m); // top = top x m
void matrixTranslate(float x, float y, float z);
void matrixRotate(float degrees, float x, float y, float z); // about the axis (x, y, z), any length
void matrixScale(float x, float y, float z);
// Copies the top of the stack named by the key; another key leaves out as it was.
void matrixGet(uint32_t mode, Mat4* out);
// Releases the three stacks; the next creating operation builds fresh ones.
void matrixFreeAll();
