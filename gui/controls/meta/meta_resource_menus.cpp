// The meta resource control's menus, info tip and preference section.

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_derivation.h"
#include "core/meta/variants/variant_list.h"
#include "core/resources/resource.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/meta_pointer_control.h"
#include "gui/controls/meta/meta_resource_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/info_tips.h"
#include "gui/core/meta_functions.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/settings/recent_files.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_node.h"
#include "gui/dialogs/resources/resource_path.h"

namespace {
// Every ident the control's menus and tip need, kept in one place because the same value has to
// match in several calls. A menu ident, for example, names the menu when it is added, again when
// its filler and mouse events are set, and once more when it is spawned.
struct MenuIdents {
  IDENT mi_idStandard = IDENT::FromText("Menu.Standard");
  IDENT mi_idCustom = IDENT::FromText("Menu.Custom");
  IDENT mi_idRecent = IDENT::FromText("Menu.Recent");
  IDENT mi_idTip = IDENT::FromText("InfoTip.Custom_MRC");
  IDENT mi_idCustomCommand = IDENT::FromText("Command.CustomMetaFunction");
};
// The static is built on the first call, so the idents are not created during program start-up in
// an order that C++ leaves open between source files.
const MenuIdents &Idents(void) {
  static const MenuIdents mi;
  return mi;
}

typedef void (CMetaResourceControl::*MenuFill)(IMenuNode *pmn);

// Turns a member function into the plain callback a menu filler takes. The member is a template
// argument, so each menu gets its own function and the void pointer only has to carry the control.
// That pointer must have been a CMetaResourceControl pointer when it was stored, because the cast
// back is unchecked.
template <MenuFill pf> SLONG Fill(void *pvControl, IMenuNode *pmn) {
  (static_cast<CMetaResourceControl *>(pvControl)->*pf)(pmn);
  return 0;
}

template <MenuFill pf> CCustomMenuFiller Filler(CMetaResourceControl *pmrc) {
  return CCustomMenuFiller(pmrc, &Fill<pf>);
}

// A refused entry is still added, but with an empty command ident, so it keeps its place in the
// menu and does nothing. strMessage is not read in that case, which is why a caller may pass an
// empty text.
void AddMessage(IMenuNode *pmn, CMetaResourceControl *pmrc, const char *strCaption, BOOL bAllowed,
                const char *strMessage) {
  if (bAllowed) {
    IMenuNode::AddMessageItem(pmn, strCaption, IDENT::FromText(strMessage), nullptr, pmrc, IDENT());
  } else {
    IMenuNode::AddItem(pmn, strCaption, IDENT(), nullptr, IDENT());
  }
}

void AddSpawner(IMenuNode *pmn, const char *strCaption, BOOL bAllowed, const CCustomMenuFiller &cmf) {
  if (bAllowed) {
    IMenuNode::AddSpawner(pmn, strCaption, &cmf);
  } else {
    IMenuNode::AddItem(pmn, strCaption, IDENT(), nullptr, IDENT());
  }
}

// Tests one bit of the creation marker. FillStandardMenu uses it to withhold both save entries.
BOOL IsReplacement(const CResource *pres) { return (pres->rs_ulCreationMarker & RCM_CREATEDBYNAME) != 0; }

// Receives the handle that OnCreateInfoTip stored in the first argument and turns it back into an
// object. The type is checked before the downcast because a handle says nothing about the class
// behind it.
void FillTip(const InfoTipArguments &ita, CInfoTipData *pitd) {
  CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(ita.ita_ulArg0));
  if (CODEGUARD_FAILS(guiIsObjectOfType(pobj, mdGetType<CMetaResourceControl>()))) return;
  CMetaResourceControl *pmrc = static_cast<CMetaResourceControl *>(pobj);
  if (CODEGUARD_FAILS(pmrc->GetDeclaredTargetClass() != nullptr)) return;
  CStaticStackArray<CResource *> apres;
  pmrc->GetReferencedResources(apres);
  // Each resource is shown under its own run-time type, which can be more derived than the class
  // the control declares.
  for (INDEX i = 0; i < apres.Count(); i++) guiAddInfoTipObject(pitd, apres[i]->mdGetDataType(), apres[i]);
}
}  // namespace

// Creates one augment that holds three menus and ties each to a mouse button: standard to the
// left, custom to the right, recent to the middle. The custom and recent entries are added before
// the loop, since its calls address menus by ident.
void guiAddMetaResourceMenus(CMetaResourceControl *pmrc) {
  const MenuIdents &mi = Idents();
  IMenuAugment *pma = guiAddMenuAugment(pmrc, mi.mi_idStandard);
  IMenuAugment::AddMenuEntry(pma, mi.mi_idCustom);
  IMenuAugment::AddMenuEntry(pma, mi.mi_idRecent);
  // Both the single and the double press are listed, so a quick second press, which arrives as a
  // different event, also opens the menu.
  const struct {
    IDENT idMenu;
    MouseEventType metSingle, metDouble;
    CCustomMenuFiller cmf;
  } arow[] = {
      {mi.mi_idStandard, MET_LMOUSE_DOWN, MET_LMOUSE_DOWN2X, Filler<&CMetaResourceControl::FillStandardMenu>(pmrc)},
      {mi.mi_idCustom, MET_RMOUSE_DOWN, MET_RMOUSE_DOWN2X, Filler<&CMetaResourceControl::FillCustomMenu>(pmrc)},
      {mi.mi_idRecent, MET_MMOUSE_DOWN, MET_MMOUSE_DOWN2X, Filler<&CMetaResourceControl::FillRecentMenu>(pmrc)},
  };
  for (const auto &row : arow) {
    IMenuAugment::SetAutoSpawn(pma, row.idMenu);
    IMenuAugment::AddAutoSpawnEvent(pma, 0, row.metSingle, row.idMenu);
    IMenuAugment::AddAutoSpawnEvent(pma, 0, row.metDouble, row.idMenu);
    IMenuAugment::DisableSpawnAtCursor(pma, row.idMenu);
    IMenuAugment::SetMenuFiller(pma, &row.cmf, row.idMenu);
  }
  IMenuAugment::SetSpawnOnExecute(pma, mi.mi_idStandard);
}

// Looks up the augment that guiAddMetaResourceMenus attached, so that function must have run for
// this control first.
void guiSpawnMetaResourceStandardMenu(CMetaResourceControl *pmrc) {
  IMenuAugment::SpawnMenu(guiGetMenuAugment(pmrc), Idents().mi_idStandard, nullptr);
}

// Builds the entries from three counts over the referenced resources: n in all, s shared and c
// created by name. With nothing referenced, n is 0 and the entries that act on a resource are
// refused unless code names are forced.
void CMetaResourceControl::FillStandardMenu(IMenuNode *pmn) {
  CStaticStackArray<CResource *> apres;
  GetReferencedResources(apres);
  const INDEX n = apres.Count();
  INDEX s = 0, c = 0;
  for (INDEX i = 0; i < n; i++) {
    s += guiIsSharedResource(apres[i]) ? 1 : 0;
    c += IsReplacement(apres[i]) ? 1 : 0;
  }
  const ULONG f = GetResourceFlags();
  // Forcing code names opens every entry except Save, Save As and Additional, which keep their own
  // conditions.
  const BOOL bForce = guiForceMDCodeNames();
  const BOOL bBrowse = (f & RCF_ALLOW_BROWSE) || bForce;
  // Sharing needs at least one resource that is not shared yet and the control's permission.
  // Unsharing needs only one that is shared.
  const BOOL bShare = (n > 0 && s < n && (f & RCF_ALLOW_SHARING)) || bForce;
  const BOOL bUnshare = (n > 0 && s > 0) || bForce;
  const BOOL bSave = n == 1 && !(f & RCF_DISABLE_SAVE) && c == 0;
  CDataType *pdtDeclared = GetDeclaredTargetClass();
  // The declared class is tested first, so the common class is asked for only when there is one.
  const BOOL bAdditional =
      n > 0 && pdtDeclared != nullptr && guiCountRegisteredMetaFunctions(GetCommonTargetClass()) > 0;

  AddSpawner(pmn, "&New", (f & RCF_ALLOW_NEW) || bForce, Filler<&CMetaResourceControl::FillNewMenu>(this));
  AddMessage(pmn, this, "&Browse...", bBrowse, "Message.MRC_Browse");
  AddMessage(pmn, this, "&Locate...", (n == 1 && s == n && (f & RCF_ALLOW_BROWSE)) || bForce, "Message.MRC_Locate");
  if (bShare) {
    // The counts appear only for a mixed selection. With 5 resources of which 2 are shared, the
    // entries read "Share (3/5)" and "Unshare (2/5)"; with none shared it is a plain "Share".
    const CString str = s > 0 ? strPrintF("&Share (%1/%2)", n - s, n) : CString("&Share");
    AddMessage(pmn, this, str.Text(), TRUE, "Message.MRC_Share");
  }
  if (bUnshare) {
    const CString str = s < n ? strPrintF("&Unshare (%1/%2)", s, n) : CString("&Unshare");
    AddMessage(pmn, this, str.Text(), TRUE, "Message.MRC_Unshare");
  }
  // Keeps a disabled Share in the menu when neither entry applies, for example when nothing is
  // referenced.
  if (!bShare && !bUnshare) AddMessage(pmn, this, "&Share", FALSE, "");
  AddMessage(pmn, this, "N&one", (n > 0 && (f & RCF_ALLOW_NONE)) || bForce, "Message.MRC_Clear");
  AddMessage(pmn, this, "&Save", bSave, "Message.MRC_Save");
  AddMessage(pmn, this, "Save &As...", bSave, "Message.MRC_SaveAs");
  AddSpawner(pmn, "A&dditional", bAdditional, Filler<&CMetaResourceControl::FillCustomMenu>(this));
  AddSpawner(pmn, "&Recent files", bBrowse, Filler<&CMetaResourceControl::FillRecentMenu>(this));
}

void CMetaResourceControl::FillNewMenu(IMenuNode *pmn) {
  CDataType *pdtDeclared = GetDeclaredTargetClass();
  if (CODEGUARD_FAILS(pdtDeclared != nullptr)) return;
  guiAddCreatableClassItems(pmn, pdtDeclared, IDENT::FromText("Message.MRC_Create"), this);
}

// Adds one entry per function registered for the declared class. All entries carry the same
// command ident, so only the arguments tell them apart: the function, the list of resources and
// the control's data path, in that order.
void CMetaResourceControl::FillCustomMenu(IMenuNode *pmn) {
  CDataType *pdtDeclared = GetDeclaredTargetClass();
  if (CODEGUARD_FAILS(pdtDeclared != nullptr)) return;
  CStaticStackArray<CResource *> apres;
  GetReferencedResources(apres);
  CStaticStackArray<CRegisteredMetaFunction *> aprmf;
  guiGetRegisteredMetaFunctions(aprmf, pdtDeclared);
  for (INDEX i = 0; i < aprmf.Count(); i++) {
    CCmdArgHolder cah;
    cah.AddArgument(CVariant::FromMetaPointer(CMetaPointer(mdGetType<CRegisteredMetaFunction>(), aprmf[i])));
    // A fresh list is built for each entry, so no two commands fill the same one.
    CVariant vntList = CVariant::FromVariantList();
    for (INDEX j = 0; j < apres.Count(); j++) vntList.GetVariantList()->Add(CVariant::FromResource(apres[j]));
    cah.AddArgument(vntList);
    cah.AddArgument(CVariant::FromMetaPointer(CMetaPointer(mdGetType<CDataPath>(), bc_pdpDataPath)));
    IMenuNode::AddItem(pmn, aprmf[i]->rmf_strCaption.Text(), Idents().mi_idCustomCommand, cah.cah_pcalList, IDENT());
  }
}

// Lists recent files only when browsing is allowed or code names are forced. The Standard submenu
// is added in either case, but a missing target class ends the method before it.
void CMetaResourceControl::FillRecentMenu(IMenuNode *pmn) {
  if ((GetResourceFlags() & RCF_ALLOW_BROWSE) || guiForceMDCodeNames()) {
    CDataType *pdtCommon = GetDeclaredTargetClass() != nullptr ? GetCommonTargetClass() : nullptr;
    if (CODEGUARD_FAILS(pdtCommon != nullptr)) return;
    CStaticStackArray<CRecentFileMenuEntry> arfme;
    guiFillRecentFilesMenu(pdtCommon, arfme);
    for (INDEX i = 0; i < arfme.Count(); i++) {
      // File name and resource name are joined into one path text, because the message carries a
      // single string.
      const CResourcePath rp(arfme[i].rfme_strFileName.Text(), arfme[i].rfme_strName.Text());
      const CCmdArgHolder cah = CCmdArgHolder::FromString(rp.GetText().Text());
      IMenuNode::AddMessageItem(pmn, arfme[i].rfme_strCaption.Text(), IDENT::FromText("Message.MRC_AssignRecent"),
                                cah.cah_pcalList, this, IDENT());
    }
    // Without entries there is no separator, so the menu does not start with one.
    if (arfme.Count() > 0) IMenuNode::AddSeparator(pmn);
  }
  // The standard menu offers Recent and this one offers Standard. Each passes a filler instead of
  // calling the other's fill method, so the two do not recurse here.
  const CCustomMenuFiller cmf = Filler<&CMetaResourceControl::FillStandardMenu>(this);
  IMenuNode::AddSpawner(pmn, "&Standard", &cmf);
}

// Passes a handle instead of the raw pointer, and FillTip reverses it. The result tells whether a
// tip was actually shown.
BOOL CMetaResourceControl::OnCreateInfoTip(void) {
  InfoTipArguments ita;
  ita.ita_ulArg0 = hdlPointerToHandle(this);
  return guiShowRegisteredInfoTip(this, Idents().mi_idTip, ita, nullptr) != nullptr;
}

// Connects the tip ident to FillTip. OnCreateInfoTip asks for the tip by that ident, so this has
// to run before a control can show one.
void guiSetupMetaResourceControl(IDENT) {
  CPreferencePointer<CMetaResourceControlPreferences>::Register(IDENT::FromText("Gui/Controls/Meta resource control"),
                                                                "DovuvaDUZ");
  guiRegisterInfoTip(Idents().mi_idTip, &FillTip);
}
