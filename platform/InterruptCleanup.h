#pragma once

// Files that must not outlive an interrupted write: a half-written file
// beside its destination is removed when the process is ended by SIGTERM,
// SIGINT, SIGHUP or SIGQUIT while the file is registered. The process then
// ends by the same signal, as it would have without the handler. With no file
// registered, a signal that had a handler before (the framework's SIGINT
// quit) still goes to it. A signal the process was started with ignored
// (nohup) stays ignored.
//
// Registration is safe from any thread; the handler only unlinks and
// re-raises, both safe inside a signal handler.

// Registers a path; the handler for the four signals is installed on first
// use. Returns a slot to pass to forget, or -1 when every slot is taken (the
// file is then written without the protection).
int rememberInterruptedFile(const char* path);

// The file was renamed into place or removed: the handler leaves it alone.
void forgetInterruptedFile(int slot);
