#pragma once

// Puts the X server's own pointer at a screen point without any window seeing
// a real move. Synthesised mouse events need the real pointer where they
// happen, because the framework asks the server where it is (a button counts
// a release as a click only over itself); a real move on top of them would
// be a second, stray event. The move is made while the tests' own connection
// holds the pointer, so the server reports it to nobody else.
void moveRealPointer(int screenX, int screenY);

// Makes the framework handle the real input it has already read. It reads X
// events into a queue of its own during unrelated requests, and looks at that
// queue only when more data arrives on its connection: a real click or move
// could wait there for a long time and then be handled in the middle of later
// input. Sending the window an event that the framework ignores wakes it.
void wakeWindowConnection(unsigned long window);

// Makes the atoms through which a window manager asks a window to close, as
// they exist wherever one runs. The framework looks them up once, when it
// starts, and never makes them: on a bare X server a program started before
// they exist ignores the request.
void makeWindowManagerAtoms();

// Asks a top-level window to close as a window manager does for its close
// button or Alt+F4: the WM_DELETE_WINDOW message, which a bare X server has
// nobody to send.
void askWindowToClose(unsigned long window);
