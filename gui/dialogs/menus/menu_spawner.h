#pragma once
// The spawner ("Control.MenuSpawner"): a row or toolbar button that opens a
// sub-menu filled by its own copy of a filler. It asks its menu first
// ("Message.SpawnSubMenu"); without a menu that takes the request it opens
// a stand-alone menu. While highlighted, the arrow key of its side opens the
// sub-menu too.

#include "core/ident/ident.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/nodes/node_coords.h"

class CDrawPort;
class CMenuFiller;

class IMenuSpawner : public IBaseControl {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report (once per
  // operation) and does nothing.
  static void EnableAutoSpawn(IMenuSpawner *pms);
  // Replaces the filler with a clone of the given one (null: none).
  static void SetFiller(IMenuSpawner *pms, const CMenuFiller *pmf);
  static void SetSpawnSide(IMenuSpawner *pms, GNodeSide gns);
  static void ShowSpawnIcon(IMenuSpawner *pms, BOOL bShow);
  static void SetTextOffset(IMenuSpawner *pms, SLONG slOffset);
};

class CMenuSpawner : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  BOOL ms_bAutoSpawn = FALSE;  // opens as soon as the mouse hovers
  SLONG ms_slTextOffset = 15;
  BOOL ms_bShowShawnIcon = TRUE;
  GNodeSide ms_gnsSpawnDir = GNS_RIGHT;
  CMenuFiller *ms_pmfFiller = nullptr;  // owned

  ~CMenuSpawner(void) override;
  BOOL HandleMessage(IDENT idMessage) override;
  void GetDesiredSize(Vector2l &vOut) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;

  void SetFiller(const CMenuFiller *pmf);
  // Asks the menu holding it, else opens a stand-alone sub-menu; bKeyboard
  // highlights its first item.
  void Spawn(BOOL bKeyboard);
};

IMenuSpawner *guiCreateMenuSpawner(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, const CMenuFiller *pmf,
                                   IDENT idNode);
