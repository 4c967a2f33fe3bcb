/*
 * Registers a settings kind when its service starts, supplies the factory for it, and lets
 * metadata copies of the settings run through CopyFrom.
 */
#include "gui/dialogs/devenv/view_settings.h"

#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/declare.h"
#include "core/meta/walk/clone.h"
#include "core/modules/service.h"
#include "gui/core/gui_registries.h"

namespace {
// Copies made by the metadata go through copy-from.
void AssignViewSettings(CDataType *pdtDst, void *pvDst, CDataType *pdtSrc, const void *pvSrc, ULONG ulMemberFlags) {
  if (pdtSrc != pdtDst) {
    mdCopyValueByKind(pdtDst, pvDst, pdtSrc, pvSrc, ulMemberFlags);
    return;
  }
  // CFontViewSettings is registered with this function too. That copies it fully because it adds
  // no members; a derived class that does needs its own CopyFrom override, which this virtual call
  // then reaches.
  static_cast<CViewSettings *>(pvDst)->CopyFrom(*static_cast<const CViewSettings *>(pvSrc));
}

// The kind asks nothing of its users yet.
void IgnoreSettingsKind(IDENT) {}

void StartViewSettings(void) { guiRegisterViewSettings(); }
}  // namespace

void CViewSettings::CopyFrom(const CViewSettings &vs) { vs_idBackColor = vs.vs_idBackColor; }

void *guiNewViewSettings(void) { return new (mdGetType<CViewSettings>()) CViewSettings; }

void guiRegisterViewSettings(void) {
  // The factory is passed as a function, so no settings object is made here.
  guiRegisterSettingsType(IDENT::FromText("View settings"), IDENT(), &guiNewViewSettings, &IgnoreSettingsKind,
                          &IgnoreSettingsKind, &IgnoreSettingsKind);
}

SVC_SERVICE(DovuvaDuz, gui_svcViewSettings, "ViewSettings", "Tools", 0, 100, SST_AUTOMATIC, &StartViewSettings,
            nullptr)

MD_DECLARATIONS(DovuvaDuz) {
  // A new member belongs both here and in CopyFrom, which copies between equal types without
  // consulting this list.
  MD_CLASS(CViewSettings, CObject, 1)
    MD_MEMBER(IDENT, vs_idBackColor, 1, 0)
    MD_OPERATION(MDF_ASSIGN, &AssignViewSettings)
  MD_END_CLASS()
  MD_CLASS(CFontViewSettings, CViewSettings, 5)
    MD_OPERATION(MDF_ASSIGN, &AssignViewSettings)
  MD_END_CLASS()
}
