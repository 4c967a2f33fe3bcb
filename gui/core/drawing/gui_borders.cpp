/*
 * Keeps a process-wide table of borders by identifier and draws them as nested one-pixel lines
 * along the edges of a draw port. A border is registered empty, its four edge arrays are filled
 * with colours, and it is then drawn by identifier or by pointer. Nothing is ever removed from the
 * table, so a border pointer stays good once it is handed out.
 */
#include "gui/core/drawing/gui_borders.h"

#include <cstdlib>
#include <new>

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/core/nodes/lookup_list.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"

namespace {
constexpr COLOR COL_MISSING_BORDER = 0xFFFF0000;

// The entry holds a pointer, so a border stays where it is even if the table moves its entries
// while growing.
struct BorderEntry {
  IDENT be_idBorder;
  CGuiBorder *be_pgb = nullptr;  // owned; borders live until process end
};

// Built in place and never destroyed: borders live as long as the process
// and stay reachable to the end.
CGuiLookupArray<BorderEntry, IDENT, &BorderEntry::be_idBorder> &Borders(void) {
  using BorderArray = CGuiLookupArray<BorderEntry, IDENT, &BorderEntry::be_idBorder>;
  static BorderArray &gla = *new (std::malloc(sizeof(BorderArray))) BorderArray;
  return gla;
}

void Line(FLOAT fX0, FLOAT fY0, FLOAT fX1, FLOAT fY1, COLOR col) {
  // A colour with zero alpha paints nothing but still counts towards the edge's width: an edge of
  // 0x00000000 and 0xFF000000 is two pixels wide and shows only the inner one.
  if ((col & 0xFF000000u) == 0) return;
  gfuDrawLine({fX0, fY0, 0.0f}, {fX1, fY1, 0.0f}, col, GFU_SOLID);
}
}  // namespace

CGuiBorder::CGuiBorder(void) {
  for (CStaticStackArray<COLOR> *pacol : {&gb_acolX0, &gb_acolY0, &gb_acolX1, &gb_acolY1}) pacol->SetGrowStep(16);
}

CGuiBorder *guiRegisterBorder(IDENT idBorder) {
  // A second registration leaves the first border as it was, which keeps one entry per identifier
  // for the look-up.
  if (CODEGUARD_FAILS(Borders().Find(idBorder) == nullptr)) return nullptr;
  // A plain class: its storage is charged to its data type by hand.
  CGuiBorder *pgb = new (memAllocate(sizeof(CGuiBorder), mdGetType<CGuiBorder>())) CGuiBorder;
  BorderEntry &be = Borders().Append();
  be.be_idBorder = idBorder;
  be.be_pgb = pgb;
  return pgb;
}

void guiAddBorderEdgeLine(CGuiBorder *pgb, INDEX iEdge, COLOR col) {
  if (CODEGUARD_FAILS(pgb != nullptr)) return;
  switch (iEdge) {
    case GBE_LEFT: pgb->gb_acolX0.Push(col); break;
    case GBE_TOP: pgb->gb_acolY0.Push(col); break;
    case GBE_RIGHT: pgb->gb_acolX1.Push(col); break;
    case GBE_BOTTOM: pgb->gb_acolY1.Push(col); break;
    default: break;
  }
}

void guiAddBorderLine(CGuiBorder *pgb, COLOR colLeft, COLOR colTop, COLOR colRight, COLOR colBottom) {
  if (CODEGUARD_FAILS(pgb != nullptr)) return;
  pgb->gb_acolX0.Push(colLeft);
  pgb->gb_acolY0.Push(colTop);
  pgb->gb_acolX1.Push(colRight);
  pgb->gb_acolY1.Push(colBottom);
}

CGuiBorder *guiFindBorder(IDENT idBorder) {
  const BorderEntry *pbe = Borders().Find(idBorder);
  return pbe != nullptr ? pbe->be_pgb : nullptr;
}

Box2l guiGetBorderWidths(const CGuiBorder *pgb) {
  // One pixel on each side matches the red frame that guiDrawBorderLines paints for a null border.
  if (CODEGUARD_FAILS(pgb != nullptr)) return {1, 1, 1, 1};
  return {pgb->gb_acolX0.Count(), pgb->gb_acolY0.Count(), pgb->gb_acolX1.Count(), pgb->gb_acolY1.Count()};
}

// An unknown identifier goes on as null, and guiDrawBorderLines both paints the red frame and
// reports it.
void guiDrawBorder(CDrawPort *pdp, IDENT idBorder) { guiDrawBorderLines(pdp, guiFindBorder(idBorder)); }

void guiDrawBorderLines(CDrawPort *pdp, const CGuiBorder *pgb) {
  const FLOAT fW = FLOAT(pdp->dp_pixRight - pdp->dp_pixLeft);
  const FLOAT fH = FLOAT(pdp->dp_pixBottom - pdp->dp_pixTop);
  // The port is begun before the null test, so both ways out of this function have to end it.
  gfxBeginDrawPort(pdp, TRUE);
  if (pgb == nullptr) {
    Line(0.5f, 0.5f, 0.5f, fH + 0.5f, COL_MISSING_BORDER);
    Line(0.5f, 0.5f, fW + 0.5f, 0.5f, COL_MISSING_BORDER);
    Line(fW - 0.5f, 0.5f, fW - 0.5f, fH + 0.5f, COL_MISSING_BORDER);
    Line(0.5f, fH - 0.5f, fW - 0.5f, fH - 0.5f, COL_MISSING_BORDER);
    gfxEndDrawPort();
    // The report comes after the port has been ended, so the port is not left open whatever the
    // guard does.
    CODEGUARD_FAILS(FALSE);
    return;
  }
  // Left and top outside-in, right and bottom inside-out: at the top-right
  // and bottom-left corners the outer right and bottom lines win.
  for (INDEX i = 0; i < pgb->gb_acolX0.Count(); i++) {
    const FLOAT f = FLOAT(i) + 0.5f;
    Line(f, f, f, fH - FLOAT(i) + 0.5f, pgb->gb_acolX0[i]);
  }
  for (INDEX i = 0; i < pgb->gb_acolY0.Count(); i++) {
    const FLOAT f = FLOAT(i) + 0.5f;
    Line(f, f, fW - FLOAT(i) + 0.5f, f, pgb->gb_acolY0[i]);
  }
  for (INDEX i = pgb->gb_acolX1.Count() - 1; i >= 0; i--) {
    const FLOAT fX = fW - 1.0f - FLOAT(i) + 0.5f;
    Line(fX, FLOAT(i) + 0.5f, fX, fH - FLOAT(i) + 0.5f, pgb->gb_acolX1[i]);
  }
  for (INDEX i = pgb->gb_acolY1.Count() - 1; i >= 0; i--) {
    const FLOAT fY = fH - 1.0f - FLOAT(i) + 0.5f;
    Line(FLOAT(i) + 0.5f, fY, fW - 1.0f - FLOAT(i) + 0.5f, fY, pgb->gb_acolY1[i]);
  }
  gfxEndDrawPort();
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CGuiBorder, 1)
    MD_MEMBER(CStaticStackArray<COLOR>, gb_acolX0, 1, 0)
    MD_MEMBER(CStaticStackArray<COLOR>, gb_acolY0, 2, 0)
    MD_MEMBER(CStaticStackArray<COLOR>, gb_acolX1, 3, 0)
    MD_MEMBER(CStaticStackArray<COLOR>, gb_acolY1, 4, 0)
  MD_END_CLASS()
}
