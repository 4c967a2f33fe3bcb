#pragma once
// The installer's message boxes. A message box grows with its longest line,
// so every message the installer shows is first broken into lines that fit
// the installer's window, and cut short when it has more lines than fit.

#include <initializer_list>

#include "core/ident/ident.h"
#include "core/strings/string.h"

// The text broken at spaces (inside a word when the word alone is too wide)
// into lines at most pixWidth wide in the font, and at most pixHeight high
// altogether; a cut text ends with a line "...".
CString insFitMessageText(const CHAR *strText, IDENT idFont, PIX pixWidth, PIX pixHeight);

// A modal message box over the main panel with the text fitted to it; the
// index of the button chosen (the escape index on Escape or a close), -1
// when the GUI is gone.
INDEX insMessageBox(const CHAR *strTitle, const CHAR *strText, IDENT idIcon, std::initializer_list<CString> astrButtons,
                    INDEX iDefault, INDEX iEscape);

// A fatal error met once the installer's window is up: logged as fatal,
// shown in a box of the installer's own, in its window that has the
// keyboard, which Enter and Escape close like its other boxes, then the
// process ends with exit code 1 as after any fatal error. (The system's
// box is drawn by a child process that never asks for the keyboard: on a
// desktop without a window manager it gets the keys only while the
// pointer happens to be over it.) Without the GUI, a fatal error as usual.
[[noreturn]] void insFatalError(const CHAR *strText);
