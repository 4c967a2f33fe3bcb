#pragma once
// The GUI's message processing: the pump, the exit request, and the lists of
// callbacks that every pass runs (update, pre-idle, idle), each in index
// order. GUI thread only.

#include "core/strings/string.h"

// One run of the window layer's pump; FALSE once the quit message arrived.
// The outermost run posts the quit message when exit was requested.
BOOL guiProcessMessages(void);
void guiRequestExit(void);
BOOL guiIsExitRequested(void);
// Wakes a loop that waits for messages.
void guiWakeMessageLoop(void);
// A modal run ended: the pump now running returns after the event it
// dispatches, so that input queued behind it reaches the loop outside, and a
// wait whose idle step ended the run does not sleep. Unlike a wake, it
// leaves nothing behind for the next wait.
void guiLeaveMessagePump(void);
// The idle half of a pass: the resize and order passes; then, windowless,
// the idle sequence itself, else the window layer's wait (which sends the
// idle events); then the invalidate pass.
void guiRunIdle(BOOL bWait);

// Set by configuration; start-up takes a copy, and later changes have no
// effect.
extern BOOL gui_bWindowlessMode;
// Takes the copy (start-up).
void guiLatchWindowlessMode(void);
BOOL guiGetWindowlessMode(void);

typedef void (*GuiPassCallback)(void *pvUserData);
void guiAddIdleCallback(GuiPassCallback pf, void *pvUserData);
// Removes the first equal pair; the rest keep their order.
void guiRemoveIdleCallback(GuiPassCallback pf, void *pvUserData);
void guiAddUpdateCallback(GuiPassCallback pf, void *pvUserData);
// Removes the first equal pair; the last entry moves into its place.
void guiRemoveUpdateCallback(GuiPassCallback pf, void *pvUserData);
void guiAddPreIdleCallback(GuiPassCallback pf, void *pvUserData);
// Run by the window augment each time it paints, before the paint itself.
void guiAddPaintCallback(GuiPassCallback pf, void *pvUserData);
// Removes the first equal pair; the last entry moves into its place.
void guiRemovePaintCallback(GuiPassCallback pf, void *pvUserData);
// The number of entries in the list (a pair added twice counts twice).
INDEX guiCountPaintCallbacks(GuiPassCallback pf, void *pvUserData);
INDEX guiCountIdleCallbacks(GuiPassCallback pf, void *pvUserData);
void guiRunUpdateCallbacks(void);
void guiRunPreIdleCallbacks(void);
void guiRunIdleCallbacks(void);
void guiRunPaintCallbacks(void);

// The content folder: the override when set, else "Content/<executable's
// name without extension>/". Null takes the override away.
void guiSetContentFolder(const char *strPath);
CString guiGetContentFolder(void);

// "<text> - [<low 32 bits of the current time as 8 upper-case hex digits>]".
CString guiAppendTimeStamp(const char *strText);
