#pragma once

#include "effects/painting/ZovuviruSettings.h"

// Work the first painting of a session would otherwise do on the way, done
// ahead on a thread of its own while the painter opens a photo: the brush
// sheets and the canvas of the settings, and the landscape finish's sheet, are
// decoded into the process-wide image caches, then a small painting is
// rendered and given the landscape finish, which uploads the sheets and the
// canvas into the kept textures and links the kept programs. On the
// software renderer each program compiles its draw code at its first draws in
// a given GL state (blending, texture and framebuffer formats); the small
// painting draws in exactly the state of a real one, so the first real render
// finds that code made.
//
// Nothing of it shows in a painting: the shared random generator is put back
// as it was (the system generator is not drawn from), and everything kept is
// what a first render keeps anyway.

// Runs the whole warm-up on the calling thread. The decoding happens before
// the render lock is taken, so a render started meanwhile is held back only
// where it needs the same images.
void warmUpPainting(const ZovuviruSettings& settings);

// Runs warmUpPainting on a thread of its own; only the first call in a
// process starts one.
void startPaintingWarmUp(const ZovuviruSettings& settings);

// Waits until the thread that startPaintingWarmUp began has ended; returns at
// once when none runs. The program calls it before it ends, since the thread
// uses GL.
void waitForPaintingWarmUp();
