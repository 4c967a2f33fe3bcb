/*
 * Makes window cursors from square cells cut out of TGA images and keeps them in a process-wide
 * registry searched by identifier. Registering checks the hot spot, gets the image through a cache
 * keyed by file name, checks that the cell fits, and copies its pixels for the window layer. A
 * failed check adds no cursor record, though an image already read stays cached.
 */
#include "gui/core/drawing/gui_cursors.h"

#include <cstdlib>
#include <new>

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "platform/textures/tga_image.h"
#include "platform/window/cursor.h"

namespace {
constexpr INDEX CURSOR_GROW_STEP = 16;
constexpr INDEX CURSOR_SIZE = WND_CURSOR_SIZE;

// Images are held by pointer and stay in place as the array grows. Records are held by value, so a
// record pointer should not be kept across a later registration, which may move them.
struct CursorRegistry {
  CStaticStackArray<GuiCursorRecord> cr_agcr;
  CStaticStackArray<GuiCursorImage *> cr_apgciImages;
  CursorRegistry(void) {
    cr_agcr.SetGrowStep(CURSOR_GROW_STEP);
    cr_apgciImages.SetGrowStep(CURSOR_GROW_STEP);
  }
};

// Built in place and never destroyed: cursors and their images live as long
// as the process and stay reachable to the end.
CursorRegistry &Registry(void) {
  static CursorRegistry &cr = *new (std::malloc(sizeof(CursorRegistry))) CursorRegistry;
  return cr;
}
}  // namespace

const GuiCursorImage *guiLoadCursorImage(const char *strFileName) {
  CStaticStackArray<GuiCursorImage *> &apgci = Registry().cr_apgciImages;
  for (INDEX i = 0; i < apgci.Count(); i++) {
    if (apgci[i]->gci_strFileName == strFileName) return apgci[i];
  }
  // The image is read into a local first, so a failure leaves the cache unchanged and the next
  // request for the file tries again.
  GuiCursorImage gci;
  try {
    gci.gci_pulPixels = imgLoadTGA(strFileName, gci.gci_iWidth, gci.gci_iHeight, gci.gci_bHasAlpha);
  } catch (const QuorvelEngine::CException &ex) {
    conWarning("Error '%1' opening %2\n", ex.GetMessage(), strFileName);
    return nullptr;
  }
  gci.gci_strFileName = strFileName;
  // The copy takes over the pixel pointer, not the pixels; the local has no destructor that would
  // free them.
  GuiCursorImage *pgci = new (memAllocate(sizeof(GuiCursorImage), nullptr)) GuiCursorImage(gci);
  apgci.Push(pgci);
  return pgci;
}

void guiRegisterCursor(const char *strName, const char *strImageFile, const Vector2l &vHotSpot,
                       const Vector2l &vCellOffset) {
  // The hot spot is checked before the image is fetched, so a bad one costs no file access.
  if (vHotSpot.x >= CURSOR_SIZE) {
    conWarning("Cursor '%1' has invalid offset X\n", strName);
    return;
  }
  if (vHotSpot.y >= CURSOR_SIZE) {
    conWarning("Cursor '%1' has invalid offset Y\n", strName);
    return;
  }
  const GuiCursorImage *pgci = guiLoadCursorImage(strImageFile);
  if (pgci == nullptr) {
    conWarning("Cursor '%1' has invalid image '%2'\n", strName, strImageFile);
    return;
  }
  if (CODEGUARD_FAILS(pgci->gci_pulPixels != nullptr)) return;
  // Negative offsets lie outside the image as surely as offsets too far right.
  if (vCellOffset.x > pgci->gci_iWidth - CURSOR_SIZE || vCellOffset.x < 0) {
    // An image 128 pixels wide with 32-pixel cells allows x from 0 to 96; for an image narrower
    // than a cell the limit is negative and every offset is refused.
    conWarning("Cursor '%1' has invalid offset X\n", strName);
    return;
  }
  if (vCellOffset.y > pgci->gci_iHeight - CURSOR_SIZE || vCellOffset.y < 0) {
    conWarning("Cursor '%1' has invalid offset Y\n", strName);
    return;
  }
  // The cell lives on the stack: at 4 KB a heap block would get a mapping of
  // its own, made and unmade for each cursor.
  ULONG aulCell[CURSOR_SIZE * CURSOR_SIZE];
  ULONG *pulCell = aulCell;
  for (INDEX iRow = 0; iRow < CURSOR_SIZE; iRow++) {
    for (INDEX iColumn = 0; iColumn < CURSOR_SIZE; iColumn++) {
      // With an image 128 wide and a cell at (32, 64), row 1 and column 2 read pixel 65 * 128 + 34
      // = 8354. The offset checks above keep this index inside the image.
      const INDEX iSource = (vCellOffset.y + iRow) * pgci->gci_iWidth + vCellOffset.x + iColumn;
      pulCell[iRow * CURSOR_SIZE + iColumn] = pgci->gci_pulPixels[iSource];
    }
  }
  // The pixels vanish when this function returns, so the window layer must not hold on to the
  // pointer.
  WndCursor **ppwc = wndCreateCursorFromPixels(pulCell, vHotSpot);
  if (CODEGUARD_FAILS(ppwc != nullptr)) return;
  GuiCursorRecord &gcr = Registry().cr_agcr.Push();
  gcr.gcr_idCursor = IDENT::FromText(strName);
  gcr.gcr_ppwcCursor = ppwc;
}

const GuiCursorRecord *guiFindCursor(IDENT idCursor) {
  const CStaticStackArray<GuiCursorRecord> &agcr = Registry().cr_agcr;
  // The search runs from the front, so of two records with the same identifier the earlier one is
  // found.
  for (INDEX i = 0; i < agcr.Count(); i++) {
    if (agcr[i].gcr_idCursor == idCursor) return &agcr[i];
  }
  return nullptr;
}
