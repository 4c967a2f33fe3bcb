/*
 * Shows the object behind a data path as a tree grid with name, value and type columns, where each
 * row owns a copy of its own path. Rows are built from the root down: a path is resolved, a node
 * is added with its data attached, and the columns are filled with texts or an editor. ReadValue
 * decides when the tree is stale and has it refreshed. Expansion, selection, focus and scroll
 * offset are saved as paths before a rebuild and matched against the new rows afterwards, because
 * the nodes themselves do not survive it.
 */
#include "gui/controls/meta/meta_tree_control.h"

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/types/type_operations.h"
#include "core/modules/service.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/core/input/command_router.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/gui_registries.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/value_converters.h"

namespace {
struct MetaTreeIdents {
  IDENT mti_idType = IDENT::FromText("Control.MetaTree");
  IDENT mti_idName = IDENT::FromText("Column meta name");
  IDENT mti_idValue = IDENT::FromText("Column meta value");
  IDENT mti_idTypeColumn = IDENT::FromText("Column meta type");
};
// Built on first use, so other start-up code can ask for these idents without depending on the
// order of static initialisation.
const MetaTreeIdents &Idents(void) {
  static const MetaTreeIdents mti;
  return mti;
}

// The registry stays empty: nothing registers a modifier.
CStaticStackArray<MetaTreeModifier> &Modifiers(void) {
  static CStaticStackArray<MetaTreeModifier> amtm;
  return amtm;
}

// The entries matching the type of the path's value for object 0, in order;
// none while modifiers are off.
template <class F> BOOL AskModifiers(const CDataPath &dp, F fAsk) {
  // An entry has to match in both kind and exact type. The first one for which fAsk returns TRUE
  // ends the search; FALSE passes the question on to the next entry. When the result is FALSE the
  // caller does the default work itself.
  CStaticStackArray<MetaTreeModifier> &amtm = Modifiers();
  if (amtm.Count() == 0 || !guiUseMetaTreeModifiers()) return FALSE;
  const CMetaPointer mp = dp.ResolveFrom(0, 0);
  if (mp.mp_pdtType == nullptr) return FALSE;
  for (INDEX i = 0; i < amtm.Count(); i++) {
    const MetaTreeModifier &mtm = amtm[i];
    if (mtm.mtm_dtkKind != mp.mp_pdtType->dt_slKind || mtm.mtm_pdtType != mp.mp_pdtType) continue;
    if (fAsk(mtm)) return TRUE;
  }
  return FALSE;
}

CString TypeName(CDataType *pdt) { return pdt != nullptr ? CString(pdt->GetName().GetText()) : CString(); }

// The most-derived type of what a pointer, Ptr or Handle value points to;
// the declared target type when it points to nothing.
CDataType *PointedType(CDataType *pdt, void *pvValue) {
  // Tried from most to least precise: the object's dynamic type, the type reported for the target,
  // and last the inner type of the pointer type. A null pointer therefore still gives a type to
  // display.
  const CMetaPointer mpTarget = mdGetPointerTarget(pdt, pvValue);
  if (mpTarget.mp_pvObject != nullptr) {
    const CMetaPointer mpDynamic = mdGetObjectDynamicPointer(mpTarget.mp_pdtType, mpTarget.mp_pvObject);
    if (mpDynamic.mp_pdtType != nullptr) return mpDynamic.mp_pdtType;
  }
  if (mpTarget.mp_pdtType != nullptr) return mpTarget.mp_pdtType;
  return CDataType::GetInnerType(pdt);
}

// Simple values and value fields go through a value holder, which takes an array, so the one value
// is wrapped in an array of length 1. Everything else gets a general description. The type must
// not be null, since its kind is read at once.
CString ValueText(const CMetaPointer &mp) {
  const DataTypeKind dtk = mp.mp_pdtType->dt_slKind;
  if (dtk == DTT_SIMPLE || dtk == DTT_VALUEFIELD) {
    CStaticStackArray<CMetaPointer> amp;
    amp.Push() = mp;
    CValueHolder vh;
    vh.Update(amp);
    return vh.GetText();
  }
  return mdDescribeObject(mp.mp_pdtType, mp.mp_pvObject);
}

// The node data owns both paths, so they are freed together with it. Either path may be null, as
// deleting null does nothing.
void FreeNodeData(MetaTreeNodeData *pmtnd) {
  if (pmtnd == nullptr) return;
  delete pmtnd->mtnd_pdpPath;
  delete pmtnd->mtnd_pdpValuePath;
  delete pmtnd;
}

// The row's path is a prefix of the saved path (roots not compared).
BOOL IsPrefixOf(const CDataPath &dpRow, const CDataPath &dpSaved) {
  const INDEX ct = dpRow.dp_adpeElements.Count();
  if (dpSaved.dp_adpeElements.Count() < ct) return FALSE;
  for (INDEX i = 0; i < ct; i++) {
    if (!dpRow.dp_adpeElements[i].IsEqual(dpSaved.dp_adpeElements[i])) return FALSE;
  }
  return TRUE;
}

void ReplacePaths(CDataPathArray &adp, const CStaticStackArray<CTreeGridNode *> &aptgn) {
  adp.Clear();
  for (INDEX i = 0; i < aptgn.Count(); i++) {
    const MetaTreeNodeData *pmtnd = guiMetaTreeNodeData(aptgn[i]);
    // The path is copied by value, so the saved list stays usable after the rows and their node
    // data are deleted.
    if (pmtnd != nullptr) adp.Push() = *pmtnd->mtnd_pdpPath;
  }
}
}  // namespace

// Counts from the end of the path. With 3 elements, offset 0 gives index 2, the row's own element,
// and offset 1 gives index 1, its owner. An offset past the start gives an empty text, which
// guiMetaTreeRowTexts replaces with the type name.
CString guiMetaTreeElementName(const CDataPath &dp, INDEX iOffset) {
  const INDEX iElement = dp.dp_adpeElements.Count() - 1 - iOffset;
  if (iElement < 0 || iOffset < 0) return CString();
  const CDataPathElement &dpe = dp.dp_adpeElements[iElement];
  if (guiForceMDCodeNames()) return dpe.dpe_strCodeName.IsEmpty() ? CString("Error") : dpe.dpe_strCodeName;
  if (!dpe.dpe_strEditorName.IsEmpty()) return dpe.dpe_strEditorName;
  switch (dpe.dpe_dtkKind) {
    case DTT_SMARTPOINTER: return "Smart pointer";
    case DTT_POINTER: return "Pointer";
    case DTT_HANDLE: return "Handle";
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_REFERENCE:
    case DTT_ARRAY:
    case DTT_STRUCT:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_TYPEDEF:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: break;
  }
  return "Error";
}

// Must agree with guiMetaTreeChildCount: that count is stored with the row and decides whether the
// row can expand, while this list supplies the rows that then appear.
void guiMetaTreeChildren(const CDataPath &dp, CDataPathList &dplChildren) {
  if (AskModifiers(dp, [&](const MetaTreeModifier &mtm) {
        return mtm.mtm_pfChildren != nullptr && mtm.mtm_pfChildren(dp, dplChildren);
      })) {
    return;
  }
  dp.GetChildren(dplChildren, FALSE);
}

INDEX guiMetaTreeChildCount(const CDataPath &dp) {
  INDEX ctChildren = 0;
  if (AskModifiers(dp, [&](const MetaTreeModifier &mtm) {
        if (mtm.mtm_pfCount == nullptr) return FALSE;
        // Starting at -1 means that a modifier which returns TRUE without setting a count gives 0
        // children, as does any negative answer.
        INDEX ct = -1;
        if (!mtm.mtm_pfCount(dp, ct)) return FALSE;
        ctChildren = ct < 0 ? 0 : ct;
        return TRUE;
      })) {
    return ctChildren;
  }
  return dp.GetChildCount(FALSE);
}

// Fills the three visible texts and the key that selects the value editor. Key and type text both
// start as the type name, and the switch changes them where a kind needs something else. The type
// must not be null.
void guiMetaTreeRowTexts(const CDataPath &dp, const CMetaPointer &mp, MetaTreeRowTexts &mrt) {
  CDataType *pdt = mp.mp_pdtType;
  const CString strTypeName = TypeName(pdt);
  mrt.mrt_strEditorKey = strTypeName;
  mrt.mrt_strType = strTypeName;
  mrt.mrt_strValue = ValueText(mp);
  const INDEX ctChildren = guiMetaTreeChildCount(dp);
  mrt.mrt_strName = guiMetaTreeElementName(dp, 0);
  if (mrt.mrt_strName.IsEmpty()) mrt.mrt_strName = strTypeName;
  const auto SetKey = [&](const CString &strKey) {
    mrt.mrt_strEditorKey = strKey;
    mrt.mrt_strType = strKey;
  };
  // Appends the child count to the name already set, so an array called Items with 3 children
  // reads "Items [3]". It has to be called after the name is final.
  const auto Counted = [&](void) { mrt.mrt_strName = strPrintF("%1 [%2]", mrt.mrt_strName, ctChildren); };
  switch (pdt->dt_slKind) {
    case DTT_VALUEFIELD: {
      const CDataType_ValueField *pdtvf = static_cast<const CDataType_ValueField *>(pdt);
      // A field without the flag set is an enum. Otherwise the size in bytes picks the key, so a
      // 4-byte field becomes LFLAGS; a size not listed keeps the type's own name.
      if (pdtvf->dtvf_ulFlagSet == 0) {
        SetKey("ENUM");
      } else if (pdt->dt_slSize == 1) {
        SetKey("BFLAGS");
      } else if (pdt->dt_slSize == 2) {
        SetKey("WFLAGS");
      } else if (pdt->dt_slSize == 4) {
        SetKey("LFLAGS");
      } else if (pdt->dt_slSize == 8) {
        SetKey("QFLAGS");
      }
      break;
    }
    case DTT_POINTER:
    case DTT_HANDLE:
      // The key uses the declared target type while the visible text uses the type of the object
      // pointed to. The editor thus stays the same when the pointer changes, and the column still
      // shows what is there.
      mrt.mrt_strEditorKey = CString("*") + TypeName(CDataType::GetInnerType(pdt));
      mrt.mrt_strType = strPrintF("%1 *", TypeName(PointedType(pdt, mp.mp_pvObject)));
      break;
    case DTT_SMARTPOINTER:
      // One key serves every Ptr, whatever it points to.
      mrt.mrt_strEditorKey = "Meta resource";
      mrt.mrt_strType = strPrintF("%1 *", TypeName(PointedType(pdt, mp.mp_pvObject)));
      break;
    case DTT_STATICARRAY:
      SetKey("CStaticArray");
      Counted();
      break;
    case DTT_STATICSTACKARRAY:
      SetKey("CStaticStackArray");
      Counted();
      break;
    case DTT_DYNAMICCONTAINER:
      SetKey("CDynamicContainer");
      Counted();
      break;
    case DTT_ARRAY: Counted(); break;
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_REFERENCE:
    case DTT_STRUCT:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_TYPEDEF:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: break;
  }
}

// For a pointer key such as "*Foo" the exact key is looked up first, and only if nothing is
// registered does the plain "*" entry serve. An empty ident means that there is no editor, and the
// row shows text instead.
IDENT guiMetaTreeEditorStyle(const char *strKey) {
  if (strKey == nullptr || strKey[0] == 0) return IDENT();
  IDENT idStyle = guiGetMetaTypeControl(IDENT::FromText(strKey));
  if (idStyle == IDENT() && strKey[0] == '*') idStyle = guiGetMetaTypeControl(IDENT::FromText("*"));
  return idStyle;
}

CMetaTreeControl::CMetaTreeControl(void) {
  tgc_ulFlags |= TGF_ROOT_EXPAND;
  mtc_adpExpanded.SetGrowStep(16);
  mtc_adpSelected.SetGrowStep(16);
}

// The nodes are deleted here because, once this destructor has finished, virtual calls no longer
// reach this class. OnNodeDeleted would then not run and the node data would leak.
CMetaTreeControl::~CMetaTreeControl(void) {
  // The rows go before the node data they point to is forgotten.
  DeleteAllNodes(TRUE);
  delete mtc_pdpFocused;
  mtc_pdpFocused = nullptr;
}

void CMetaTreeControl::GetStyleIdent(IDENT &idOut) { idOut = Idents().mti_idType; }

// Resetting the stamp makes the next ReadValue see a difference and rebuild the tree for the new
// path.
void CMetaTreeControl::OnDataPathSet(const CDataPath &) { mtc_slRootStamp = -1; }

void CMetaTreeControl::OnDataPathCleared(void) {
  mtc_slRootStamp = -1;
  // The rows and their editors would point into a root that may go.
  ClearTree();
}

// The columns must exist before their saved layout is restored. FillRow later addresses them by
// these same idents.
void CMetaTreeControl::OnInitializeTree(void) {
  const MetaTreeIdents &mti = Idents();
  guiAddTreeGridColumn(this, "Name", IDENT(), 0.6f, mti.mti_idName);
  guiAddTreeGridColumn(this, "Value", IDENT(), 0.4f, mti.mti_idValue);
  guiAddTreeGridColumn(this, "Type", IDENT(), 0.5f, mti.mti_idTypeColumn);
  guiRestoreTreeGridColumns(this);
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(this), guiGetGlobalCommandRouter(), 1000, FALSE,
                                   IDENT::FromText("CommandHandler.MetaTreeControl"), TRUE);
}

// An empty tree is left when there is no root or no object to show, since rows are resolved
// through object 0.
void CMetaTreeControl::BuildRootNodes(void) {
  if (!bc_pdpDataPath->HasRoot() || bc_pdpDataPath->GetObjectCount() < 1) return;
  AddNodeForPath(*bc_pdpDataPath, nullptr);
}

// Returns null, and adds no row, when the path does not resolve for object 0.
CTreeGridNode *CMetaTreeControl::AddNodeForPath(const CDataPath &dp, CTreeGridNode *ptgnParent) {
  const CMetaPointer mp = dp.ResolveFrom(0, 0);
  if (!mp.IsValid()) return nullptr;
  const INDEX ctElements = dp.dp_adpeElements.Count();
  // The root row opens by itself. Other rows do so only when their last path element carries the
  // flag.
  const BOOL bAutoExpand =
      ptgnParent == nullptr || (ctElements > 0 && (dp.dp_adpeElements[ctElements - 1].dpe_ulFlags & SMF_AUTOEXPAND));
  const INDEX ctChildren = guiMetaTreeChildCount(dp);
  CTreeGridNode *ptgn = AddNode(ptgnParent, ctChildren > 0, bAutoExpand, FALSE, IDENT());
  MetaTreeNodeData *pmtnd = new MetaTreeNodeData;
  pmtnd->mtnd_pdpPath = new CDataPath(dp);
  pmtnd->mtnd_ctChildren = ctChildren;
  // The data is attached before the row is filled, because CreateValueEditor looks it up to store
  // the path of the value shown. The count stored with it is what IsOutOfDate compares against.
  ptgn->tgn_pvReserved = pmtnd;
  if (!AskModifiers(dp, [&](const MetaTreeModifier &mtm) {
        return mtm.mtm_pfFill != nullptr && mtm.mtm_pfFill(this, ptgn, dp);
      })) {
    FillRow(ptgn, dp, mp);
  }
  return ptgn;
}

// Children are worked out from the row's own path and not from the value path, so a rerouted row
// still expands into its own child.
void CMetaTreeControl::BuildChildNodes(CTreeGridNode *ptgn) {
  MetaTreeNodeData *pmtnd = guiMetaTreeNodeData(ptgn);
  if (pmtnd == nullptr) return;
  CDataPathList dplChildren;
  guiMetaTreeChildren(*pmtnd->mtnd_pdpPath, dplChildren);
  for (INDEX i = 0; i < dplChildren.Count(); i++) AddNodeForPath(dplChildren[i], ptgn);
}

// Follows a chain of autorouted elements and shows the value at its end. With a chain A to B to C,
// where A and B are autorouted and have one child each, the row for A gets the texts and editor of
// C, while its node data still holds the path of A.
void CMetaTreeControl::FillRow(CTreeGridNode *ptgn, const CDataPath &dpRow, const CMetaPointer &mpRow) {
  const MetaTreeIdents &mti = Idents();
  CDataPath dp(dpRow);
  CMetaPointer mp = mpRow;
  for (;;) {
    const INDEX ctElements = dp.dp_adpeElements.Count();
    const ULONG ulFlags = ctElements > 0 ? dp.dp_adpeElements[ctElements - 1].dpe_ulFlags : 0;
    const BOOL bModifiers = guiUseMetaTreeModifiers();
    const BOOL bAutoRouted = (ulFlags & SMF_AUTOROUTED) && bModifiers;
    const BOOL bOwnerName = (ulFlags & SMF_SHOWOWNERNAME) && bModifiers;
    MetaTreeRowTexts mrt;
    guiMetaTreeRowTexts(dp, mp, mrt);
    // Offset 1 takes the owner's name. It replaces the whole name text, including a child count
    // added for an array.
    if (bOwnerName) mrt.mrt_strName = guiMetaTreeElementName(dp, 1);
    if (bAutoRouted) {
      CDataPathList dplChildren;
      guiMetaTreeChildren(dp, dplChildren);
      // Rerouting needs exactly one child. With none or several, a warning is printed and the
      // current element is shown as it is.
      if (dplChildren.Count() == 1) {
        // The child path is copied because the list that holds it ends with this block, while the
        // loop goes on using the path.
        const CDataPath dpChild(dplChildren[0]);
        const CMetaPointer mpChild = dpChild.ResolveFrom(0, 0);
        if (mpChild.mp_pdtType != nullptr) {
          dp = dpChild;
          mp = mpChild;
          continue;
        }
      } else {
        conWarning("Auto rerouted node must have only one child\n");
      }
    }
    guiSetTreeGridNodeText(this, ptgn, mti.mti_idName, mrt.mrt_strName.Text());
    // The value text is only the fallback for a row that gets no editor.
    if (!CreateValueEditor(ptgn, mrt.mrt_strName.Text(), mti.mti_idValue, mrt.mrt_strEditorKey.Text(), dp)) {
      guiSetTreeGridNodeText(this, ptgn, mti.mti_idValue, mrt.mrt_strValue.Text());
    }
    guiSetTreeGridNodeText(this, ptgn, mti.mti_idTypeColumn, mrt.mrt_strType.Text());
    return;
  }
}

// Returns FALSE when no style is registered for the key or the control cannot be made, and FillRow
// then writes plain text.
BOOL CMetaTreeControl::CreateValueEditor(CTreeGridNode *ptgn, const char *strName, IDENT idColumn, const char *strKey,
                                         const CDataPath &dp) {
  if (CODEGUARD_FAILS(strKey != nullptr && strKey[0] != 0)) return FALSE;
  const IDENT idStyle = guiMetaTreeEditorStyle(strKey);
  if (idStyle == IDENT()) return FALSE;
  CBaseControl *pbc = guiSetTreeGridNodeControl(this, ptgn, idColumn, idStyle);
  if (pbc == nullptr) return FALSE;
  MetaTreeNodeData *pmtnd = guiMetaTreeNodeData(ptgn);
  if (pmtnd != nullptr) {
    // The old value path is freed first, so filling a row again does not leak it.
    // GetFocusedRowPath reads the new one for autorouted rows.
    delete pmtnd->mtnd_pdpValuePath;
    pmtnd->mtnd_pdpValuePath = new CDataPath(dp);
  }
  pbc->SetDataPath(dp, strName);
  return TRUE;
}

void CMetaTreeControl::OnNodeDeleted(CTreeGridNode *ptgn) {
  FreeNodeData(guiMetaTreeNodeData(ptgn));
  // Cleared after freeing, so a later lookup on this node finds no data instead of a dangling
  // pointer.
  ptgn->tgn_pvReserved = nullptr;
}

// Stops at the first row whose path no longer resolves or whose child count differs from the one
// stored when it was built. A change in a value alone is not noticed here.
BOOL CMetaTreeControl::IsOutOfDate(void) {
  BOOL bOutOfDate = FALSE;
  WalkForward([&](CTreeGridNode *ptgn) -> INDEX {
    const MetaTreeNodeData *pmtnd = guiMetaTreeNodeData(ptgn);
    if (pmtnd == nullptr) return 0;
    const CMetaPointer mp = pmtnd->mtnd_pdpPath->ResolveFrom(0, 0);
    // Validity is tested first, so children are counted only on a path that still resolves.
    if (!mp.IsValid() || guiMetaTreeChildCount(*pmtnd->mtnd_pdpPath) != pmtnd->mtnd_ctChildren) {
      bOutOfDate = TRUE;
      return -1;
    }
    return 1;
  });
  return bOutOfDate;
}

// Two tests decide on a refresh. A changed root stamp forces one straight away; with an equal
// stamp the rows are walked to catch changes in structure. The result is TRUE only when the tree
// was refreshed.
BOOL CMetaTreeControl::ReadValue(void) {
  if (!bc_pdpDataPath->HasRoot()) return FALSE;
  const SLONG slStamp = bc_pdpDataPath->dp_pdprRoot->GetChangeStamp();
  if (slStamp != mtc_slRootStamp) {
    RefreshTree();
    // Stores the stamp read before the refresh, so a change made during it still shows up as a
    // difference on the next call.
    mtc_slRootStamp = slStamp;
    Invalidate();
    return TRUE;
  }
  if (!IsOutOfDate()) return FALSE;
  RefreshTree();
  Invalidate();
  return TRUE;
}

// Keeps everything in members of the control and therefore returns null. It must run while the old
// rows still exist, since the paths are copied out of their node data.
CTreeGridRestoreData *CMetaTreeControl::CollectRestoreData(void) {
  guiGetNodePhysicalOffset(mtc_vScrollOffset, this);
  CStaticStackArray<CTreeGridNode *> aptgnExpanded;
  WalkForward([&](CTreeGridNode *ptgn) -> INDEX {
    // A collapsed row returns 0, so the walk does not go below it and expanded rows hidden beneath
    // it are not saved.
    if (!ptgn->IsExpanded()) return 0;
    aptgnExpanded.Push() = ptgn;
    return 1;
  });
  ReplacePaths(mtc_adpExpanded, aptgnExpanded);
  CStaticStackArray<CTreeGridNode *> aptgnSelected;
  for (INDEX i = 0; i < tgc_atgnSelection.Count(); i++) aptgnSelected.Push() = tgc_atgnSelection[i];
  ReplacePaths(mtc_adpSelected, aptgnSelected);
  delete mtc_pdpFocused;
  mtc_pdpFocused = nullptr;
  const MetaTreeNodeData *pmtndFocused = guiMetaTreeNodeData(tgc_ptgnFocused);
  if (pmtndFocused != nullptr) mtc_pdpFocused = new CDataPath(*pmtndFocused->mtnd_pdpPath);
  return nullptr;
}

// The order matters: expanding creates the child rows that selection and focus then search for,
// and the scroll offset comes last, when the rows are in place. Each saved list is emptied after
// use. A null argument is fine, as deleting null does nothing.
void CMetaTreeControl::ApplyRestoreData(CTreeGridRestoreData *ptgrd) {
  delete ptgrd;
  // Expansion: only rows on the way to a saved expanded row are visited.
  WalkForward([&](CTreeGridNode *ptgn) -> INDEX {
    const MetaTreeNodeData *pmtnd = guiMetaTreeNodeData(ptgn);
    if (pmtnd == nullptr) return 0;
    for (INDEX i = 0; i < mtc_adpExpanded.Count(); i++) {
      if (!IsPrefixOf(*pmtnd->mtnd_pdpPath, mtc_adpExpanded[i])) continue;
      if (!ptgn->IsExpanded()) ExpandNode(ptgn);
      return 1;
    }
    return 0;
  });
  mtc_adpExpanded.Clear();
  WalkForward([&](CTreeGridNode *ptgn) -> INDEX {
    const MetaTreeNodeData *pmtnd = guiMetaTreeNodeData(ptgn);
    // Rows already selected are passed over, but the walk goes on into their children.
    if (pmtnd == nullptr || IsNodeSelected(ptgn)) return 1;
    for (INDEX i = 0; i < mtc_adpSelected.Count(); i++) {
      if (!pmtnd->mtnd_pdpPath->IsEqual(mtc_adpSelected[i])) continue;
      SelectNode(ptgn);
      break;
    }
    return 1;
  });
  mtc_adpSelected.Clear();
  if (mtc_pdpFocused != nullptr) {
    WalkForward([&](CTreeGridNode *ptgn) -> INDEX {
      const MetaTreeNodeData *pmtnd = guiMetaTreeNodeData(ptgn);
      if (pmtnd == nullptr || !pmtnd->mtnd_pdpPath->IsEqual(*mtc_pdpFocused)) return 1;
      SetFocusedNode(ptgn);
      // At most one row can have the focus, so the walk ends at the first match. If no row has
      // that path any more, the focus is left alone.
      return -1;
    });
    delete mtc_pdpFocused;
    mtc_pdpFocused = nullptr;
  }
  guiSetNodePhysicalOffset(this, mtc_vScrollOffset);
}

// Appends copies to adpOut without clearing it, so a caller can collect from several trees.
void CMetaTreeControl::GetSelectedDataPaths(CDataPathArray &adpOut) {
  CStaticStackArray<CTreeGridNode *> aptgn;
  GetSelectedNodes(aptgn);
  for (INDEX i = 0; i < aptgn.Count(); i++) {
    const MetaTreeNodeData *pmtnd = guiMetaTreeNodeData(aptgn[i]);
    if (pmtnd != nullptr) adpOut.Push() = *pmtnd->mtnd_pdpPath;
  }
}

// For an autorouted row this returns the path of the value shown, so copy and paste act on what
// the user sees. The pointer belongs to the node data and is valid only as long as the row, which
// is why Paste takes a copy first.
const CDataPath *CMetaTreeControl::GetFocusedRowPath(void) {
  const MetaTreeNodeData *pmtnd = guiMetaTreeNodeData(tgc_ptgnFocused);
  if (pmtnd == nullptr) return nullptr;
  const CDataPath &dp = *pmtnd->mtnd_pdpPath;
  const INDEX ctElements = dp.dp_adpeElements.Count();
  if (ctElements > 0 && (dp.dp_adpeElements[ctElements - 1].dpe_ulFlags & SMF_AUTOROUTED) &&
      pmtnd->mtnd_pdpValuePath != nullptr) {
    return pmtnd->mtnd_pdpValuePath;
  }
  return &dp;
}

void guiGetMetaTreeSelectedPaths(CBaseControl *pbc, CDataPathArray &adpOut) {
  // The null test comes first, so the type check gets a real object, and both come before the
  // downcast.
  if (CODEGUARD_FAILS(pbc != nullptr && guiIsObjectOfType(pbc, mdGetType<CMetaTreeControl>()))) return;
  static_cast<CMetaTreeControl *>(pbc)->GetSelectedDataPaths(adpOut);
}

CGuiNode *guiNewMetaTreeControl(void) {
  return guiNewControlPair<CMetaTreeControl, IMetaTreeControl>(Idents().mti_idType);
}

// Registers the command table that the router set up in OnInitializeTree refers to by name.
void guiSetupMetaTreeControl(IDENT) { guiRegisterMetaTreeClipboardCommands(); }

namespace {
// Makes the type known under the same ident that GetStyleIdent returns and guiNewMetaTreeControl
// asks for. The two function pointers create the implementation and its handle.
void StartMetaTreeControl(void) {
  guiRegisterObjectType(Idents().mti_idType, IDENT::FromText("Control.TreeGrid"),
                        &guiNewControlImplementation<CMetaTreeControl>, &guiNewControlHandle<IMetaTreeControl>,
                        &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMetaTreeControl, "MetaTreeControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartMetaTreeControl, nullptr)

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IMetaTreeControl, ITreeControl, 1)
  MD_END_CLASS()
  MD_CLASS(CMetaTreeControl, CTreeGridControl, 1)
    MD_MEMBER(SLONG, mtc_slRootStamp, 1, SMF_TEMPORARY)
  MD_END_CLASS()
}
