/*
 * Registers a settings base without members, whose CopyFrom therefore has nothing to copy.
 */
#include "gui/dialogs/devenv/base_editor_view_settings.h"

#include "core/meta/types/declare.h"

void CBaseEditorViewSettings::CopyFrom(const CBaseEditorViewSettings &) {}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CBaseEditorViewSettings, CObject, 1)
  MD_END_CLASS()
}
