/*
 * Stores what the GUI looks up by identifier or key, in arrays held by one object that is built on
 * first use. Registration appends a record and look-ups scan from the front, so with duplicates
 * the earliest record wins. Control and settings types also call back into the registering code,
 * after their record is complete. Named values are read and written under a mutex; the other
 * arrays have no lock and rely on being used from one thread.
 */
#include "gui/core/gui_registries.h"

#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/threads/mutex.h"
#include "gui/core/nodes/lookup_list.h"

namespace {
constexpr INDEX REG_GROW_STEP = 16;

struct GuiMetaTypeControl {
  IDENT gmtc_idDataTypeName;
  IDENT gmtc_idControlType;
};

struct GuiRegistries {
  CMutex gr_mxValues;
  CStaticStackArray<RegisteredValue> gr_arvalValues;
  CStaticStackArray<GuiShortcutRecord> gr_agsrShortcuts;
  // The result buffer of guiGetShortcutsForKey, refilled by each call.
  CStaticStackArray<IDENT> gr_aidShortcutsForKey;
  CGuiLookupArray<GuiControlType, IDENT, &GuiControlType::gct_idType> gr_glaControlTypes;
  CStaticStackArray<GuiMetaTypeControl> gr_agmtcMetaTypes;
  CStaticStackArray<GuiSettingsType> gr_agstSettings;

  GuiRegistries(void) {
    gr_arvalValues.SetGrowStep(REG_GROW_STEP);
    gr_agsrShortcuts.SetGrowStep(REG_GROW_STEP);
    gr_glaControlTypes.gla_ae.SetGrowStep(REG_GROW_STEP);
    gr_agmtcMetaTypes.SetGrowStep(REG_GROW_STEP);
    gr_agstSettings.SetGrowStep(REG_GROW_STEP);
  }
};

GuiRegistries &Registries(void) {
  static GuiRegistries gr;
  return gr;
}

// The caller must hold gr_mxValues for as long as it uses the result: the pointer leads into the
// array, which a registration on another thread may move.
RegisteredValue *FindValue(IDENT idValue) {
  CStaticStackArray<RegisteredValue> &arval = Registries().gr_arvalValues;
  for (INDEX i = 0; i < arval.Count(); i++) {
    if (arval[i].rval_idValue == idValue) return &arval[i];
  }
  return nullptr;
}
}  // namespace

// Registering X as 1 and then as 2 leaves two records. Reading X still gives 1, and
// guiSetRegisteredValue changes that first record.
void guiRegisterValue(IDENT idValue, FLOAT fValue) {
  CMutexLocker ml(&Registries().gr_mxValues, TRUE);
  RegisteredValue &rval = Registries().gr_arvalValues.Push();
  rval.rval_fValue = fValue;
  rval.rval_idValue = idValue;
}

FLOAT guiGetRegisteredValue(IDENT idValue) {
  {
    // The inner block ends the lock before the error line is written, which keeps the rule that
    // nothing else is called under this mutex.
    CMutexLocker ml(&Registries().gr_mxValues, TRUE);
    const RegisteredValue *prval = FindValue(idValue);
    if (prval != nullptr) return prval->rval_fValue;
  }
  conError("ERROR: Unregistered value '%1'\n", idValue.GetText());
  return 0.0f;
}

void guiSetRegisteredValue(IDENT idValue, FLOAT fValue) {
  CMutexLocker ml(&Registries().gr_mxValues, TRUE);
  // Search and store share one lock, so the record cannot move between them.
  RegisteredValue *prval = FindValue(idValue);
  if (prval != nullptr) prval->rval_fValue = fValue;
}

void guiAddShortcutRecord(IDENT idShortcut, ULONG ulKey) {
  CStaticStackArray<GuiShortcutRecord> &agsr = Registries().gr_agsrShortcuts;
  for (INDEX i = 0; i < agsr.Count(); i++) {
    // Both parts must match: a shortcut may have several keys, and a key several shortcuts.
    if (agsr[i].gsr_idShortcut == idShortcut && agsr[i].gsr_ulKey == ulKey) return;
  }
  GuiShortcutRecord &gsr = agsr.Push();
  gsr.gsr_ulKey = ulKey;
  gsr.gsr_idShortcut = idShortcut;
}

GuiShortcutRecord guiGetShortcut(IDENT idShortcut) {
  const CStaticStackArray<GuiShortcutRecord> &agsr = Registries().gr_agsrShortcuts;
  for (INDEX i = 0; i < agsr.Count(); i++) {
    if (agsr[i].gsr_idShortcut == idShortcut) return agsr[i];
  }
  conError("ERROR: Unregistered Shortcut '%1'\n", idShortcut.GetText());
  return GuiShortcutRecord();
}

const CStaticStackArray<IDENT> &guiGetShortcutsForKey(ULONG ulKey) {
  GuiRegistries &gr = Registries();
  // Resets only the count, so the storage is used again. With key 5 bound to A and C and key 7 to
  // B, asking for 5 gives A, C; asking for 7 then turns that same array into B. A caller that
  // needs the list for longer must copy it.
  gr.gr_aidShortcutsForKey.ssa_ctUsed = 0;
  for (INDEX i = 0; i < gr.gr_agsrShortcuts.Count(); i++) {
    if (gr.gr_agsrShortcuts[i].gsr_ulKey == ulKey) gr.gr_aidShortcutsForKey.Push(gr.gr_agsrShortcuts[i].gsr_idShortcut);
  }
  return gr.gr_aidShortcutsForKey;
}

void guiRegisterControlType(IDENT idType, IDENT idParentType, GuiControlFactory pfFactory, GuiControlSetUp pfSetUp,
                            GuiControlPostCreate pfPostCreate) {
  // A type without a name or without any one of the three callbacks is refused whole, so users of
  // a found record need not test its callbacks for null.
  if (CODEGUARD_FAILS(idType.GetText()[0] != 0 && pfFactory != nullptr && pfSetUp != nullptr &&
                      pfPostCreate != nullptr)) {
    return;
  }
  GuiControlType &gct = Registries().gr_glaControlTypes.Append();
  gct.gct_idType = idType;
  gct.gct_idParentType = idParentType;
  gct.gct_pfFactory = pfFactory;
  gct.gct_pfSetUp = pfSetUp;
  gct.gct_pfPostCreate = pfPostCreate;
  // The record is already complete, so set-up can find its own type. It may also register further
  // types, which can move the array; gct must not be used after this call.
  pfSetUp(idType);
}

// The pointer leads into the array, so it should not be kept across a later registration.
const GuiControlType *guiFindControlType(IDENT idType) { return Registries().gr_glaControlTypes.Find(idType); }

void guiRegisterMetaTypeControl(IDENT idDataTypeName, IDENT idControlType) {
  GuiMetaTypeControl &gmtc = Registries().gr_agmtcMetaTypes.Push();
  gmtc.gmtc_idDataTypeName = idDataTypeName;
  gmtc.gmtc_idControlType = idControlType;
}

IDENT guiGetMetaTypeControl(IDENT idDataTypeName) {
  const CStaticStackArray<GuiMetaTypeControl> &agmtc = Registries().gr_agmtcMetaTypes;
  for (INDEX i = 0; i < agmtc.Count(); i++) {
    if (agmtc[i].gmtc_idDataTypeName == idDataTypeName) return agmtc[i].gmtc_idControlType;
  }
  return IDENT();
}

void guiRegisterSettingsType(IDENT idName, IDENT idSecond, GuiSettingsFactory pfFactory, GuiSettingsCallback pf1,
                             GuiSettingsCallback pf2, GuiSettingsCallback pf3) {
  GuiSettingsType &gst = Registries().gr_agstSettings.Push();
  gst.gst_idName = idName;
  gst.gst_idSecond = idSecond;
  gst.gst_pfFactory = pfFactory;
  gst.gst_apfCallbacks[0] = pf1;
  gst.gst_apfCallbacks[1] = pf2;
  gst.gst_apfCallbacks[2] = pf3;
  // Of the three callbacks this one alone is called here, and it may be null; the others are just
  // stored.
  if (pf1 != nullptr) pf1(idName);
}

INDEX guiGetSettingsTypeCount(void) { return Registries().gr_agstSettings.Count(); }

const GuiSettingsType *guiGetSettingsType(INDEX iType) {
  CStaticStackArray<GuiSettingsType> &agst = Registries().gr_agstSettings;
  // With three types registered, 0 to 2 are valid, while -1 and 3 give null.
  return iType >= 0 && iType < agst.Count() ? &agst[iType] : nullptr;
}

BOOL guiIsRegistrationPhase(void) { return TRUE; }

void guiFreeRegistries(void) {
  GuiRegistries &gr = Registries();
  {
    // Only the values need the lock, being the one registry open to other threads.
    CMutexLocker ml(&gr.gr_mxValues, TRUE);
    gr.gr_arvalValues.Clear();
  }
  gr.gr_agsrShortcuts.Clear();
  gr.gr_aidShortcutsForKey.Clear();
  gr.gr_glaControlTypes.gla_ae.Clear();
  gr.gr_agmtcMetaTypes.Clear();
  gr.gr_agstSettings.Clear();
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(RegisteredValue, 1)
    MD_MEMBER(FLOAT, rval_fValue, 1, 0)
    MD_MEMBER(IDENT, rval_idValue, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(RegisteredColor, 2)
  MD_END_CLASS()
}
