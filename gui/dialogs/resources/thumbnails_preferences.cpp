/*
 * Registers the thumbnail settings as a preference section and finds the live settings object
 * again by the section's ident. The lookup walks the loaded preference modules on each call, so a
 * caller gets the object that is there now and should not hold on to it. The starting values are
 * the member initialisers of the class.
 */
#include "gui/dialogs/resources/thumbnails_preferences.h"

#include "core/meta/types/declare.h"

namespace {
// Shared by registration and lookup, which must agree on the ident for the object to be found.
IDENT SectionIdent(void) { return IDENT::FromText("Gui/Thumbnails"); }

CBasePreferences *NewThumbnailsPreferences(void) {
  return new (mdGetType<CThumbnailsPreferences>()) CThumbnailsPreferences;
}

// The section owns its object and deletes it with the preferences; the
// object is looked up where it is, never kept.
void TakeThumbnailsPreferences(CBasePreferences *) {}
}  // namespace

CThumbnailsPreferences::~CThumbnailsPreferences(void) {}

void CThumbnailsPreferences::SetDefaults(void) {}

void guiRegisterThumbnailsPreferences(void) {
  guiRegisterPreferenceSection(SectionIdent(), "DovuvaDUZ", &NewThumbnailsPreferences, &TakeThumbnailsPreferences,
                               nullptr);
}

CThumbnailsPreferences *guiGetThumbnailsPreferences(void) {
  CPreferenceHolder *pph = guiGetPreferenceModules();
  if (pph == nullptr) return nullptr;
  const IDENT idSection = SectionIdent();
  // The first section with this ident and an object decides; sections without an object are passed
  // over.
  for (INDEX iModule = 0; iModule < pph->ph_cmpModules.Count(); iModule++) {
    const CDynamicContainer<CPreferenceSection> &cps = pph->ph_cmpModules[iModule]->mp_cpsSections;
    for (INDEX i = 0; i < cps.Count(); i++) {
      CBasePreferences *pbp = cps[i]->ps_pbpPreferences;
      if (cps[i]->ps_idPreferenceName != idSection || pbp == nullptr) continue;
      // The cast below needs exactly this type. Another type under the same ident ends the search
      // with null, which callers must expect.
      if (pbp->mdGetDataType() != mdGetType<CThumbnailsPreferences>()) return nullptr;
      return static_cast<CThumbnailsPreferences *>(pbp);
    }
  }
  return nullptr;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CThumbnailsPreferences, CBasePreferences, 4)
    MD_MEMBER(BOOL, tbnp_bUseThumbnails, 4, 0, "Use thumbnails")
    MD_MEMBER(PIX, tbnp_pixThumbSize, 1, 0, "Thumbnail size")
    MD_MEMBER(BOOL, tbnp_bAutoCache, 3, 0, "Cache thumbnails on demand")
    MD_MEMBER(ULONG, tbnp_ulMaxCachedMemory, 5, 0, "Max memory cached by thumbnails (MB)")
    MD_MEMBER(ULONG, tbnp_ctMegsToFreeStock, 6, 0, "Cached memory needed to free stock(MB)")
  MD_END_CLASS()
}
