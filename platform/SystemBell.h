#pragma once

// The desktop's alert beep, the stand-in for the system's default beep: the
// X display's bell, at the user's configured volume. Silent without a
// display. Never writes to standard output (the framework's own alert sound
// on Linux prints a BEL character there, into whatever reads the program's
// output). Counts every ring, for tests. Message thread only.
void ringSystemBell();
int getSystemBellCount();
