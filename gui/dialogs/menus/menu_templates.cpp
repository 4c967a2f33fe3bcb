/*
 * Keeps named menu layouts and fills menu nodes from them. Registering a template puts two deep
 * copies into the store, one as the default and one as the current layout, and filling uses the
 * current one. A fill starts in the context-menu filler, which looks up the name and lets the
 * template's parts add their rows in order; a part that inlines another template takes the same
 * path again, and a shared stack of names stops loops. The store object belongs to a preference
 * section, so the section must have handed it over before templates can be registered or found.
 */
#include "gui/dialogs/menus/menu_templates.h"

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/meta/walk/clone.h"
#include "core/modules/service.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/nodes/gui_record.h"
#include "gui/core/gui_registries.h"
#include "gui/dialogs/menus/menu_node.h"
#include "gui/dialogs/preferences/preference_lookup.h"

namespace {
constexpr INDEX TEMPLATE_GROW_STEP = 16;
const char *const STORE_MODULE = "DovuvaDUZ";

IDENT StoreSection(void) { return IDENT::FromText("Gui/MenuLayout"); }

// Links a name to a callback. The user pointer is handed back to the callback as it is and is not
// freed here, so what it points to must live as long as the part can be filled.
struct RegisteredMenuPart {
  IDENT rmp_idName;
  void *rmp_pvUser = nullptr;
  MenuPartFillCallback rmp_pfCallback = nullptr;
};

// Registered parts are code, not settings: they outlive a stop of the GUI.
CStaticStackArray<RegisteredMenuPart> &RegisteredParts(void) {
  static CStaticStackArray<RegisteredMenuPart> armp = [] {
    CStaticStackArray<RegisteredMenuPart> a;
    a.SetGrowStep(TEMPLATE_GROW_STEP);
    return a;
  }();
  return armp;
}

// The object the section's set-up was handed last; it is trusted only
// while the section still holds it.
CMenuTemplatePreferences *&RecordedStore(void) {
  static CMenuTemplatePreferences *pmtp = nullptr;
  return pmtp;
}

// The templates being filled inline, outermost first: an edited layout may
// include itself, directly or through others.
CStaticStackArray<IDENT> &TemplatesFilling(void) {
  static CStaticStackArray<IDENT> aid;
  return aid;
}

// Searches the whole chain and not just the innermost name, so a loop through several templates is
// found too: while A fills B, both names are on the stack.
BOOL IsFilling(IDENT idName) {
  const CStaticStackArray<IDENT> &aid = TemplatesFilling();
  for (INDEX i = 0; i < aid.Count(); i++) {
    if (aid[i] == idName) return TRUE;
  }
  return FALSE;
}

// This warns and nothing more; the caller goes on and adds its part.
void WarnOutsideRegistration(void) {
  if (!guiIsRegistrationPhase()) conWarning("Menu part is being added to menu template outside registration phase.\n");
}

template <class T> T *NewPart(void) { return new (mdGetType<T>()) T; }

CBasePreferences *NewStore(void) { return new (mdGetType<CMenuTemplatePreferences>()) CMenuTemplatePreferences; }

// An object of another type is recorded as null, and guiGetMenuTemplateStore then reports that
// there is no store.
void SetUpStore(CBasePreferences *pbp) {
  RecordedStore() = guiIsObjectOfType(pbp, mdGetType<CMenuTemplatePreferences>())
                        ? static_cast<CMenuTemplatePreferences *>(pbp)
                        : nullptr;
}

void StartMenuTemplates(void) {
  // Cleared before the section is registered, because a clear afterwards could drop the object
  // that SetUpStore had just recorded.
  RecordedStore() = nullptr;
  guiRegisterPreferenceSection(StoreSection(), STORE_MODULE, &NewStore, &SetUpStore, nullptr);
}

// The recorded pointer may go stale after a stop. That is allowed for: guiGetMenuTemplateStore
// compares it with the object the section holds before it gives it out.
void StopMenuTemplates(void) {}

// Takes the slot by reference and nulls it, so that a holder isn't left pointing at a deleted
// template.
void DeleteTemplate(CMenuTemplate *&pmt) {
  guiDeleteRecord(pmt);
  pmt = nullptr;
}

CString DescribeItemPart(CDataType *, void *pv) {
  return static_cast<CMenuItemPart *>(static_cast<CObject *>(pv))->mip_idCommand.GetText();
}
CString DescribeSectionPart(CDataType *, void *pv) {
  return strPrintF("<Section>: %1", static_cast<CMenuSectionPart *>(static_cast<CObject *>(pv))->msp_strCaption);
}
CString DescribeSpawnerPart(CDataType *, void *pv) {
  return strPrintF("<SubMenu>: %1",
                   static_cast<CMenuSpawnerPart *>(static_cast<CObject *>(pv))->msp_idContextMenu.GetText());
}
CString DescribeSeparatorPart(CDataType *, void *) { return "<Separator>"; }
CString DescribeContextPart(CDataType *, void *pv) {
  return strPrintF("<Addon>: %1",
                   static_cast<CContextMenuPart *>(static_cast<CObject *>(pv))->cmp_idContextMenu.GetText());
}
CString DescribeRegisteredPart(CDataType *, void *pv) {
  return strPrintF("<Custom>: %1",
                   static_cast<CRegisteredMenuPart *>(static_cast<CObject *>(pv))->mcp_idName.GetText());
}
CString DescribeHolder(CDataType *, void *pv) {
  const CMenuTemplateHolder *pmth = static_cast<const CMenuTemplateHolder *>(pv);
  // The default is not saved, so a holder loaded from the preferences has none until code
  // registers the name in this run. Such a layout is listed as, for example, "SomeMenu [unused]".
  if (pmth->mth_pmisDefault == nullptr) return strPrintF("%1 [unused]", pmth->mth_idName.GetText());
  return pmth->mth_idName.GetText();
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMenuTemplates, "MenuTemplates", "DovuvaDUZ", 0, 10, SST_AUTOMATIC, &StartMenuTemplates,
            &StopMenuTemplates)

// ---- parts

CBaseMenuPart::~CBaseMenuPart(void) {}

CMenuItemPart::~CMenuItemPart(void) {
  guiDeleteArgumentList(mip_pcalArgList);
  mip_pcalArgList = nullptr;
}

SLONG CMenuItemPart::FillPart(IMenuNode *pmn) {
  return IMenuNode::AddItem(pmn, mip_strCaption.Text(), mip_idCommand, mip_pcalArgList, mip_idIcon) != nullptr;
}

SLONG CMenuSectionPart::FillPart(IMenuNode *pmn) {
  return IMenuNode::AddSection(pmn, msp_strCaption.Text()) != nullptr;
}

SLONG CMenuSpawnerPart::FillPart(IMenuNode *pmn) {
  // The sub-menu is filled from the layout current when it opens.
  const CContextMenuFiller cmf(msp_idContextMenu);
  // The filler lives on the stack just for this call; the spawner works with its own copy.
  return IMenuNode::AddSpawner(pmn, msp_strCaption.Text(), &cmf) != nullptr;
}

SLONG CMenuSeparatorPart::FillPart(IMenuNode *pmn) { return IMenuNode::AddSeparator(pmn) != nullptr; }

SLONG CContextMenuPart::FillPart(IMenuNode *pmn) {
  // If A includes B and B includes A, the stack holds A and B when B's part for A is reached, so
  // that part adds nothing and the rest of B goes on. Without the test the two would fill each
  // other until the call stack ran out.
  if (IsFilling(cmp_idContextMenu)) {
    conPrintOnce(CMT_WARNING, "Menu template '%1' includes itself.\n", cmp_idContextMenu.GetText());
    return 0;
  }
  CContextMenuFiller cmf(cmp_idContextMenu);
  return cmf.Fill(pmn);
}

SLONG CRegisteredMenuPart::FillPart(IMenuNode *pmn) {
  const CStaticStackArray<RegisteredMenuPart> &armp = RegisteredParts();
  for (INDEX i = 0; i < armp.Count(); i++) {
    // The search takes the first match, which is why a later registration of the same name has no
    // effect.
    if (armp[i].rmp_idName == mcp_idName) return armp[i].rmp_pfCallback(armp[i].rmp_pvUser, pmn);
  }
  conPrintOnce(CMT_WARNING, "Can't find registered menu part '%1'.\n", mcp_idName.GetText());
  // The visible row shows in the menu itself that the layout names a part no code has registered;
  // the result is still 0.
  IMenuNode::AddItem(pmn, "<Missing part>", IDENT(), nullptr, IDENT());
  return 0;
}

// ---- templates

CMenuTemplate::CMenuTemplate(void) { mt_cbmpParts.SetGrowStep(TEMPLATE_GROW_STEP); }

CMenuTemplate::~CMenuTemplate(void) {
  for (INDEX i = mt_cbmpParts.Count() - 1; i >= 0; i--) {
    if (mt_cbmpParts[i] != nullptr) memDeleteObject(mt_cbmpParts[i]);
  }
  mt_cbmpParts.Clear();
}

void CMenuTemplate::AddItem(const char *strCaption, IDENT idCommand, const CCmdArgList *pcalArgs, IDENT idIcon) {
  WarnOutsideRegistration();
  CMenuItemPart *pmip = NewPart<CMenuItemPart>();
  pmip->mip_idIcon = idIcon;
  pmip->mip_idCommand = idCommand;
  pmip->mip_strCaption = strCaption != nullptr ? strCaption : "";
  // The template owns a copy of the arguments, which the part's destructor deletes; the caller
  // keeps its own list.
  pmip->mip_pcalArgList = pcalArgs != nullptr ? guiCopyArgumentList(pcalArgs) : nullptr;
  mt_cbmpParts.Push(pmip);
}

void CMenuTemplate::AddSection(const char *strCaption) {
  WarnOutsideRegistration();
  CMenuSectionPart *pmsp = NewPart<CMenuSectionPart>();
  pmsp->msp_strCaption = strCaption != nullptr ? strCaption : "";
  mt_cbmpParts.Push(pmsp);
}

void CMenuTemplate::AddSeparator(void) {
  WarnOutsideRegistration();
  mt_cbmpParts.Push(NewPart<CMenuSeparatorPart>());
}

void CMenuTemplate::AddRegisteredPart(IDENT idName) {
  WarnOutsideRegistration();
  CRegisteredMenuPart *prmp = NewPart<CRegisteredMenuPart>();
  prmp->mcp_idName = idName;
  mt_cbmpParts.Push(prmp);
}

void CMenuTemplate::Fill(IMenuNode *pmn) {
  // The parts' results are not looked at, so a part that fails or is missing doesn't keep the ones
  // after it from being added.
  for (INDEX i = 0; i < mt_cbmpParts.Count(); i++) {
    if (mt_cbmpParts[i] != nullptr) mt_cbmpParts[i]->FillPart(pmn);
  }
}

CMenuTemplateHolder::~CMenuTemplateHolder(void) {
  DeleteTemplate(mth_pmisCurrent);
  DeleteTemplate(mth_pmisDefault);
}

CMenuTemplatePreferences::CMenuTemplatePreferences(void) {
  mtp_cmishHolders.SetGrowStep(TEMPLATE_GROW_STEP);
  // The list of holders is still empty here, so this call changes nothing; it matters when it is
  // made later on a loaded store.
  SetDefaults();
}

CMenuTemplatePreferences::~CMenuTemplatePreferences(void) {
  for (INDEX i = mtp_cmishHolders.Count() - 1; i >= 0; i--) guiDeleteRecord(mtp_cmishHolders[i]);
  mtp_cmishHolders.Clear();
}

void CMenuTemplatePreferences::SetDefaults(void) {
  for (INDEX i = 0; i < mtp_cmishHolders.Count(); i++) {
    CMenuTemplateHolder *pmth = mtp_cmishHolders[i];
    // A layout whose code has not registered in this run has no default to go back to, so it is
    // left as the user saved it.
    if (pmth == nullptr || pmth->mth_pmisDefault == nullptr) continue;
    DeleteTemplate(pmth->mth_pmisCurrent);
    pmth->mth_pmisCurrent = guiCopyMenuTemplate(pmth->mth_pmisDefault);
  }
}

// ---- the context-menu filler

SLONG CContextMenuFiller::CopyFrom(const CMenuFiller &mfOther) {
  // A filler of another type is reported and leaves this one unchanged.
  if (CODEGUARD_FAILS(guiIsObjectOfType(&mfOther, mdGetType<CContextMenuFiller>()))) return 0;
  cmf_idContextMenu = static_cast<const CContextMenuFiller &>(mfOther).cmf_idContextMenu;
  return 1;
}

CMenuFiller *CContextMenuFiller::Clone(void) const {
  // The clone shares just the template's name, so it shows whatever layout is current when it is
  // filled and not the one of the time it was cloned.
  return new (mdGetType<CContextMenuFiller>()) CContextMenuFiller(cmf_idContextMenu);
}

SLONG CContextMenuFiller::Fill(IMenuNode *pmn) {
  CMenuTemplate *pmt = guiGetMenuTemplate(cmf_idContextMenu);
  if (CODEGUARD_FAILS(pmt != nullptr)) return 0;
  CStaticStackArray<IDENT> &aid = TemplatesFilling();
  // The name has to be on the stack before the parts run, since CContextMenuPart looks for it
  // there. Inner fills remove their own names before they return, so the last entry afterwards is
  // this one again.
  aid.Push(cmf_idContextMenu);
  pmt->Fill(pmn);
  aid.RemoveAt(aid.Count() - 1);
  return 1;
}

// ---- the store

CMenuTemplatePreferences *guiGetMenuTemplateStore(void) {
  CMenuTemplatePreferences *pmtp = RecordedStore();
  // Both tests are needed: the section may have replaced or dropped its object since SetUpStore
  // ran, and the recorded pointer must not be used then.
  if (pmtp == nullptr || guiFindSectionPreferences(STORE_MODULE, StoreSection()) != pmtp) return nullptr;
  return pmtp;
}

CMenuTemplate *guiCopyMenuTemplate(const CMenuTemplate *pmt) {
  if (pmt == nullptr) return nullptr;
  CMetaPointer mp;
  // The copy is made by the metadata, which follows the members declared as owned at the end of
  // the file. A new member of a part or template has to be declared there or copies will lack it.
  mdCloneObject(mp, CMetaPointer(mdGetType<CMenuTemplate>(), const_cast<CMenuTemplate *>(pmt)));
  return static_cast<CMenuTemplate *>(mp.mp_pvObject);
}

void guiRegisterMenuTemplate(const CMenuTemplate *pmt, INDEX iVersion, IDENT idName) {
  CMenuTemplatePreferences *pmtp = guiGetMenuTemplateStore();
  if (CODEGUARD_FAILS(pmtp != nullptr && idName != IDENT() && pmt != nullptr)) return;
  // Versions are 1 and up, or -1; 0 and other negative numbers are reported and nothing is
  // registered.
  if (CODEGUARD_FAILS(iVersion >= 1 || iVersion == -1)) return;
  if (!guiIsRegistrationPhase()) {
    conWarning("Menu template '%1' is being registered outside registration phase.\n", idName.GetText());
  }
  if (iVersion == -1) {
    conWarning(
        "Menu template '%1' is registered with version -1. User changes to this template will be discarded on each "
        "restart.\n",
        idName.GetText());
  }
  CMenuTemplateHolder *pmth = guiFindMenuTemplateHolder(idName);
  if (pmth != nullptr) {
    // The default is replaced at each registration whatever the version, so that SetDefaults goes
    // back to what the running code supplies.
    DeleteTemplate(pmth->mth_pmisDefault);
    pmth->mth_pmisDefault = guiCopyMenuTemplate(pmt);
    // With a saved version of 2, registering 3 replaces the user's layout, while registering 2 or
    // 1 keeps it along with its stored version. A stored -1 gives way to any valid version.
    if (iVersion > pmth->mth_iVersion || iVersion == -1) {
      DeleteTemplate(pmth->mth_pmisCurrent);
      pmth->mth_pmisCurrent = guiCopyMenuTemplate(pmt);
      pmth->mth_iVersion = iVersion;
    }
    return;
  }
  pmth = guiNewRecord<CMenuTemplateHolder>();
  pmth->mth_idName = idName;
  pmth->mth_iVersion = iVersion;
  // Two separate copies, so that editing the current layout doesn't change the default.
  pmth->mth_pmisCurrent = guiCopyMenuTemplate(pmt);
  pmth->mth_pmisDefault = guiCopyMenuTemplate(pmt);
  pmtp->mtp_cmishHolders.Push(pmth);
}

void guiRegisterMenuPart(IDENT idName, void *pvUser, MenuPartFillCallback pfCallback) {
  if (CODEGUARD_FAILS(idName != IDENT() && pfCallback != nullptr)) return;
  RegisteredMenuPart &rmp = RegisteredParts().Push();
  rmp.rmp_idName = idName;
  rmp.rmp_pvUser = pvUser;
  rmp.rmp_pfCallback = pfCallback;
}

CMenuTemplateHolder *guiFindMenuTemplateHolder(IDENT idName) {
  CMenuTemplatePreferences *pmtp = guiGetMenuTemplateStore();
  if (CODEGUARD_FAILS(pmtp != nullptr)) return nullptr;
  for (INDEX i = 0; i < pmtp->mtp_cmishHolders.Count(); i++) {
    CMenuTemplateHolder *pmth = pmtp->mtp_cmishHolders[i];
    // Holders are matched by name alone, so one with a saved layout but no default is found as
    // well.
    if (pmth != nullptr && pmth->mth_idName == idName) return pmth;
  }
  return nullptr;
}

CMenuTemplate *guiGetMenuTemplate(IDENT idName) {
  CMenuTemplateHolder *pmth = guiFindMenuTemplateHolder(idName);
  return pmth != nullptr ? pmth->mth_pmisCurrent : nullptr;
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  // SMF_OWNED makes the metadata copy and delete what a pointer or container holds;
  // guiCopyMenuTemplate depends on it for a deep copy.
  MD_CLASS(CBaseMenuPart, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CMenuItemPart, CBaseMenuPart, 1)
    MD_MEMBER(IDENT, mip_idIcon, 1, 0)
    MD_MEMBER(IDENT, mip_idCommand, 2, 0)
    MD_MEMBER(CString, mip_strCaption, 3, 0, "Caption")
    MD_MEMBER(CCmdArgList *, mip_pcalArgList, 4, SMF_OWNED)
    MD_OPERATION(MDF_DESCRIBE, &DescribeItemPart)
  MD_END_CLASS()
  MD_CLASS(CMenuSectionPart, CBaseMenuPart, 1)
    MD_MEMBER(CString, msp_strCaption, 1, 0, "Caption")
    MD_OPERATION(MDF_DESCRIBE, &DescribeSectionPart)
  MD_END_CLASS()
  MD_CLASS(CMenuSpawnerPart, CBaseMenuPart, 1)
    MD_MEMBER(IDENT, msp_idContextMenu, 1, 0)
    MD_MEMBER(CString, msp_strCaption, 2, 0, "Caption")
    MD_OPERATION(MDF_DESCRIBE, &DescribeSpawnerPart)
  MD_END_CLASS()
  MD_CLASS(CMenuSeparatorPart, CBaseMenuPart, 1)
    MD_OPERATION(MDF_DESCRIBE, &DescribeSeparatorPart)
  MD_END_CLASS()
  MD_CLASS(CContextMenuPart, CBaseMenuPart, 1)
    MD_MEMBER(IDENT, cmp_idContextMenu, 1, 0)
    MD_OPERATION(MDF_DESCRIBE, &DescribeContextPart)
  MD_END_CLASS()
  MD_CLASS(CRegisteredMenuPart, CBaseMenuPart, 1)
    MD_MEMBER(IDENT, mcp_idName, 1, 0)
    MD_OPERATION(MDF_DESCRIBE, &DescribeRegisteredPart)
  MD_END_CLASS()
  MD_STRUCT(CMenuTemplate, 1)
    MD_MEMBER(CDynamicContainer<CBaseMenuPart>, mt_cbmpParts, 1, SMF_OWNED | SMF_RESIZE | SMF_REARRANGE,
              "Parts")
  MD_END_CLASS()
  MD_STRUCT(CMenuTemplateHolder, 1)
    MD_MEMBER(IDENT, mth_idName, 1, 0)
    MD_MEMBER(INDEX, mth_iVersion, 2, 0)
    MD_MEMBER(CMenuTemplate *, mth_pmisCurrent, 3, SMF_OWNED, "Layout")
    MD_MEMBER(CMenuTemplate *, mth_pmisDefault, 4, SMF_OWNED | SMF_DONTSAVE)
    MD_OPERATION(MDF_DESCRIBE, &DescribeHolder)
  MD_END_CLASS()
  MD_CLASS(CMenuTemplatePreferences, CBasePreferences, 1)
    MD_MEMBER(CDynamicContainer<CMenuTemplateHolder>, mtp_cmishHolders, 1, SMF_OWNED, "Menu layout")
  MD_END_CLASS()
  MD_CLASS(CContextMenuFiller, CMenuFiller, 1)
    MD_MEMBER(IDENT, cmf_idContextMenu, 1, 0)
  MD_END_CLASS()
}  // clang-format on
