/*
 * Holds one list of callbacks, each with a type identifier and user data. Registration appends to
 * it, and a run walks it from the front, calling those whose identifier equals the one of the
 * given handle.
 */
#include "gui/core/nodes/creation_hooks.h"

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/modules/service.h"
#include "gui/core/nodes/gui_object.h"

namespace {
struct CreationHook {
  IDENT ch_idType;
  void *ch_pvUserData = nullptr;
  GuiCreationHook ch_pfHook = nullptr;
};

CStaticStackArray<CreationHook> &CreationHooks(void) {
  static CStaticStackArray<CreationHook> ach;
  return ach;
}
}  // namespace

// The creation-hook list belongs to this service; it has nothing to start.
SVC_SERVICE(DovuvaDuz, gui_svcGUILeeching, "GUILeeching", "DovuvaDUZ", 0, 100, SST_AUTOMATIC, nullptr, nullptr)

void guiRegisterCreationHook(IDENT idType, void *pvUserData, GuiCreationHook pfHook) {
  if (CODEGUARD_FAILS(idType.GetText()[0] != 0 && pfHook != nullptr)) return;
  CreationHook &ch = CreationHooks().Push();
  ch.ch_idType = idType;
  ch.ch_pvUserData = pvUserData;
  ch.ch_pfHook = pfHook;
}

void guiRunCreationHooks(IGuiObject *pgoi) {
  if (CODEGUARD_FAILS(pgoi != nullptr)) return;
  // Index by index: a hook may register another.
  for (INDEX i = 0; i < CreationHooks().Count(); i++) {
    // Copied, not referenced: a hook that registers another may make the list move its storage.
    // Count is read again each round, so the new hook is reached in this same run.
    const CreationHook ch = CreationHooks()[i];
    if (ch.ch_idType == pgoi->goi_id) ch.ch_pfHook(ch.ch_pvUserData, pgoi);
  }
}
