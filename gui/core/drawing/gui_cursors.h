#pragma once
// The cursor registry: 32 x 32 cursors cut out of images, by identifier,
// and the cache of the images they are cut from. GUI thread only; cursors
// and cached images stay for the life of the process.

#include "core/ident/ident.h"
#include "core/math/vector.h"
#include "core/strings/string.h"

struct WndCursor;

struct GuiCursorImage {
  INDEX gci_iWidth = 0;
  INDEX gci_iHeight = 0;
  BOOL gci_bHasAlpha = FALSE;
  ULONG *gci_pulPixels = nullptr;  // 0xAARRGGBB, rows from the top
  CString gci_strFileName;
};

struct GuiCursorRecord {
  IDENT gcr_idCursor;
  WndCursor **gcr_ppwcCursor = nullptr;  // the window layer's cursor
};

// Cuts the cell at the offset out of the image; a faulty definition is
// skipped with a warning naming the cursor.
void guiRegisterCursor(const char *strName, const char *strImageFile, const Vector2l &vHotSpot,
                       const Vector2l &vCellOffset);
// Null when none.
const GuiCursorRecord *guiFindCursor(IDENT idCursor);
// The cached image of the file (names compare ignoring ASCII case), read on
// first use; null, with a warning, when it cannot be read.
const GuiCursorImage *guiLoadCursorImage(const char *strFileName);
