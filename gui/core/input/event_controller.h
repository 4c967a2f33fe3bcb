#pragma once
// Event controllers and regulators. Input reaches the GUI through three
// controllers (mouse, keyboard, command); around the normal delivery each
// consults the regulators of its top scope, highest priority first, which
// may swallow or watch an event. Captures, drags, modal dialogs, menus and
// keyboard focus are regulators. A modal run pushes a scope on every
// controller so the regulators underneath fall silent; a global regulator
// travels with the top scope.
//
// Thread of the window loop only.

#include "core/containers/dynamic_container.h"
#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "gui/core/nodes/gui_object.h"

class CEventRegulator;
class CRegulatorScope;

class IEventController : public IGuiObject {
public:
  MD_DECLARE_TYPE()
  // Each takes the controller's handle; a null handle or one that is not a
  // controller's is a code-guard report and does nothing.
  // Adds to the top scope and activates the regulator.
  static void AddRegulator(IEventController *piec, CEventRegulator *per, INDEX iPriority, BOOL bGlobal);
  // Deactivates and removes the regulator from the top scope only.
  static void RemoveRegulator(IEventController *piec, CEventRegulator *per);
  // Removes the regulator from whichever scope holds it; one in the top
  // scope is deactivated, one below it already was. FALSE when no scope
  // holds it.
  static BOOL RemoveRegulatorFromAnyScope(IEventController *piec, CEventRegulator *per);
  // A new top scope; the global regulators move up into it, the others are
  // deactivated where they are.
  static void PushScope(IEventController *piec);
  // Drops the top scope; its global regulators move down, and the
  // non-global ones of the new top are activated again.
  static void PopScope(IEventController *piec);
};

class CRegulatorHolder {
public:
  BOOL rh_bGlobal = FALSE;
  INDEX rh_iPriority = 0;
  ULONG rh_herRegulator = 0;  // weak handle; not owned
};

template <> struct ContainerElementType<CRegulatorHolder> {
  static CDataType *Get(void) { return md_pdtTypeOf<CRegulatorHolder>; }
};

class CRegulatorScope : public CObject {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CRegulatorHolder> rs_arhRegulators;  // by descending priority

  CRegulatorScope(void) { rs_arhRegulators.SetGrowStep(16); }
  void Sort(void);
};

class CEventController : public CGuiObject {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CRegulatorScope> ec_crsRegulatorStack;  // owned; the last is the top

  CEventController(void) { ec_crsRegulatorStack.SetGrowStep(16); }
  ~CEventController(void) override;
  BOOL HandleMessage(IDENT idMessage) override;
  BOOL OnPreTerminate(void) override;
  BOOL OnTerminate(void) override;
  BOOL OnDestroyed(void) override;
  virtual CRegulatorScope *CreateScope(void);
  virtual void DeleteScope(CRegulatorScope *prs);

  // The top scope, or null.
  CRegulatorScope *GetTopScope(void);
  // The weak handles of the regulators of the top scope that are of the
  // class, in consulting order; dead ones are left out. A regulator may
  // delete another while it is consulted: each is resolved again
  // (guiRegulatorFromHandle) just before it is called.
  void GetActiveRegulators(CStaticStackArray<ULONG> &aher, CDataType *pdtClass);
};

// The regulator behind a weak handle, or null once it is gone.
CEventRegulator *guiRegulatorFromHandle(ULONG herRegulator);

// The base of every regulator.
class CEventRegulator : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CEventRegulator(void) override = 0;
  // It became part of the active scope (added, or its scope is the top again).
  virtual void OnActivate(void);
  // It stopped being active (removed, or a scope was pushed over it).
  virtual void OnDeactivate(void);
};
