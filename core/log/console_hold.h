#pragma once
// Holding the console's output back for a line whose text is not known yet:
// that line and every text written after it, from any thread, wait in order.
// On release the line's writer writes it (waiting for what it needs) and the
// held texts follow, to every place they would have gone. Whatever reads or
// changes where the output goes (channels, files, history, line handlers), a
// fatal error and the process's exit through exit release first.

typedef void (*ConHeldLineWriter)(void);
void conHoldForLine(ConHeldLineWriter pfWriter);
// Writes what is held; nothing when nothing is.
void conReleaseHeld(void);
// Signal-safe: the standard output's share of a release under way, written
// out now (a crash in the middle of a release keeps what was released).
void conWriteCollectedSafe(void);
