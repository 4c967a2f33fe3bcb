/*
 * Holds the GUI's named colours in groups inside a preference object and finds them by searching
 * the groups. Starting the service registers the preference section, whose callback sets the one
 * shared scheme pointer; stopping the service clears it. Until the pointer is set, registering or
 * reading a colour is a guard report. Registration merges with the colours the object already
 * holds, and an edit is announced to the nodes by a broadcast.
 */
#include "gui/core/drawing/gui_colors.h"

#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/core/gui_registries.h"
#include "gui/core/nodes/node_functions.h"

namespace {
constexpr COLOR COL_UNREGISTERED = 0xFFFF0000;

// Returns the pointer by reference, so the take and stop callbacks assign the scheme through this
// call.
CGuiColorPreferences *&Scheme(void) {
  static CGuiColorPreferences *pgcp = nullptr;
  return pgcp;
}

// A group of -1 means not found. The indices hold only until a colour or group is added or
// removed.
struct ColorPlace {
  INDEX cp_iGroup = -1;
  INDEX cp_iColor = -1;
};

// The first match wins, so a name should stand in one group only; guiRegisterColor keeps to this
// by removing the old entry before it adds the new one.
ColorPlace FindColor(CGuiColorHolder &gch, IDENT idName) {
  for (INDEX iGroup = 0; iGroup < gch.gch_agcgGroups.Count(); iGroup++) {
    const CStaticStackArray<CGuiColor> &agc = gch.gch_agcgGroups[iGroup].gcg_agcColors;
    for (INDEX iColor = 0; iColor < agc.Count(); iColor++) {
      if (agc[iColor].gc_idName == idName) return {iGroup, iColor};
    }
  }
  return {};
}

CGuiColorGroup &ObtainGroup(CGuiColorHolder &gch, IDENT idGroup) {
  for (INDEX i = 0; i < gch.gch_agcgGroups.Count(); i++) {
    if (gch.gch_agcgGroups[i].gcg_idName == idGroup) return gch.gch_agcgGroups[i];
  }
  CGuiColorGroup &gcg = gch.gch_agcgGroups.Push();
  // The pushed slot is reset explicitly, so a new group starts without colours whatever the slot
  // held before.
  gcg = CGuiColorGroup();
  gcg.gcg_idName = idGroup;
  return gcg;
}

CBasePreferences *NewColorPreferences(void) { return new (mdGetType<CGuiColorPreferences>()) CGuiColorPreferences; }

// The preference section owns the object; the scheme only points at it.
void TakeColorPreferences(CBasePreferences *pbp) { Scheme() = static_cast<CGuiColorPreferences *>(pbp); }

void StartGuiColors(void) {
  guiRegisterPreferenceSection(IDENT::FromText("Skins/Custom/Colors"), "DovuvaDUZ", &NewColorPreferences,
                               &TakeColorPreferences, nullptr);
}

// The preferences service discards the object after this service stopped.
void StopGuiColors(void) { Scheme() = nullptr; }

// These adapters give the type table plain functions with untyped pointers and pass the work on to
// mdGetName.
CString DescribeColor(CDataType *, void *pv) { return static_cast<CGuiColor *>(pv)->mdGetName(); }
CString DescribeColorGroup(CDataType *, void *pv) { return static_cast<CGuiColorGroup *>(pv)->mdGetName(); }

ULONG ColorPreferencesChanged(CDataType *pdt, void *pvObject, CDataType *pdtMember, void *pvMember) {
  // The untyped pointer is read as the CObject base first and then cast down, which lets the
  // compiler adjust the address if the base does not sit at the start of the object.
  CObject *pobj = static_cast<CObject *>(pvObject);
  static_cast<CGuiColorPreferences *>(pobj)->mdPostChange(CMetaPointer(pdtMember, pvMember),
                                                          CMetaPointer(pdt, pvObject));
  return 0;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcGuiColors, "GuiColors", "DovuvaDUZ", 0, 10, SST_AUTOMATIC, &StartGuiColors,
            &StopGuiColors)

CString CGuiColor::mdGetName(void) const {
  // The active flag is not saved, so a colour that came from stored preferences shows as unused
  // until guiRegisterColor is called for it in this run.
  if (gc_bActive) return gc_idName.GetText();
  return strPrintF("%1 [Unused]", gc_idName.GetText());
}

CString CGuiColorGroup::mdGetName(void) const {
  return strPrintF("%1 (%2 colors)", gcg_idName.GetText(), gcg_agcColors.Count());
}

// When the constructor calls this the holder is still empty and nothing happens; colours added
// later get their default in guiRegisterColor.
void CGuiColorPreferences::SetDefaults(void) {
  CStaticStackArray<CGuiColorGroup> &agcg = gcp_gchHolder.gch_agcgGroups;
  for (INDEX iGroup = 0; iGroup < agcg.Count(); iGroup++) {
    CStaticStackArray<CGuiColor> &agc = agcg[iGroup].gcg_agcColors;
    for (INDEX iColor = 0; iColor < agc.Count(); iColor++) agc[iColor].gc_colColor = agc[iColor].gc_colDefault;
  }
}

BOOL CGuiColorPreferences::mdPostChange(const CMetaPointer &, const CMetaPointer &) {
  // Neither argument is looked at: one message stands for a change anywhere in the scheme.
  // Receivers must use the identifier exactly as it is spelled here.
  return guiBroadcastMessage(nullptr, IDENT::FromText("Message.ColorShemeChanged"), TRUE);
}

void guiRegisterColor(IDENT idName, IDENT idGroup, COLOR colDefault) {
  // A late registration is only warned about; the colour is still added.
  if (!guiIsRegistrationPhase()) {
    conWarning("Color '%1' is registered outside registration phase.\n", idName.GetText());
  }
  if (CODEGUARD_FAILS(Scheme() != nullptr)) return;
  // This comes before the groups are compared, so repeating a call with an empty group finds the
  // colour in the undefined group and counts as a refresh, not a move.
  if (idGroup == IDENT()) idGroup = IDENT::FromText("ColorGroup.Undefined");
  CGuiColorHolder &gch = Scheme()->gcp_gchHolder;
  COLOR colValue = colDefault;
  const ColorPlace cp = FindColor(gch, idName);
  if (cp.cp_iGroup >= 0) {
    CGuiColorGroup &gcgOld = gch.gch_agcgGroups[cp.cp_iGroup];
    CGuiColor &gc = gcgOld.gcg_agcColors[cp.cp_iColor];
    if (gcgOld.gcg_idName == idGroup) {
      gc.gc_bActive = TRUE;
      gc.gc_colDefault = colDefault;
      return;
    }
    // The value must be copied and the old group's name printed before the removals below, because
    // gc and gcgOld refer into the arrays that change.
    colValue = gc.gc_colColor;
    conPrintOnce(CMT_INFO, "Color group changed for '%1' color from '%2' to '%3'.\n", idName.GetText(),
                 gcgOld.gcg_idName.GetText(), idGroup.GetText());
    gcgOld.gcg_agcColors.RemoveAt(cp.cp_iColor);
    // A group that lost its last colour goes too. That can shift the other groups, so ObtainGroup
    // searches afresh afterwards.
    if (gcgOld.gcg_agcColors.Count() == 0) gch.gch_agcgGroups.RemoveAt(cp.cp_iGroup);
  }
  CGuiColor &gc = ObtainGroup(gch, idGroup).gcg_agcColors.Push();
  gc.gc_bActive = TRUE;
  gc.gc_idName = idName;
  // For a moved colour this is the value it had in its old group, while the default is the new
  // one: current red with a new default of blue stays red until SetDefaults runs.
  gc.gc_colColor = colValue;
  gc.gc_colDefault = colDefault;
}

COLOR guiGetColor(IDENT idName) {
  if (CODEGUARD_FAILS(Scheme() != nullptr)) return COL_UNREGISTERED;
  CGuiColorHolder &gch = Scheme()->gcp_gchHolder;
  const ColorPlace cp = FindColor(gch, idName);
  if (cp.cp_iGroup >= 0) return gch.gch_agcgGroups[cp.cp_iGroup].gcg_agcColors[cp.cp_iColor].gc_colColor;
  conPrintOnce(CMT_WARNING, "Usage of unregistered color '%1' detected.\n", idName.GetText());
  return COL_UNREGISTERED;
}

CGuiColorPreferences *guiGetColorScheme(void) { return Scheme(); }

// The describe operations supply the texts with counts and the unused mark; the change
// notification is what turns an edit of the object into the broadcast.
MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CGuiColor, 1)
    MD_MEMBER(BOOL, gc_bActive, 1, SMF_DONTSAVE)
    MD_MEMBER(IDENT, gc_idName, 2, 0)
    MD_MEMBER(COLOR, gc_colColor, 3, 0, "Color")
    MD_MEMBER(COLOR, gc_colDefault, 4, 0)
    MD_OPERATION(MDF_DESCRIBE, &DescribeColor)
  MD_END_CLASS()
  MD_STRUCT(CGuiColorGroup, 1)
    MD_MEMBER(IDENT, gcg_idName, 1, 0)
    MD_MEMBER(CStaticStackArray<CGuiColor>, gcg_agcColors, 2, 0, "Colors")
    MD_OPERATION(MDF_DESCRIBE, &DescribeColorGroup)
  MD_END_CLASS()
  MD_STRUCT(CGuiColorHolder, 1)
    MD_MEMBER(CStaticStackArray<CGuiColorGroup>, gch_agcgGroups, 1, 0, "Color groups")
  MD_END_CLASS()
  MD_CLASS(CGuiColorPreferences, CBasePreferences, 2)
    MD_MEMBER(CGuiColorHolder, gcp_gchHolder, 1, 0, "Holder")
    MD_OPERATION(MDF_CHANGENOTIFY, &ColorPreferencesChanged)
  MD_END_CLASS()
}
