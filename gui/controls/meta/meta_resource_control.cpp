/*
 * Edits smart pointer references to resources, with one control standing for the same reference in
 * several objects at once. The operations resolve the data path afresh, insist that all values
 * share one smart pointer type, and then go object by object; the index also picks that object's
 * resource file. Commands arrive as messages, drops through OnMouse and OnDropData, and file
 * choices through a replaceable browse runner. Browsing, recent files, drops and "Save As" meet in
 * AssignByPath, which obtains the resource before it touches a reference. A reference is changed
 * between guiDataPathNotify and guiDataPathWrite, and ReadValue builds the caption from the
 * current targets.
 */
#include "gui/controls/meta/meta_resource_control.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/types/type_derivation.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/walk/clone.h"
#include "core/paths/paths.h"
#include "core/paths/pattern_list.h"
#include "core/resources/browse_info.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/threads/mutex.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/decorators/icon_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/meta/common_value_type.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/dialogs/common/message_box.h"
#include "gui/controls/meta/meta_pointer_control.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/input/drag_drop.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/input_event_types.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/settings/recent_files.h"
#include "gui/core/settings/resource_saving.h"
#include "gui/dialogs/debugger/debug_command_handler.h"
#include "gui/augments/commands/meta_container.h"
#include "gui/dialogs/resources/resource_file_browser.h"
#include "gui/dialogs/resources/resource_path.h"

namespace {
struct ResourceIdents {
  IDENT ri_idType = IDENT::FromText("Control.MetaResource");
  IDENT ri_idNaked = IDENT::FromText("Control.MetaResource_Naked");
  IDENT ri_idCreate = IDENT::FromText("Message.MRC_Create");
  IDENT ri_idClear = IDENT::FromText("Message.MRC_Clear");
  IDENT ri_idShare = IDENT::FromText("Message.MRC_Share");
  IDENT ri_idUnshare = IDENT::FromText("Message.MRC_Unshare");
  IDENT ri_idAssignRecent = IDENT::FromText("Message.MRC_AssignRecent");
  IDENT ri_idBrowse = IDENT::FromText("Message.MRC_Browse");
  IDENT ri_idLocate = IDENT::FromText("Message.MRC_Locate");
  IDENT ri_idSave = IDENT::FromText("Message.MRC_Save");
  IDENT ri_idSaveAs = IDENT::FromText("Message.MRC_SaveAs");
  IDENT ri_idModification = IDENT::FromText("Message.ModificationRequested");
};
// The static is built at the first call, not at program start, so the identifiers do not depend on
// the order in which globals of other source files are initialized.
const ResourceIdents &Idents(void) {
  static const ResourceIdents ri;
  return ri;
}

constexpr FLOAT BROWSER_WIDTH = 470.0f;
constexpr FLOAT BROWSER_HEIGHT = 400.0f;

// The chosen pairs reach the control in their text form, "file|name".
BOOL DefaultRunner(const ResourceBrowseRequest &rbr, CStaticStackArray<CString> &astrChosen) {
  // Filled apart from astrChosen, so a cancelled browser leaves the caller's array as it was.
  CStaticStackArray<CResourcePath> arpChosen;
  if (!guiBrowseForResourceFile(rbr.rbr_strTitle.Text(), IDENT(), rbr.rbr_iMode, rbr.rbr_strInitialFile,
                                rbr.rbr_rfFilters, arpChosen, rbr.rbr_bLocate, TRUE, FALSE, BROWSER_WIDTH,
                                BROWSER_HEIGHT)) {
    return FALSE;
  }
  // GetText gives the form that OnBrowseAnswer parses back with CResourcePath, so the name within
  // the file survives the trip through a plain string.
  for (INDEX i = 0; i < arpChosen.Count(); i++) astrChosen.Push() = arpChosen[i].GetText();
  return TRUE;
}

// Returns a reference, so guiSetResourceBrowseRunner can assign through it. It starts at the
// default and is never set to null, which lets Browse and Save call it unchecked.
ResourceBrowseRunner &Runner(void) {
  static ResourceBrowseRunner pf = &DefaultRunner;
  return pf;
}

// Takes null too, so callers can pass the result of guiGetCommonValueType straight in.
BOOL IsSmartPointer(const CDataType *pdt) { return pdt != nullptr && pdt->dt_slKind == DTT_SMARTPOINTER; }

// The resource a smart pointer value points to; null for none or for an
// object that is not a resource.
CResource *TargetResource(const CMetaPointer &mpValue) {
  if (!mpValue.IsValid()) return nullptr;
  const CMetaPointer mpTarget = mdGetPointerTarget(mpValue.mp_pdtType, mpValue.mp_pvObject);
  if (mpTarget.mp_pvObject == nullptr) return nullptr;
  // The reference may be declared for a base class, so the object is asked for its actual type;
  // when that yields nothing valid, the declared target type is used.
  const CMetaPointer mp = mdGetObjectDynamicPointer(mpTarget.mp_pdtType, mpTarget.mp_pvObject);
  const CMetaPointer mpDynamic = mp.IsValid() ? mp : mpTarget;
  // Must come before the cast: a cast from void * checks nothing, and an object of another class
  // would be used as a CResource.
  if (!CDataType::IsDerivedFrom(mpDynamic.mp_pdtType, mdGetType<CResource>())) return nullptr;
  return static_cast<CResource *>(mpDynamic.mp_pvObject);
}

BOOL IsDefaultOfFile(CResource *pres) { return guiIsSharedResource(pres) && pres->IsCurrentInFile(); }

// The text that edited object shows for its target.
CString TargetText(const CMetaPointer &mpValue, CResourceFile *prfObject) {
  // Needs a valid mpValue, unlike TargetResource, which tests for it; ReadValue skips the invalid
  // ones before it calls.
  const CMetaPointer mpTarget = mdGetPointerTarget(mpValue.mp_pdtType, mpValue.mp_pvObject);
  if (mpTarget.mp_pvObject == nullptr) return "(none)";
  CResource *pres = TargetResource(mpValue);
  // There is a target, but it is not a resource, so it has no file or ID to describe. This also
  // keeps null away from the calls below.
  if (pres == nullptr) return "(unnamed)";
  CResourceFile *prf = pres->GetFile();
  // Only a target in another file than the edited object's is shown by name: the resource name
  // first, then the file name with its extension, then "(external)". A target without a file, or
  // in the same file, falls through to the bracketed words at the end.
  if (prf != nullptr && prf != prfObject) {
    CString str = pres->GetName();
    if (str.IsEmpty()) str = strGetFileNameExt(pres->GetFileName().Text());
    if (str.IsEmpty()) str = "(external)";
    if (guiIsGuiDebugActive()) {
      // The default test comes first because it includes the shared one; the other way round,
      // "[S+D]" would never appear.
      if (IsDefaultOfFile(pres)) {
        str += " [S+D]";
      } else if (guiIsSharedResource(pres)) {
        str += " [S]";
      }
    }
    return str;
  }
  // Same order as above: a shared default resource would otherwise show as "(shared)".
  if (IsDefaultOfFile(pres)) return "(shared+default)";
  if (guiIsSharedResource(pres)) return "(shared)";
  return "(local)";
}

// Copies the source's contents into the target in place: the target keeps
// its file, ID and name, and everything that refers to it stays valid.
void CopyResourceContents(CResource *presTarget, CResource *presSource) {
  // Both sides must be of the same class; OnSaveAsAnswer compares the data types before it calls.
  CMetaPointer mpTarget(presTarget->mdGetDataType(), presTarget);
  mdCloneObject(mpTarget, CMetaPointer(presSource->mdGetDataType(), presSource));
}
}  // namespace

// The same pattern is the member's initial value and the fallback in guiIsForbiddenResourceFile,
// so a new default has to be changed in all three places.
void CMetaResourceControlPreferences::SetDefaults(void) { mrp_strForbiddenExtensions = "*.tga"; }

// An ID of -1 counts as no ID. A resource that sits in the edited object's own file with ID -1 is
// therefore not shared, and the caption calls it "(local)".
BOOL guiIsSharedResource(const CResource *pres) { return pres->rs_iID != -1 && pres->IsInFile(); }

CMetaResourceControlPreferences *guiGetMetaResourcePreferences(void) {
  return CPreferencePointer<CMetaResourceControlPreferences>::Get();
}

BOOL guiIsForbiddenResourceFile(const char *strFileName) {
  CMetaResourceControlPreferences *pmrcp = guiGetMetaResourcePreferences();
  // Without preferences the default pattern still applies, so the check also works while the GUI
  // has none.
  const char *strPatterns = pmrcp != nullptr ? pmrcp->mrp_strForbiddenExtensions.Text() : "*.tga";
  // An emptied setting forbids no file at all.
  if (strPatterns[0] == 0) return FALSE;
  return strMatchesPatternList(strFileName, strPatterns, ';');
}

void guiSetResourceBrowseRunner(ResourceBrowseRunner pfRunner) {
  Runner() = pfRunner != nullptr ? pfRunner : &DefaultRunner;
}

CMetaResourceControl::CMetaResourceControl(void) { bc_ulControlFlags |= BCF_SYNC_ALLWAYS; }

void CMetaResourceControl::GetStyleIdent(IDENT &idOut) { idOut = Idents().ri_idType; }

void CMetaResourceControl::BuildStyle(IDENT idControlType) {
  // The two styles differ in the border alone; whatever is added below applies to the naked one as
  // well.
  if (idControlType != Idents().ri_idNaked) {
    guiCreateBorderDecorator(this, IDENT::FromText("Border.Thin_3D"), FALSE, IDENT());
  }
  IActivationAugment::AddGroup(guiAddActivationAugment(this), IDENT::FromText("ActivationGroup.FocusedControl"), TRUE);
  guiAddTabStopAugment(this);
  guiAddDropDownLook(this, "MetaResource", FALSE);
  guiAddMetaResourceMenus(this);
  guiAddSelectionAugment(this);
}

BOOL CMetaResourceControl::PaintContent(CDrawPort *pdp) {
  guiPaintDropDownLook(this, pdp);
  return TRUE;
}

void CMetaResourceControl::OnDataChanged(void) { ReadValue(); }

BOOL CMetaResourceControl::ReadValue(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  // Stops before any value is read as a smart pointer. No resolved value at all gives "(no data)";
  // values of another type, or without a usable common one, give "(error)".
  if (!IsSmartPointer(guiGetCommonValueType(amp))) {
    SetCaption(amp.Count() == 0 ? "(no data)" : "(error)");
    return FALSE;
  }
  CCommonCaption cc;
  for (INDEX i = 0; i < amp.Count(); i++) {
    // The index i means the same object in amp and in GetResourceFile, so invalid entries are
    // skipped in place and never removed from the array.
    if (amp[i].IsValid()) cc.Add(TargetText(amp[i], bc_pdpDataPath->GetResourceFile(i)));
  }
  SetCaption(cc.Get().Text());
  return FALSE;
}

ULONG CMetaResourceControl::GetResourceFlags(void) {
  const ULONG f = guiGetCommonFlags(bc_pdpDataPath->GetAllFlags());
  // Example: if SMF_DELETE is the only common flag, the result is RCF_ALLOW_NONE |
  // RCF_ALLOW_SHARING, 2 + 4 = 6.
  ULONG ulFlags = 0;
  if (f & SMF_NEW) ulFlags |= RCF_ALLOW_NEW;
  // Deleting is not offered as such for a resource: either member flag only allows the reference
  // to be emptied.
  if (f & (SMF_NONE | SMF_DELETE)) ulFlags |= RCF_ALLOW_NONE;
  if (f & SMF_BROWSE) ulFlags |= RCF_ALLOW_BROWSE;
  if (f & SMF_DONTSAVE) ulFlags |= RCF_DISABLE_SAVE;
  // Works the other way round from the rest: sharing is allowed unless SMF_AUTOSHARE is set, so an
  // object with no flags at all still gets RCF_ALLOW_SHARING.
  if (!(f & SMF_AUTOSHARE)) ulFlags |= RCF_ALLOW_SHARING;
  return ulFlags;
}

// Appends to apres without clearing it, so callers pass an empty array. It adds nothing when the
// values are not smart pointers of one type.
void CMetaResourceControl::GetReferencedResources(CStaticStackArray<CResource *> &apres) {
  const CStaticStackArray<CMetaPointer> &amp = bc_pdpDataPath->ResolveAll();
  if (!IsSmartPointer(guiGetCommonValueType(amp))) return;
  for (INDEX i = 0; i < amp.Count(); i++) {
    CResource *pres = TargetResource(amp[i]);
    if (pres == nullptr) continue;
    // Objects referring to A, B and A again give A, B. A count of 1 thus means that all references
    // with a resource lead to the same one, which MakeBrowseRequest relies on.
    BOOL bListed = FALSE;
    for (INDEX j = 0; j < apres.Count() && !bListed; j++) bListed = apres[j] == pres;
    if (!bListed) apres.Push() = pres;
  }
}

CDataType *CMetaResourceControl::GetDeclaredTargetClass(void) {
  CDataType *pdt = guiGetCommonValueType(bc_pdpDataPath->ResolveAll());
  return IsSmartPointer(pdt) ? CDataType::GetInnerType(pdt) : nullptr;
}

CDataType *CMetaResourceControl::GetCommonTargetClass(void) {
  CDataType *pdtDeclared = GetDeclaredTargetClass();
  if (CODEGUARD_FAILS(pdtDeclared != nullptr)) return nullptr;
  CStaticStackArray<CResource *> apres;
  GetReferencedResources(apres);
  // Starts at the declared class and climbs to its bases until every referenced resource derives
  // from the class reached. It never goes below the declared class: if all targets are of one
  // derived class, or there are none, the declared class itself is returned.
  for (CDataType *pdt = pdtDeclared; pdt != nullptr; pdt = mdGetBaseClass(pdt)) {
    BOOL bAll = TRUE;
    for (INDEX i = 0; i < apres.Count() && bAll; i++) bAll = CDataType::IsDerivedFrom(apres[i]->mdGetDataType(), pdt);
    if (bAll) return pdt;
  }
  // Reached when not even the topmost base covers all the resources.
  return pdtDeclared;
}

BOOL CMetaResourceControl::HandleMessage(IDENT idMessage) {
  const ResourceIdents &ri = Idents();
  // These two messages carry an argument, a class name or a "file|name" path, and so are handled
  // apart from the table below.
  if (idMessage == ri.ri_idCreate || idMessage == ri.ri_idAssignRecent) {
    const CString strArgument = guiGetArgumentString(0);
    // A bad argument ends the handling here; the message is not passed on to the base class.
    if (CODEGUARD_FAILS(guiArgumentsOk() && !strArgument.IsEmpty())) return FALSE;
    if (idMessage == ri.ri_idCreate) {
      Create(strArgument);
    } else {
      const CResourcePath rp(strArgument.Text());
      AssignByPath(rp.rp_strFileName, rp.rp_strName, -1);
    }
    return TRUE;
  }
  // Lambdas without a capture convert to plain function pointers, so each receives the control as
  // p instead of using this. A new command without an argument needs only a row here.
  const struct {
    IDENT id;
    void (*pf)(CMetaResourceControl *);
  } arow[] = {
      {ri.ri_idClear, [](CMetaResourceControl *p) { p->Clear(); }},
      {ri.ri_idShare, [](CMetaResourceControl *p) { p->Share(); }},
      {ri.ri_idUnshare, [](CMetaResourceControl *p) { p->Unshare(); }},
      {ri.ri_idBrowse, [](CMetaResourceControl *p) { p->Browse(FALSE); }},
      {ri.ri_idLocate, [](CMetaResourceControl *p) { p->Browse(TRUE); }},
      {ri.ri_idSave, [](CMetaResourceControl *p) { p->Save(FALSE); }},
      {ri.ri_idSaveAs, [](CMetaResourceControl *p) { p->Save(TRUE); }},
      {ri.ri_idModification, [](CMetaResourceControl *p) { guiSpawnMetaResourceStandardMenu(p); }},
  };
  for (const auto &row : arow) {
    if (row.id != idMessage) continue;
    row.pf(this);
    return TRUE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

void CMetaResourceControl::Create(const CString &strClass) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  CDataType *pdt = guiGetCommonValueType(amp);
  if (CODEGUARD_FAILS(IsSmartPointer(pdt))) return;
  // This call does the path's notification and write itself, so they must not be repeated here. No
  // release callback is passed, so nothing more is done with what the references held before.
  guiPointAtNewObjects(*bc_pdpDataPath, amp, pdt, strClass);
}

void CMetaResourceControl::Clear(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  if (CODEGUARD_FAILS(IsSmartPointer(guiGetCommonValueType(amp)))) return;
  for (INDEX i = 0; i < amp.Count(); i++) {
    // A reference that is already empty is passed over, so its object gets no notification or
    // write for a change that did not happen.
    if (!amp[i].IsValid() || mdGetPointerTarget(amp[i].mp_pdtType, amp[i].mp_pvObject).mp_pvObject == nullptr) {
      continue;
    }
    // The notification comes before the change and the write after it, both with the index of the
    // object concerned. Unshare and AssignByPath keep the same order.
    guiDataPathNotify(*bc_pdpDataPath, i);
    mdSetPointerTarget(amp[i].mp_pdtType, amp[i].mp_pvObject, nullptr, nullptr);
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
}

void CMetaResourceControl::Share(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  if (CODEGUARD_FAILS(IsSmartPointer(guiGetCommonValueType(amp)))) return;
  for (INDEX i = 0; i < amp.Count(); i++) {
    CResource *pres = TargetResource(amp[i]);
    // Tested anew for each object: when two objects refer to one resource and the first pass has
    // put it in a file under an ID, the second pass skips it.
    if (pres == nullptr || guiIsSharedResource(pres)) continue;
    CResourceFile *prf = bc_pdpDataPath->GetResourceFile(i);
    if (prf == nullptr) {
      conError("Cannot share the resource, because its file is unknown.\n");
      continue;
    }
    // The locker lives until the end of this pass, so it covers the change to the file. The
    // reference keeps its target, which is why there is no path notification or write here.
    CMutexLocker ml(&resGetStockMutex(), TRUE);
    resAddResourceToFile(prf, pres);
  }
}

void CMetaResourceControl::Unshare(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  if (CODEGUARD_FAILS(IsSmartPointer(guiGetCommonValueType(amp)))) return;
  for (INDEX i = 0; i < amp.Count(); i++) {
    CResource *pres = TargetResource(amp[i]);
    if (pres == nullptr || !guiIsSharedResource(pres)) continue;
    if (bc_pdpDataPath->GetResourceFile(i) == nullptr) {
      conError("Cannot share the resource, because its file is unknown.\n");
      continue;
    }
    // One copy for each object: three references to one shared resource end up with three separate
    // copies, and the shared one is not altered here.
    CResource *presCopy = resCloneResource(pres);
    // A failed copy leaves this reference at the shared resource, and the loop goes on with the
    // next object.
    if (presCopy == nullptr) continue;
    guiDataPathNotify(*bc_pdpDataPath, i);
    mdSetPointerTarget(amp[i].mp_pdtType, amp[i].mp_pvObject, nullptr, presCopy);
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
}

void CMetaResourceControl::AssignByPath(const CString &strFileName, const CString &strName, INDEX iObject) {
  // A forbidden file is dropped without a message, and no reference changes.
  if (guiIsForbiddenResourceFile(strFileName.Text())) return;
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  CDataType *pdt = guiGetCommonValueType(amp);
  if (CODEGUARD_FAILS(IsSmartPointer(pdt))) return;
  // Holds the resource until all references have been set; they all receive this same object.
  Ptr<CResource> pres;
  try {
    pres = resObtainResource(CDataType::GetInnerType(pdt), strFileName.Text(), strName.Text());
  } catch (const QuorvelEngine::CException &ex) {
    // Pointing every reference at nothing would lose them all for one bad path.
    conError("%1\n", ex.GetMessage());
    return;
  }
  // Treated like a failed load: the references keep their old targets.
  if (pres.Get() == nullptr) return;
  for (INDEX i = 0; i < amp.Count(); i++) {
    // With iObject 2 only the third object is changed; a negative value lets all valid ones
    // through.
    if ((iObject >= 0 && i != iObject) || !amp[i].IsValid()) continue;
    guiDataPathNotify(*bc_pdpDataPath, i);
    mdSetPointerTarget(amp[i].mp_pdtType, amp[i].mp_pvObject, nullptr, pres.Get());
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
}

namespace {
// The file type of the class or its nearest registered base, its filters.
void FindFileType(CDataType *pdtClass, CResourceBrowseInfo &rbi, ResourceFilter &rf) {
  const char *strClass = pdtClass != nullptr ? pdtClass->GetName().GetText() : "";
  // The lookup may settle on a base class, whose name then selects the filters; if it reports no
  // class, the original name is used.
  resFindFileType(strClass, rbi, TRUE);
  rf = guiGetFileTypeFilters(rbi.rbi_strClassName.IsEmpty() ? strClass : rbi.rbi_strClassName.Text());
  // Without registered filters, one is made from the description and patterns found, so the
  // browser gets at least one entry.
  if (rf.Count() == 0) rf.Add(rbi.rbi_strDescription.Text(), rbi.rbi_strPatterns.Text(), "*");
}
}  // namespace

ResourceBrowseRequest CMetaResourceControl::MakeBrowseRequest(BOOL bLocate) {
  ResourceBrowseRequest rbr;
  CResourceBrowseInfo rbi;
  FindFileType(GetCommonTargetClass(), rbi, rbr.rbr_rfFilters);
  rbr.rbr_strTitle = strPrintF("Obtain some %1", rbi.rbi_strDescription);
  CStaticStackArray<CResource *> apres;
  GetReferencedResources(apres);
  // With two or more different resources there is no single file to start from, so the initial
  // file stays empty.
  if (apres.Count() == 1) {
    const CString strFile = apres[0]->GetFileName();
    if (!strFile.IsEmpty() && strFile.Text()[0] != '<') rbr.rbr_strInitialFile = strFile;
  }
  rbr.rbr_iMode = FBM_OPEN;
  rbr.rbr_bLocate = bLocate;
  return rbr;
}

void CMetaResourceControl::OnBrowseAnswer(const CStaticStackArray<CString> &astrChosen) {
  // A reference holds one resource, so an answer with none or several is ignored.
  if (astrChosen.Count() != 1) return;
  const CResourcePath rp(astrChosen[0].Text());
  AssignByPath(rp.rp_strFileName, rp.rp_strName, -1);
  // Recent files are kept by class, and the class is worked out after the assignment, from the
  // references as they are now.
  CDataType *pdtCommon = GetCommonTargetClass();
  if (pdtCommon != nullptr) guiAddRecentFile(pdtCommon, rp);
}

void CMetaResourceControl::Browse(BOOL bLocate) {
  const ResourceBrowseRequest rbr = MakeBrowseRequest(bLocate);
  CStaticStackArray<CString> astrChosen;
  if (!Runner()(rbr, astrChosen)) return;
  OnBrowseAnswer(astrChosen);
}

ResourceBrowseRequest CMetaResourceControl::MakeSaveAsRequest(CResource *pres) {
  ResourceBrowseRequest rbr;
  CResourceBrowseInfo rbi;
  FindFileType(GetCommonTargetClass(), rbi, rbr.rbr_rfFilters);
  rbr.rbr_strTitle = strPrintF("Save %1 as...", rbi.rbi_strDescription);
  rbr.rbr_strInitialFile = pres->GetFileName();
  rbr.rbr_iMode = FBM_SAVE;
  return rbr;
}

// All refusals (read only, not confirmed, another type, failed copy) come before anything is
// changed or saved. On success only the reference of iObject is moved to the chosen file; other
// objects that refer to pres keep it.
BOOL CMetaResourceControl::OnSaveAsAnswer(INDEX iObject, CResource *pres, const CString &strChosen) {
  const char *strFile = strChosen.Text();
  if (filIsFileReadOnly(strFile)) {
    guiMessageBoxF("", strPrintF("File \"%1\" is read only.\nCan't perform \"Save As\" operation.", strChosen).Text(),
                   MBF_OK, MBF_OK);
    return FALSE;
  }
  if (filFileExists(strFile)) {
    const MessageBoxFlags mbf = guiMessageBoxF(
        "", strPrintF("File \"%1\" already exists.\nDo you want to replace it?", strChosen).Text(), MBF_YESNO, MBF_YES);
    if (mbf != MBF_YES) return FALSE;
  }
  CString strReplaced;
  // Decides between two ways: a file already in the stock is overwritten in memory and saved, any
  // other name gets a new file object.
  CResourceFile *prfLoaded = resFindFileInStock(strFile, strReplaced);
  if (prfLoaded != nullptr) {
    Ptr<CResource> presMain = prfLoaded->GetDefaultResource();
    // The types must be equal, not merely related, since the contents are copied into the existing
    // object. The copy also shows through every other reference to that loaded resource. When it
    // is pres itself, the copy is skipped and the file is just saved.
    if (presMain.Get() == nullptr || presMain->mdGetDataType() != pres->mdGetDataType()) {
      guiMessageBoxF("", "You can't save over resource of different type.", MBF_OK | MBF_STOP_IMG, MBF_OK);
      return FALSE;
    }
    // The loaded file takes the contents and is the one saved: a second file
    // of the same name in the stock would hide one of the two.
    if (presMain.Get() != pres) CopyResourceContents(presMain.Get(), pres);
    guiSaveResourceWithPrompt(prfLoaded);
    AssignByPath(strChosen, "", iObject);
    return TRUE;
  }
  // The new file receives a copy, so pres stays where it is, in its own file if it has one.
  CResource *presCopy = resCloneResource(pres);
  if (presCopy == nullptr) return FALSE;
  CResourceFile *prfNew = new (mdGetType<CResourceFile>()) CResourceFile;
  resAddResourceToFile(prfNew, presCopy);
  // The file needs both its resource and its name before the save below.
  prfNew->SetFileName(strFile);
  guiSaveResourceWithPrompt(prfNew);
  AssignByPath(strChosen, "", iObject);
  return TRUE;
}

void CMetaResourceControl::Save(BOOL bSaveAs) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  if (CODEGUARD_FAILS(IsSmartPointer(guiGetCommonValueType(amp)))) return;
  for (INDEX i = 0; i < amp.Count(); i++) {
    CResource *pres = TargetResource(amp[i]);
    if (pres == nullptr) continue;
    // A plain save writes the whole file that holds the resource. A resource without a file has
    // nowhere to go, so it takes the "Save As" way even when bSaveAs is FALSE.
    if (pres->IsInFile() && !bSaveAs) {
      guiSaveResourceWithPrompt(pres->GetFile());
      continue;
    }
    // Held while the dialogs run: the answers may replace the reference.
    const Ptr<CResource> presHeld(pres);
    const ResourceBrowseRequest rbr = MakeSaveAsRequest(pres);
    CStaticStackArray<CString> astrChosen;
    // Cancelling ends the whole run: with three objects, a cancel at the second keeps the first
    // one's save and never asks about the third. A refusal within OnSaveAsAnswer, in contrast,
    // only skips that object.
    if (!Runner()(rbr, astrChosen) || astrChosen.Count() == 0) return;
    OnSaveAsAnswer(i, pres, astrChosen[0]);
  }
}

BOOL CMetaResourceControl::OnDropData(void) {
  const CMetaPointer mpPayload = guiGetDragData();
  const CString strPath = guiGetDroppedResourcePath(mpPayload);
  // OnMouse accepts a drag only with a path that is not empty, so an empty one here is a
  // programming error, not a wrong move by the user.
  if (CODEGUARD_FAILS(!strPath.IsEmpty())) return FALSE;
  const CResourcePath rp(strPath.Text());
  AssignByPath(rp.rp_strFileName, rp.rp_strName, -1);
  return TRUE;
}

BOOL CMetaResourceControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  if (met == MET_DATA_DRAG_OVER) {
    const CString strPath = guiGetDroppedResourcePath(guiGetDragData());
    // Refusing while the drag is still above the control keeps it from becoming the drop target,
    // so the user sees it before letting go.
    if (strPath.IsEmpty() || guiIsForbiddenResourceFile(strPath.Text())) return FALSE;
    guiSetNodeDropTarget(this);
    return TRUE;
  }
  if (met == MET_REQUEST_INFOTIP) {
    // No info tip while the control's own menu is open.
    if (IMenuAugment::GetSpawnedMenu(guiGetMenuAugment(this)) != nullptr) return FALSE;
    CStaticStackArray<CResource *> apres;
    GetReferencedResources(apres);
    // Without a resource there is nothing for the tip to describe.
    if (apres.Count() == 0) return FALSE;
    guiRequestNodeInfoTip(this);
    return TRUE;
  }
  return CBaseControl::OnMouse(met, vClientPoint);
}

CString guiGetDroppedResourcePath(const CMetaPointer &mpPayload) {
  // The type is tested before the cast below, since a payload can be of any type.
  if (!mpPayload.IsValid() || !CDataType::IsDerivedFrom(mpPayload.mp_pdtType, mdGetType<CMetaContainer>())) return "";
  CMetaContainer &mc = *static_cast<CMetaContainer *>(mpPayload.mp_pvObject);
  // The count is tested first, so the first entry is read only when it exists. The entry's type
  // must be CString exactly, which makes the cast on the next line valid; the string is returned
  // by value and so outlives the payload.
  if (mc.Count() != 1 || !mc[0].IsValid() || mc[0].mp_pdtType != mdGetType<CString>()) return "";
  return *static_cast<const CString *>(mc[0].mp_pvObject);
}

CGuiNode *guiNewMetaResourceControl(void) {
  return guiNewControlPair<CMetaResourceControl, IBaseControl>(Idents().ri_idType);
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  // Lists the flags of the header by hand: a flag added to the enum there needs its own MD_VALUE
  // here.
  MD_ENUM(ResourceControlFlags, 1)
    MD_VALUE(RCF_ALLOW_NEW, "Allow new")
    MD_VALUE(RCF_ALLOW_NONE, "Allow none")
    MD_VALUE(RCF_ALLOW_SHARING, "Allow sharing")
    MD_VALUE(RCF_ALLOW_BROWSE, "Allow browse")
    MD_VALUE(RCF_DISABLE_SAVE, "Disable save")
  MD_END_ENUM()
  MD_CLASS(CMetaResourceControlPreferences, CBasePreferences, 1)
    MD_MEMBER(CString, mrp_strForbiddenExtensions, 1, 0, "Forbidden extensions")
  MD_END_CLASS()
  MD_CLASS(CMetaResourceControl, CBaseControl, 1)
  MD_END_CLASS()
}
// clang-format on
