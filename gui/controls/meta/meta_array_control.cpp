/*
 * Keeps the resize and reorder buttons of an array value and carries out what they ask.
 * OnDataChanged builds the buttons from the value's type and flags, and a press reaches OnButton,
 * which picks the method by the button's identifier. Add extends the values directly or, with
 * several classes to choose from, opens the menu, whose choice comes back through HandleMessage to
 * CreateResource. Delete and Move take their element indices from the rows selected in the parent
 * tree. An edit resolves the data path and then, value by value, runs guiDataPathNotify, the
 * change and guiDataPathWrite in that order.
 */
#include "gui/controls/meta/meta_array_control.h"

#include <algorithm>
#include <vector>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/container_layout.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/types/type_derivation.h"
#include "core/meta/types/type_registry.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/controls/meta/common_value_type.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/meta_pointer_control.h"
#include "gui/controls/meta/meta_tree_control.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_node.h"

namespace {
constexpr SLONG FAR_EDGE = 300000;  // placement code of the parent's far edge
constexpr SLONG BUTTON_WIDTH = 12;

struct ArrayIdents {
  IDENT ai_idType = IDENT::FromText("Control.MetaArray");
  IDENT ai_idMenu = IDENT::FromText("Menu.Default");
  IDENT ai_idCreate = IDENT::FromText("Message.CreateResource");
  IDENT ai_idButton = IDENT::FromText("Control.Button_Flat");
  IDENT ai_idExecute = IDENT::FromText("Execute event");
  IDENT ai_idDelete = IDENT::FromText("Ident.Delete_MAC");
  IDENT ai_idMoveUp = IDENT::FromText("Ident.MoveUp_MAC");
  IDENT ai_idMoveDown = IDENT::FromText("Ident.MoveDown_MAC");
  IDENT ai_idAdd = IDENT::FromText("Ident.Add_MAC");
};
// Built on the first call and shared from then on, so the identifiers are not looked up during
// static initialization.
const ArrayIdents &Idents(void) {
  static const ArrayIdents ai;
  return ai;
}

// A null type gives FALSE, so the result of a type lookup can be passed in untested.
BOOL IsArrayKind(const CDataType *pdt) {
  return pdt != nullptr && (pdt->dt_slKind == DTT_STATICARRAY || pdt->dt_slKind == DTT_STATICSTACKARRAY ||
                            pdt->dt_slKind == DTT_DYNAMICCONTAINER);
}

// The element count of an array value.
INDEX ElementCount(CDataType *pdt, void *pv) {
  // The kinds keep their counts in different places; for a stack array it is the used count.
  // Whatever is neither of the first two is read as a container, so callers must have passed
  // IsArrayKind first.
  if (pdt->dt_slKind == DTT_STATICARRAY) return static_cast<const CAnyStaticArray *>(pv)->sa_ctCount;
  if (pdt->dt_slKind == DTT_STATICSTACKARRAY) return static_cast<const CAnyStackArray *>(pv)->ssa_ctUsed;
  return static_cast<const CAnyContainer *>(pv)->Count();
}

ULONG OnButton(void *pvControl, CGuiObject *pgoButton) {
  CMetaArrayControl *pmac = static_cast<CMetaArrayControl *>(pvControl);
  const ArrayIdents &ai = Idents();
  const IDENT idButton = guiGetControlIdentifier(static_cast<CGuiNode *>(pgoButton));
  // The identifier is the only link between a button and its action. A button whose identifier
  // OnDataChanged has cleared matches none of these and does nothing.
  if (idButton == ai.ai_idAdd) {
    pmac->Add();
  } else if (idButton == ai.ai_idDelete) {
    pmac->Delete();
  } else if (idButton == ai.ai_idMoveUp) {
    pmac->MoveUp();
  } else if (idButton == ai.ai_idMoveDown) {
    pmac->MoveDown();
  }
  return 1;
}

// Menu fillers are plain functions; this one leads back to the control that BuildStyle registered
// with it.
SLONG FillArrayMenu(void *pvControl, IMenuNode *pmn) {
  static_cast<CMetaArrayControl *>(pvControl)->FillMenu(pmn);
  return 0;
}

void CreatableClasses(CDataType *pdtContainer, CDynamicContainer<CDataType> &cdt) {
  mdGetCreatableDerivedTypes(cdt, CDataType::GetInnerType(pdtContainer));
}

// An owning container's element takes its object with it: the pointer alone
// would leave the object nobody's. Several edited containers may hold the
// same object; it goes once.
void DeleteOwnedObject(void *pvObject, CDataType *pdtContainer, std::vector<void *> &apvDeleted) {
  // An empty slot has no object to delete and is not recorded either.
  if (pvObject == nullptr) return;
  if (std::find(apvDeleted.begin(), apvDeleted.end(), pvObject) != apvDeleted.end()) return;
  apvDeleted.push_back(pvObject);
  CDataType *pdtElement = CDataType::GetInnerType(pdtContainer);
  // The object is deleted as the class it really is; the container's element type, which may be
  // only a base, serves when no dynamic type is found.
  const CMetaPointer mpDynamic = mdGetObjectDynamicPointer(pdtElement, pvObject);
  if (mpDynamic.IsValid()) {
    mdDeleteObject(mpDynamic.mp_pdtType, mpDynamic.mp_pvObject);
  } else {
    mdDeleteObject(pdtElement, pvObject);
  }
}

// Appends a new object of the class to a dynamic container, growing its
// storage by the container's step when it is full.
void AppendObject(void *pvContainer, CDataType *pdtClass) {
  // Creation comes before Push: if it throws, the container has not gained a slot without an
  // object.
  const CMetaPointer mp = mdCreateObject(pdtClass);
  static_cast<CAnyContainer *>(pvContainer)->Push() = mp.mp_pvObject;
}
}  // namespace

CMetaArrayControl::CMetaArrayControl(void) { bc_ulControlFlags |= BCF_SYNC_ALLWAYS; }

void CMetaArrayControl::BuildStyle(IDENT) {
  const ArrayIdents &ai = Idents();
  // This is the menu that Add opens when the container can hold more than one creatable class;
  // FillMenu supplies its items.
  IMenuAugment *pma = guiAddMenuAugment(this, ai.ai_idMenu);
  const CCustomMenuFiller cmf(this, &FillArrayMenu);
  IMenuAugment::SetMenuFiller(pma, &cmf, ai.ai_idMenu);
  guiAddSelectionAugment(this);
}

void CMetaArrayControl::OnDataChanged(void) {
  const ArrayIdents &ai = Idents();
  for (IDENT idButton : {ai.ai_idDelete, ai.ai_idMoveUp, ai.ai_idMoveDown, ai.ai_idAdd}) {
    // Old buttons go before the value is looked at, so a value that turns out not to be an array
    // is left with none. Clearing the identifier first keeps the next lookup from finding the same
    // button again, which would keep the loop running if termination did not detach it at once.
    for (CBaseControl *pbc = guiFindControlAnywhere(this, idButton); pbc != nullptr;
         pbc = guiFindControlAnywhere(this, idButton)) {
      guiSetNodeIdentifier(pbc, IDENT());
      guiTerminateNode(pbc);
    }
  }
  CDataType *pdt = guiGetCommonValueType(bc_pdpDataPath->ResolveAll());
  if (CODEGUARD_FAILS(IsArrayKind(pdt))) return;
  const ULONG ulFlags = guiGetCommonFlags(bc_pdpDataPath->GetAllFlags());
  // With code names forced, both groups of buttons appear whatever the member's flags say.
  const BOOL bForce = guiForceMDCodeNames();
  const BOOL bResize = (ulFlags & SMF_RESIZE) || bForce;
  const BOOL bRearrange = (ulFlags & SMF_REARRANGE) || bForce;
  // Both offsets count leftwards from the parent's right edge, so slLeft is the larger one.
  const auto Button = [&](IDENT idButton, const char *strIcon, SLONG slLeft, SLONG slRight) {
    CBaseControl *pbc =
        guiCreateControl(this, ai.ai_idButton, Box2l{FAR_EDGE - slLeft, 0, FAR_EDGE - slRight, FAR_EDGE}, idButton);
    if (pbc == nullptr) return;
    guiSetControlIcon(pbc, IDENT::FromText(strIcon), IDENT());
    guiSubscribeEvent(pbc, ai.ai_idExecute, this, &OnButton, "Desc.MetaArrayControl");
  };
  // c is the offset at which the next button starts, counted from the right edge. Buttons are 12
  // wide but step by 11, so neighbours share one unit. With both permissions Delete spans 12 to 0,
  // Move up 23 to 11, Move down 34 to 22, and Add, with c at 33, 45 to 33. With resizing alone Add
  // spans 23 to 11.
  SLONG c = 0;
  if (bResize) {
    Button(ai.ai_idDelete, "Icon.Delete_Enabled", BUTTON_WIDTH + c, c);
    c = 11;
  }
  if (bRearrange) {
    Button(ai.ai_idMoveUp, "Icon.MoveUp_Enabled", BUTTON_WIDTH + c, c);
    Button(ai.ai_idMoveDown, "Icon.MoveDown_Enabled", 23 + c, 11 + c);
    c += 22;
  }
  if (bResize) Button(ai.ai_idAdd, "Icon.Add_Enabled", BUTTON_WIDTH + c, c);
}

void CMetaArrayControl::FillMenu(IMenuNode *pmn) {
  // Only a dynamic container has classes to choose from; the two array kinds grow by plain
  // elements, and Add does not open the menu for them.
  CDataType *pdt = guiGetCommonValueType(bc_pdpDataPath->ResolveAll());
  if (CODEGUARD_FAILS(pdt != nullptr && pdt->dt_slKind == DTT_DYNAMICCONTAINER)) return;
  guiAddCreatableClassItems(pmn, CDataType::GetInnerType(pdt), Idents().ai_idCreate, this);
}

BOOL CMetaArrayControl::HandleMessage(IDENT idMessage) {
  if (idMessage != Idents().ai_idCreate) return CBaseControl::HandleMessage(idMessage);
  // The chosen menu item sends the class name as argument 0; without a usable name the message
  // counts as unhandled.
  const CString strClass = guiGetArgumentString(0);
  if (CODEGUARD_FAILS(guiArgumentsOk() && !strClass.IsEmpty())) return FALSE;
  CreateResource(strClass);
  return TRUE;
}

void CMetaArrayControl::Add(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  CDataType *pdt = guiGetCommonValueType(amp);
  if (CODEGUARD_FAILS(IsArrayKind(pdt))) return;
  CDataType *pdtClass = nullptr;
  // A container needs a class for its new object. None creatable means nothing to add, a single
  // one is taken without asking, and from two up the menu decides and this call ends without a
  // change.
  if (pdt->dt_slKind == DTT_DYNAMICCONTAINER) {
    CDynamicContainer<CDataType> cdt;
    CreatableClasses(pdt, cdt);
    if (cdt.Count() >= 2) {
      IMenuAugment::SpawnMenu(guiGetMenuAugment(this), Idents().ai_idMenu, nullptr);
      return;
    }
    if (cdt.Count() == 0) return;
    pdtClass = cdt[0];
  }
  for (INDEX i = 0; i < amp.Count(); i++) {
    // Invalid entries are skipped rather than removed, because i indexes the resolved values and
    // the data path alike.
    if (!amp[i].IsValid()) continue;
    guiDataPathNotify(*bc_pdpDataPath, i);
    // A failure is logged and stays with its own value: the write below still follows the notify,
    // and the remaining values get their turn.
    try {
      void *pv = amp[i].mp_pvObject;
      if (pdt->dt_slKind == DTT_STATICARRAY) {
        // A static array is resized to its exact new count, so 3 elements become 4.
        mdResizeStaticArray(pdt, pv, ElementCount(pdt, pv) + 1);
      } else if (pdt->dt_slKind == DTT_STATICSTACKARRAY) {
        mdGrowStackArray(pdt, pv, 1);
      } else {
        AppendObject(pv, pdtClass);
      }
    } catch (const QuorvelEngine::CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
}

void CMetaArrayControl::CreateResource(const CString &strClass) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  CDataType *pdt = guiGetCommonValueType(amp);
  if (CODEGUARD_FAILS(pdt != nullptr && pdt->dt_slKind == DTT_DYNAMICCONTAINER)) return;
  // Only a class the container may hold: another would break its type.
  CDataType *pdtClass = mdFindDataTypeByName(strClass.Text());
  if (CODEGUARD_FAILS(CDataType::IsDerivedFrom(pdtClass, CDataType::GetInnerType(pdt)))) return;
  // Each valid container gets an object of its own; they do not share one.
  for (INDEX i = 0; i < amp.Count(); i++) {
    if (!amp[i].IsValid()) continue;
    guiDataPathNotify(*bc_pdpDataPath, i);
    try {
      AppendObject(amp[i].mp_pvObject, pdtClass);
    } catch (const QuorvelEngine::CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
}

BOOL CMetaArrayControl::GetSelectedElements(CStaticStackArray<INDEX> &aiElements) {
  // The element indices come from the tree's selection, so the control is of use only as a direct
  // child of a tree grid with the meta tree style.
  CBaseControl *pbcParent = guiAsControl(guiGetNodeParent(this));
  if (pbcParent == nullptr || guiAsTreeGrid(pbcParent) == nullptr ||
      guiGetControlStyle(pbcParent) != IDENT::FromText("Control.MetaTree")) {
    conWarning("Meta array control must be parented to meta tree control\n");
    return FALSE;
  }
  CDataPathArray adp;
  guiGetMetaTreeSelectedPaths(pbcParent, adp);
  for (INDEX i = adp.Count() - 1; i >= 0; i--) {
    // The tree's selection may include rows of other members; only paths below this control's own
    // path count.
    if (!bc_pdpDataPath->IsParentOf(adp[i])) continue;
    const CStaticStackArray<CDataPathElement> &adpe = adp[i].dp_adpeElements;
    // The last step of a row's path carries the element index: a path ending in element 4 yields
    // 4.
    aiElements.Push() = adpe[adpe.Count() - 1].dpe_iElement;
  }
  return TRUE;
}

void CMetaArrayControl::Delete(void) {
  CStaticStackArray<INDEX> aiElements;
  if (!GetSelectedElements(aiElements)) return;
  // Declared outside both loops, so an object met again in another container or under another
  // selected index is not deleted twice.
  std::vector<void *> apvDeleted;
  for (INDEX iSelected = 0; iSelected < aiElements.Count(); iSelected++) {
    const INDEX iElement = aiElements[iSelected];
    CStaticStackArray<CMetaPointer> amp;
    // Resolved anew for each index, so that no pointer obtained before the previous removal and
    // write is used again.
    bc_pdpDataPath->ResolveAllInto(amp);
    CDataType *pdt = guiGetCommonValueType(amp);
    if (CODEGUARD_FAILS(IsArrayKind(pdt))) return;
    for (INDEX i = 0; i < amp.Count(); i++) {
      if (!amp[i].IsValid()) continue;
      void *pv = amp[i].mp_pvObject;
      guiDataPathNotify(*bc_pdpDataPath, i);
      // Edited arrays may differ in length: index 5 is removed from an array of 8 and leaves one
      // of 3 alone. The notify and the write run in both cases.
      if (iElement >= 0 && iElement < ElementCount(pdt, pv)) {
        if (pdt->dt_slKind == DTT_STATICARRAY) {
          mdRemoveStaticArrayElement(pdt, pv, iElement);
        } else if (pdt->dt_slKind == DTT_STATICSTACKARRAY) {
          mdRemoveStackArrayElement(pdt, pv, iElement);
        } else {
          // The object is fetched through its slot, so this must come before the slot is removed.
          // Without SMF_OWNED only the slot goes and the object lives on.
          if (bc_pdpDataPath->GetFlags(i) & SMF_OWNED) {
            DeleteOwnedObject((*static_cast<CAnyContainer *>(pv))[iElement], pdt, apvDeleted);
          }
          mdRemoveContainerElement(pdt, pv, iElement);
        }
      }
      guiDataPathWrite(*bc_pdpDataPath, i);
    }
  }
}

void CMetaArrayControl::MoveUp(void) { Move(TRUE); }
void CMetaArrayControl::MoveDown(void) { Move(FALSE); }

void CMetaArrayControl::Move(BOOL bUp) {
  CStaticStackArray<INDEX> aiElements;
  if (!GetSelectedElements(aiElements)) return;
  BOOL bHandled = FALSE;
  for (INDEX iSelected = 0; iSelected < aiElements.Count(); iSelected++) {
    const INDEX iElement = aiElements[iSelected];
    CStaticStackArray<CMetaPointer> amp;
    bc_pdpDataPath->ResolveAllInto(amp);
    CDataType *pdt = guiGetCommonValueType(amp);
    if (CODEGUARD_FAILS(IsArrayKind(pdt))) return;
    for (INDEX i = 0; i < amp.Count(); i++) {
      if (!amp[i].IsValid()) continue;
      void *pv = amp[i].mp_pvObject;
      // A value too short for the index is passed over before the notify, so unlike in Delete it
      // is neither announced nor written.
      if (iElement < 0 || ElementCount(pdt, pv) <= iElement) continue;
      guiDataPathNotify(*bc_pdpDataPath, i);
      if (pdt->dt_slKind == DTT_STATICARRAY) {
        (bUp ? mdMoveStaticArrayElementEarlier : mdMoveStaticArrayElementLater)(pdt, pv, iElement);
      } else if (pdt->dt_slKind == DTT_STATICSTACKARRAY) {
        (bUp ? mdMoveStackArrayElementEarlier : mdMoveStackArrayElementLater)(pdt, pv, iElement);
      } else {
        (bUp ? mdMoveContainerElementEarlier : mdMoveContainerElementLater)(pdt, pv, iElement);
      }
      guiDataPathWrite(*bc_pdpDataPath, i);
      bHandled = TRUE;
    }
  }
  // When no value held a selected index, the tree's selection and focus stay as they are.
  if (!bHandled) return;
  // The selection follows the moved elements: the rebuild restores it by path.
  CTreeGridControl *ptgc = guiAsTreeGrid(guiGetNodeParent(this));
  // The parent needs no null test here: GetSelectedElements has already turned away one that is
  // not a tree grid.
  CStaticStackArray<CTreeGridNode *> aptgn;
  ptgc->GetSelectedNodes(aptgn);
  const INDEX ct = aptgn.Count();
  for (INDEX iRow = 0; iRow < ct; iRow++) {
    // The walk starts at the end the rows move towards. With rows 1 and 2 listed in order and
    // moving up, 1 hands its selection to 0 and then 2 to 1; the other way round, 2 would select 1
    // and the next step would deselect it again.
    CTreeGridNode *ptgn = aptgn[bUp ? iRow : ct - 1 - iRow];
    const BOOL bSelected = ptgc->IsNodeSelected(ptgn);
    // Both states are read before DeselectNode, so that deselecting cannot influence them.
    const BOOL bFocused = ptgc->tgc_ptgnFocused == ptgn;
    if (bSelected) ptgc->DeselectNode(ptgn);
    CTreeGridNode *ptgnOther = bUp ? ptgc->GetPrevSibling(ptgn) : ptgc->GetNextSibling(ptgn);
    if (ptgnOther == nullptr) continue;
    if (bFocused) ptgc->SetFocusedNode(ptgnOther);
    if (bSelected) ptgc->SelectNode(ptgnOther);
  }
  ptgc->RefreshTree();
}

CGuiNode *guiNewMetaArrayControl(void) {
  return guiNewControlPair<CMetaArrayControl, IBaseControl>(Idents().ai_idType);
}

// No members are declared because the class adds no fields to its base; its state is the data path
// and the buttons built from it.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CMetaArrayControl, CBaseControl, 1)
  MD_END_CLASS()
}
