#pragma once
// What every augment kind shares: the kind is a handle class I and an
// implementation class C, registered by a service under "Augment.<Kind>"
// below "Augment.Base"; guiGet<Kind>Augment finds it on a host and
// guiAdd<Kind>Augment creates and attaches it. Each kind's file writes those
// two functions with the helpers here, so the code-guard places stay the
// kind's own (a template's report site exists once per instantiation).
//
// Handle operations are static functions taking the handle, so that a null
// or foreign handle is a report and a neutral answer, never a call on null.

#include "core/errors/code_guard.h"
#include "core/ident/ident.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/type_registry.h"

// The base type every augment kind is registered under; nothing is
// registered as that type itself.
inline IDENT guiAugmentBaseType(void) { return IDENT::FromText("Augment.Base"); }

// The implementation of the handle when it is of class C; null otherwise,
// without a report (each operation reports at its own place).
template <class C> C *guiAugmentOf(IGuiObject *pgoi) { return guiGetTypedImpl<C>(pgoi); }

// The node's augment of the kind as handle I; null when it has none or the
// one found is of another class. A null node is the core lookup's report.
template <class I> I *guiGetNodeAugmentOfKind(CGuiNode *pgn, IDENT idKind) {
  CGNAugment *pgna = guiFindNodeAugment(pgn, idKind);
  IGuiObjectAugment *pgoai = guiGetAugmentInterface(pgna);
  return guiIsObjectOfType(pgoai, mdGetType<I>()) ? static_cast<I *>(pgoai) : nullptr;
}

// The same for kinds that attach to any GUI object.
template <class I> I *guiGetObjectAugmentOfKind(CGuiObject *pgo, IDENT idKind) {
  if (pgo == nullptr) return nullptr;
  IGuiObjectAugment *pgoai = guiGetAugmentInterface(guiFindAugment(pgo, idKind));
  return guiIsObjectOfType(pgoai, mdGetType<I>()) ? static_cast<I *>(pgoai) : nullptr;
}

// Creates an augment of the kind, attaches it to the host and runs fApply
// (the kind's extra arguments) on the new handle, all inside the object's
// creation, which is closed on every way out, an exception included. The
// caller has refused a null host and one that has the kind already. Null
// after a report when nothing of class I could be made.
template <class I, class Apply> I *guiCreateAttachedAugment(CGuiObject *pgoHost, IDENT idKind, Apply fApply) {
  I *pi = guiCreateObjectOfClass<I>(idKind);
  if (pi != nullptr) guiBeginObjectCreation(pi);
  CGuiObjectCreation goc(pi);
  if (CODEGUARD_FAILS(pi != nullptr)) return nullptr;
  guiAttachAugment(pgoHost, guiGetObjectAugmentImpl(pi));
  fApply(pi);
  return pi;
}

template <class I> I *guiCreateAttachedAugment(CGuiObject *pgoHost, IDENT idKind) {
  return guiCreateAttachedAugment<I>(pgoHost, idKind, [](I *) {});
}

// The factories of the kind's type record.
template <class C> CGuiObject *guiNewAugmentImplementation(void) { return new (mdGetType<C>()) C; }
template <class I> IGuiObject *guiNewAugmentHandle(void) { return new (mdGetType<I>()) I; }

// The kind's type record: its identifier, "Augment.Base", the two factories,
// no begin or end of creation of its own, and the one-time class set-up.
template <class C, class I> void guiRegisterAugmentType(IDENT idKind, GuiClassSetUp pfClassSetUp = &guiNoClassSetUp) {
  guiRegisterObjectType(idKind, guiAugmentBaseType(), &guiNewAugmentImplementation<C>, &guiNewAugmentHandle<I>,
                        &guiNoCreationBracket, nullptr, pfClassSetUp);
}
