// The meta tree's clipboard commands ("CommandHandler.MetaTreeControl"):
// copy the focused row's value, copy a link to the resource it points to,
// and paste the clipboard into the row of every edited object.

#include "gui/controls/meta/meta_tree_clipboard.h"

#include "core/clipboard/clipboard.h"
#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/types/type_names.h"
#include "core/meta/walk/clone.h"
#include "core/meta/walk/walker.h"
#include "core/resources/resource_file.h"
#include "gui/controls/meta/meta_tree_control.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/nodes/data_path_walks.h"

using QuorvelEngine::CException;
using QuorvelEngine::CSimpleException;

namespace {
constexpr ULONG KEY_C = 0x42;
constexpr ULONG CTRL = 0x80000000u;
constexpr ULONG SHIFT = 0x20000000u;
constexpr ULONG KEY_V = 0x43;

// The metadata's clipboard mode, on for one copy or assignment only.
class CClipboardMode {
public:
  // The mode follows the object's scope, so it is switched off even when a clone throws. The
  // destructor sets it to FALSE and does not restore an earlier value, so two of these must not be
  // nested: the inner one would end the mode for the outer.
  CClipboardMode(void) { md_bClipboardCopy = TRUE; }
  ~CClipboardMode(void) { md_bClipboardCopy = FALSE; }
  // A copy's destructor would switch the mode off while the first object still needs it.
  CClipboardMode(const CClipboardMode &) = delete;
  CClipboardMode &operator=(const CClipboardMode &) = delete;
};

// A failure's message on the console as an error line; the messages of
// this file end their line themselves.
void ReportError(const CException &ex) {
  const CString strMessage = ex.GetMessage();
  const INDEX ctLength = strMessage.Length();
  // The length is tested first because an empty message has no last character to look at.
  if (ctLength > 0 && strMessage.Text()[ctLength - 1] == '\n') {
    conError("%1", strMessage);
  } else {
    conError("%1\n", strMessage);
  }
}

// Falls back to the given pointer when resolving yields nothing, so a null result means that null
// was passed in.
CResource *Resolved(CResource *pres) {
  if (pres == nullptr) return nullptr;
  CSmartObject *pso = pres->Resolve();
  return pso != nullptr ? static_cast<CResource *>(pso) : pres;
}

// The main resource of the file holding the path's object, or null.
CResource *MainResourceOf(const CDataPath &dp, INDEX iObject) {
  // CopyLink takes null as a file that has not been saved, and Paste takes it as a reason to
  // refuse the link.
  CResourceFile *prf = dp.GetResourceFile(iObject);
  if (prf == nullptr) return nullptr;
  return Resolved(prf->GetDefaultResource().Get());
}

// The resource a Ptr value points to.
CResource *PointedResource(CDataType *pdtPtr, void *pvPtr) {
  // The cast from a void pointer is unchecked, so pdtPtr must be a Ptr to a resource class.
  // CopyLink makes sure of that with IsResourcePointer before it calls this.
  const CMetaPointer mp = mdGetPointerTarget(pdtPtr, pvPtr);
  return Resolved(static_cast<CResource *>(mp.mp_pvObject));
}

CDataType *MostDerivedType(CDataType *pdt, void *pv) {
  const CMetaPointer mp = mdGetObjectDynamicPointer(pdt, pv);
  return mp.mp_pdtType != nullptr ? mp.mp_pdtType : pdt;
}

BOOL IsResourcePointer(CDataType *pdt) {
  return pdt != nullptr && pdt->dt_slKind == DTT_SMARTPOINTER &&
         CDataType::IsDerivedFrom(CDataType::GetInnerType(pdt), mdGetType<CResource>());
}

CString Name(CDataType *pdt) { return mdGetDataTypeName(pdt); }

// The command context is untyped, so the class is checked before the downcast. On null the three
// Run functions return 0, the same value the methods give when no row is focused.
CMetaTreeControl *Target(void *pvContext) {
  CObject *pobj = static_cast<CObject *>(pvContext);
  if (!guiIsObjectOfType(pobj, mdGetType<CMetaTreeControl>())) return nullptr;
  return static_cast<CMetaTreeControl *>(pobj);
}

ULONG RunCopy(void *pvContext) {
  CMetaTreeControl *pmtc = Target(pvContext);
  return pmtc != nullptr ? pmtc->Copy() : 0;
}
ULONG RunCopyLink(void *pvContext) {
  CMetaTreeControl *pmtc = Target(pvContext);
  return pmtc != nullptr ? pmtc->CopyLink() : 0;
}
ULONG RunPaste(void *pvContext) {
  CMetaTreeControl *pmtc = Target(pvContext);
  return pmtc != nullptr ? pmtc->Paste() : 0;
}
}  // namespace

// Copies the value of object 0 only, even when the tree edits several. FALSE means that no row was
// focused; a failure is printed and still returns TRUE.
BOOL CMetaTreeControl::Copy(void) {
  const CDataPath *pdp = GetFocusedRowPath();
  if (pdp == nullptr) return FALSE;
  const CMetaPointer mp = pdp->ResolveFrom(0, 0);
  try {
    CMetaPointer mpCopy;
    {
      // The inner block ends the mode as soon as the clone is made, before the clipboard is
      // touched.
      CClipboardMode cm;
      mdCloneObject(mpCopy, mp);
    }
    // If no clone came back, the clipboard keeps what it had.
    if (mpCopy.IsValid()) sysSetClipboardText(mpCopy.mp_pdtType, mpCopy.mp_pvObject);
  } catch (const CException &ex) {
    ReportError(ex);
  }
  return TRUE;
}

// Puts a reference on the clipboard where Copy puts a clone. Both refusals are thrown, so they
// reach the console through the same handler as errors from the calls below.
BOOL CMetaTreeControl::CopyLink(void) {
  const CDataPath *pdp = GetFocusedRowPath();
  if (pdp == nullptr) return FALSE;
  const CMetaPointer mp = pdp->ResolveFrom(0, 0);
  try {
    if (!mp.IsValid() || !IsResourcePointer(mp.mp_pdtType)) {
      throw CSimpleException("Links can only be copied for resource objects.\n");
    }
    CResource *pres = PointedResource(mp.mp_pdtType, mp.mp_pvObject);
    // The owner is taken from the file of object 0, matching the value resolved above.
    CResource *presMain = MainResourceOf(*pdp, 0);
    if (presMain == nullptr)
      throw CSimpleException("Resource file needs to be saved before you can copy links to it.\n");
    CMetaTreeClipboardLink *pmtcl = new (mdGetType<CMetaTreeClipboardLink>()) CMetaTreeClipboardLink;
    pmtcl->mtcl_prsOwnerFile = presMain;
    pmtcl->mtcl_prsResource = pres;
    CClipboardMode cm;
    sysSetClipboardText(mdGetType<CMetaTreeClipboardLink>(), pmtcl);
  } catch (const CException &ex) {
    ReportError(ex);
  }
  return TRUE;
}

// Tries three ways for each edited object, in this order: the same type is cloned into place, a
// pointer gets a clone of the resource the clipboard's pointer leads to, and a link sets the
// pointer to the linked resource itself. An object that fits none is reported and the loop goes on
// with the next.
BOOL CMetaTreeControl::Paste(void) {
  const ClpContent cc = sysGetClipboardCache();
  const CDataPath *pdpFocused = GetFocusedRowPath();
  if (pdpFocused == nullptr || cc.cc_pdt == nullptr || cc.cc_pvObject == nullptr) return FALSE;
  // The writes below may rebuild nothing, but the path is the row's: keep a
  // copy that outlives any change of the rows.
  const CDataPath dp(*pdpFocused);
  const CMetaTreeClipboardLink *pmtcl = nullptr;
  CResource *presLink = nullptr;
  CDataType *pdtLink = nullptr;
  if (CDataType::IsDerivedFrom(cc.cc_pdt, mdGetType<CMetaTreeClipboardLink>())) {
    pmtcl = static_cast<const CMetaTreeClipboardLink *>(cc.cc_pvObject);
    presLink = Resolved(pmtcl->mtcl_prsResource.Get());
    if (presLink != nullptr) pdtLink = presLink->mdGetDataType();
  }
  // What the clipboard's Ptr points to.
  CResource *presClip = nullptr;
  CDataType *pdtClip = nullptr;
  if (cc.cc_pdt->dt_slKind == DTT_SMARTPOINTER) {
    presClip = PointedResource(cc.cc_pdt, cc.cc_pvObject);
    // The real class of the resource counts, not the declared one. A Ptr to a base class that
    // holds a derived object can therefore be pasted over a Ptr to the derived class.
    if (presClip != nullptr) pdtClip = MostDerivedType(presClip->mdGetDataType(), presClip);
  }
  const CString strClipName = Name(cc.cc_pdt);
  const INDEX ctObjects = dp.GetObjectCount();
  for (INDEX i = 0; i < ctObjects; i++) {
    const CMetaPointer mpTarget = dp.ResolveFrom(i, 0);
    if (!mpTarget.IsValid()) continue;
    if (strClipName == Name(mpTarget.mp_pdtType)) {
      // The notification comes before the change and guiDataPathWrite after it, in all three ways.
      // A refused paste reaches neither.
      guiDataPathNotify(dp, i);
      {
        CClipboardMode cm;
        CMetaPointer mpInto = mpTarget;
        mdCloneObject(mpInto, CMetaPointer(cc.cc_pdt, cc.cc_pvObject));
      }
      guiDataPathWrite(dp, i);
      continue;
    }
    // Stays null for a target that is not a Ptr, which rules out both pointer cases below.
    CDataType *pdtTarget =
        mpTarget.mp_pdtType->dt_slKind == DTT_SMARTPOINTER ? CDataType::GetInnerType(mpTarget.mp_pdtType) : nullptr;
    if (pdtClip != nullptr && pdtTarget != nullptr) {
      if (!CDataType::IsDerivedFrom(pdtClip, pdtTarget)) {
        conError("Cannot paste pointer to %1 over pointer to %2.\n", Name(pdtClip), Name(pdtTarget));
        continue;
      }
      guiDataPathNotify(dp, i);
      {
        CClipboardMode cm;
        CMetaPointer mpCopy;
        // The clone is made inside the loop, so each object gets a resource of its own.
        mdCloneObject(mpCopy, CMetaPointer(pdtClip, presClip));
        // Without a valid clone the target keeps its old pointer.
        if (mpCopy.IsValid())
          mdSetPointerTarget(mpTarget.mp_pdtType, mpTarget.mp_pvObject, nullptr, mpCopy.mp_pvObject);
      }
      guiDataPathWrite(dp, i);
      continue;
    }
    // No clone is made here: all targets end up pointing to the one linked resource. That is why
    // the link is accepted only inside the file it came from.
    if (pmtcl != nullptr && pdtTarget != nullptr && CDataType::IsDerivedFrom(pdtLink, pdtTarget)) {
      CResource *presMain = MainResourceOf(dp, i);
      if (presMain == nullptr || presMain != pmtcl->mtcl_prsOwnerFile.Get()) {
        conError("You can only paste links within the same resource file.\n");
        continue;
      }
      guiDataPathNotify(dp, i);
      {
        CClipboardMode cm;
        mdSetPointerTarget(mpTarget.mp_pdtType, mpTarget.mp_pvObject, nullptr, presLink);
      }
      guiDataPathWrite(dp, i);
      continue;
    }
    conError("Cannot paste %1 over %2.\n", strClipName, Name(mpTarget.mp_pdtType));
  }
  return TRUE;
}

// The handler name must equal the one OnInitializeTree gives to its command router, or these rows
// are not found for the tree.
void guiRegisterMetaTreeClipboardCommands(void) {
  static const CommandTableRow actr[] = {
      {"Copy", "Copy", &RunCopy, {CTRL | KEY_C, 0}},
      {"CopyLink", "Copy link", &RunCopyLink, {CTRL | SHIFT | KEY_C, 0}},
      {"Paste", "Paste", &RunPaste, {CTRL | KEY_V, 0}},
  };
  guiRegisterCommandTable(IDENT::FromText("CommandHandler.MetaTreeControl"), actr);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CMetaTreeClipboardLink, CObject, 1)
    MD_MEMBER(Ptr<CResource>, mtcl_prsOwnerFile, 1, 0)
    MD_MEMBER(Ptr<CResource>, mtcl_prsResource, 2, 0)
  MD_END_CLASS()
}
