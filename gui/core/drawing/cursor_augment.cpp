/*
 * Gives a GUI node an augment that says which cursor it wants. The cursor is either the top of a
 * stack of identifiers or, in custom mode, the answer to a message sent to the node. The service
 * registers the augment type, guiAddCursorAugment creates and attaches one, and the static
 * ICursorAugment methods reach the CCursorAugment behind the handle through AugmentOf.
 */
#include "gui/core/drawing/cursor_augment.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/type_registry.h"

namespace {
// Registration, creation, the constructor's goa_idIdentifier and the node lookup all use this
// text, so they cannot drift apart.
const char *const CURSOR_AUGMENT = "Augment.Cursor";

// The type is checked before the downcast; a handle to another kind of augment gives null, which
// the callers guard against.
CCursorAugment *AugmentOf(ICursorAugment *pica) {
  CGuiObjectAugment *pgoa = guiGetObjectAugmentImpl(pica);
  return guiIsObjectOfType(pgoa, mdGetType<CCursorAugment>()) ? static_cast<CCursorAugment *>(pgoa) : nullptr;
}

CGuiObject *NewImplementation(void) { return new (mdGetType<CCursorAugment>()) CCursorAugment; }
IGuiObject *NewHandle(void) { return new (mdGetType<ICursorAugment>()) ICursorAugment; }

void StartCursorAugment(void) {
  guiRegisterObjectType(IDENT::FromText(CURSOR_AUGMENT), IDENT::FromText("Augment.Base"), &NewImplementation,
                        &NewHandle, &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCursorAugment, "CursorAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartCursorAugment,
            nullptr)

CCursorAugment::CCursorAugment(void) {
  goa_idIdentifier = IDENT::FromText(CURSOR_AUGMENT);
  ca_aidCursorStack.SetGrowStep(16);
}

// Equal identifiers are not merged, so each push needs its own pop.
void ICursorAugment::PushCursor(ICursorAugment *pica, IDENT idCursor) {
  CCursorAugment *pca = AugmentOf(pica);
  if (CODEGUARD_FAILS(pca != nullptr)) return;
  pca->ca_aidCursorStack.Push(idCursor);
}

void ICursorAugment::PopCursor(ICursorAugment *pica) {
  CCursorAugment *pca = AugmentOf(pica);
  if (CODEGUARD_FAILS(pca != nullptr)) return;
  CStaticStackArray<IDENT> &aid = pca->ca_aidCursorStack;
  // Popping an empty stack does nothing. The top goes whatever it is, so nested users must pop in
  // reverse order.
  if (aid.Count() > 0) aid.RemoveAt(aid.Count() - 1);
}

void ICursorAugment::SetCustomCursor(ICursorAugment *pica, BOOL bCustom) {
  CCursorAugment *pca = AugmentOf(pica);
  if (CODEGUARD_FAILS(pca != nullptr)) return;
  pca->ca_bCustomCursor = bCustom;
}

IDENT ICursorAugment::GetCursorType(ICursorAugment *pica) {
  CCursorAugment *pca = AugmentOf(pica);
  if (CODEGUARD_FAILS(pca != nullptr)) return IDENT();
  // Custom mode bypasses the stack without emptying it, so the old cursor returns when the mode is
  // switched off.
  if (!pca->ca_bCustomCursor) {
    const CStaticStackArray<IDENT> &aid = pca->ca_aidCursorStack;
    return aid.Count() > 0 ? aid[aid.Count() - 1] : IDENT();
  }
  // The message gets a pointer to this local string to write the cursor name into. If it is left
  // empty, the result is the null identifier.
  CString strCursor;
  guiPushArguments();
  guiPushArgumentPointer(CMetaPointer(mdGetType<CString>(), &strCursor));
  guiSendMessage(pca->gna_pgnNode, IDENT::FromText("Message.GetCursorType"));
  guiPopArguments();
  return strCursor.IsEmpty() ? IDENT() : IDENT::FromText(strCursor.Text());
}

ICursorAugment *guiGetCursorAugment(CGuiNode *pgn) {
  if (pgn == nullptr) return nullptr;
  CGNAugment *pgna = guiFindNodeAugment(pgn, IDENT::FromText(CURSOR_AUGMENT));
  if (!guiIsObjectOfType(pgna, mdGetType<CCursorAugment>())) return nullptr;
  return static_cast<ICursorAugment *>(guiGetAugmentInterface(pgna));
}

ICursorAugment *guiAddCursorAugment(CGuiNode *pgn, IDENT idCursor) {
  // A node holds at most one cursor augment; a second request trips the guard and returns null.
  if (CODEGUARD_FAILS(pgn != nullptr && guiGetCursorAugment(pgn) == nullptr)) return nullptr;
  IGuiObject *pgoi = guiCreateObject(IDENT::FromText(CURSOR_AUGMENT));
  if (CODEGUARD_FAILS(pgoi != nullptr && guiIsObjectOfType(pgoi, mdGetType<ICursorAugment>()))) return nullptr;
  guiBeginObjectCreation(pgoi);
  // Lives until the function returns, so attaching and the first push both happen within the
  // creation scope.
  CGuiObjectCreation goc(pgoi);
  ICursorAugment *pica = static_cast<ICursorAugment *>(pgoi);
  guiAttachAugment(pgn, guiGetObjectAugmentImpl(pgoi));
  // A null identifier is not pushed, leaving the stack empty.
  if (idCursor != IDENT()) ICursorAugment::PushCursor(pica, idCursor);
  return pica;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ICursorAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CCursorAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, ca_bCustomCursor, 1, 0)
    MD_MEMBER(BOOL, ca_bClientOnly, 2, 0)
    MD_MEMBER(CStaticStackArray<IDENT>, ca_aidCursorStack, 3, 0)
  MD_END_CLASS()
}
