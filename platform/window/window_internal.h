#pragma once
// What the files of the window layer share beyond its interface.

#include "platform/window/window.h"

// Notes a window for the next paint or resize pass, once.
void wndNotePaint(COSWindow *pwnd);
void wndNoteResize(COSWindow *pwnd);
// Takes a window out of the pending sets and the batches being walked.
void wndForgetPendingWindow(COSWindow *pwnd);
// Composes the system window that a window belongs to and shows the result.
void wndRecompose(COSWindow *pwnd);
COSWindow *wndTopLevelOf(COSWindow *pwnd);
COSWindow *wndFindBySystemID(ULONG ulID);
COSWindow *wndFindBySerial(ULONG ulSerial);
