/*
 * Implements a filler that forwards Fill to a stored callback. Clones share the user pointer, so
 * what it points to must outlive each filler that may still be run.
 */
#include "gui/dialogs/menus/menu_filler.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "gui/core/nodes/gui_object.h"

SLONG CCustomMenuFiller::CopyFrom(const CMenuFiller &mfOther) {
  // Tested first, since the static_cast below is valid for this class only.
  if (CODEGUARD_FAILS(guiIsObjectOfType(&mfOther, mdGetType<CCustomMenuFiller>()))) return 0;
  const CCustomMenuFiller &cmfOther = static_cast<const CCustomMenuFiller &>(mfOther);
  cmf_pvUser = cmfOther.cmf_pvUser;
  cmf_pfCallback = cmfOther.cmf_pfCallback;
  return 1;
}

CMenuFiller *CCustomMenuFiller::Clone(void) const {
  return new (mdGetType<CCustomMenuFiller>()) CCustomMenuFiller(cmf_pvUser, cmf_pfCallback);
}

SLONG CCustomMenuFiller::Fill(IMenuNode *pmn) {
  if (CODEGUARD_FAILS(cmf_pfCallback != nullptr)) return 0;
  return cmf_pfCallback(cmf_pvUser, pmn);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CCustomMenuFiller, CMenuFiller, 1)
  MD_END_CLASS()
}
