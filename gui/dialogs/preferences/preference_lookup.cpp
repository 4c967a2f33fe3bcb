/*
 * Finds the object a preference section holds now, by scanning the modules for the id made from
 * the module's text and then that module's sections. Nothing is cached, so each call sees the
 * current registration.
 */
#include "gui/dialogs/preferences/preference_lookup.h"

#include "gui/core/settings/preferences.h"

CBasePreferences *guiFindSectionPreferences(const char *strModule, IDENT idSection) {
  CPreferenceHolder *pph = guiGetPreferenceModules();
  if (pph == nullptr) return nullptr;
  const IDENT idModule = IDENT::FromText(strModule);
  for (INDEX iModule = 0; iModule < pph->ph_cmpModules.Count(); iModule++) {
    CModulePreferences *pmp = pph->ph_cmpModules[iModule];
    if (pmp->mp_idModule != idModule) continue;
    for (INDEX iSection = 0; iSection < pmp->mp_cpsSections.Count(); iSection++) {
      CPreferenceSection *pps = pmp->mp_cpsSections[iSection];
      // This may itself be null, if the section holds no object.
      if (pps->ps_idPreferenceName == idSection) return pps->ps_pbpPreferences;
    }
  }
  return nullptr;
}
