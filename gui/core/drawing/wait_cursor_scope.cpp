/*
 * Pairs one cursor push with one pop, so an early return still pops it.
 */
#include "gui/core/drawing/wait_cursor_scope.h"

#include "core/ident/ident.h"
#include "gui/core/drawing/shown_cursor.h"

CWaitCursorScope::CWaitCursorScope(void) {
  guiPushCursor(IDENT::FromText("Cursor.Wait"));
  wcs_bPushed = TRUE;
}

CWaitCursorScope::~CWaitCursorScope(void) {
  if (wcs_bPushed) guiPopCursor();
}
