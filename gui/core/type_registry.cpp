/*
 * Maps type identifiers to the functions that build GUI objects, and builds controls from the
 * separate control-type registry. An object starts as a handle, gets its id, then its
 * implementation, and the two are linked; the begin and end calls later find the type's callbacks
 * again through the id kept in the handle. Controls take another path: factory, post-create
 * callbacks from the topmost ancestor down, then parent, placement, identifier, style and
 * initialisation. Types must be registered before anything asks for them.
 */
#include "gui/core/type_registry.h"

#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/nodes/creation_hooks.h"
#include "gui/core/gui_registries.h"
#include "gui/core/nodes/lookup_list.h"
#include "gui/core/nodes/node_functions.h"

namespace {
// One registered type. Registration insists on every function but the end callback, so that is the
// one pointer tested for null before it is called.
struct GuiObjectType {
  IDENT got_idType;
  IDENT got_idBaseType;
  GuiCreateImplementation got_pfCreateImplementation = nullptr;
  GuiCreateHandle got_pfCreateHandle = nullptr;
  GuiClassSetUp got_pfClassSetUp = nullptr;
  GuiCreationBracket got_pfBeginCreation = nullptr;
  GuiCreationBracket got_pfEndCreation = nullptr;
};

// A local static is built at the first call, so a registration that runs during static
// initialisation still finds a constructed table.
CGuiLookupArray<GuiObjectType, IDENT, &GuiObjectType::got_idType> &ObjectTypes(void) {
  static CGuiLookupArray<GuiObjectType, IDENT, &GuiObjectType::got_idType> gla;
  return gla;
}

BOOL IsEmpty(IDENT id) { return id.GetText()[0] == 0; }

// The record of a handle that has an implementation and a registered type.
const GuiObjectType *CreatedType(IGuiObject *pgoi) {
  // A handle without an implementation counts as not created, so the begin and end calls report it
  // instead of running callbacks on half a pair.
  if (pgoi == nullptr || pgoi->goi_pgo == nullptr) return nullptr;
  return ObjectTypes().Find(pgoi->goi_id);
}

// The post-create callbacks of the type's ancestors, topmost first, then its
// own. An unregistered ancestor ends the climb there.
void RunPostCreate(const GuiControlType &gct, CGuiNode *pgnControl, INDEX ctDepth) {
  // A registry whose parents form a loop would climb forever.
  if (ctDepth < 64 && !IsEmpty(gct.gct_idParentType)) {
    // The recursion comes before the type's own callback, which gives the order: for C with parent
    // B and grandparent A the callbacks run A, B, C. Depths 0 to 64 run, so a parent loop ends
    // after 65 callbacks.
    const GuiControlType *pgctParent = guiFindControlType(gct.gct_idParentType);
    if (pgctParent != nullptr) RunPostCreate(*pgctParent, pgnControl, ctDepth + 1);
  }
  // Each ancestor's callback receives its own type identifier, not that of the control being made.
  gct.gct_pfPostCreate(gct.gct_idType, pgnControl);
}
}  // namespace

void guiRegisterObjectType(IDENT idType, IDENT idBaseType, GuiCreateImplementation pfCreateImplementation,
                           GuiCreateHandle pfCreateHandle, GuiCreationBracket pfBeginCreation,
                           GuiCreationBracket pfEndCreation, GuiClassSetUp pfClassSetUp) {
  if (CODEGUARD_FAILS(!IsEmpty(idType) && pfCreateImplementation != nullptr && pfCreateHandle != nullptr &&
                      pfBeginCreation != nullptr && pfClassSetUp != nullptr)) {
    return;
  }
  CGuiLookupArray<GuiObjectType, IDENT, &GuiObjectType::got_idType> &gla = ObjectTypes();
  GuiObjectType *pgot = gla.Find(idType);
  const BOOL bNew = pgot == nullptr;
  BOOL bClassKnown = FALSE;
  // Several types may share one set-up function, which must run once for all of them. The search
  // has to come before the new record gets its functions, or the record would find itself and the
  // set-up would be skipped.
  for (INDEX i = 0; i < gla.Count(); i++) {
    if (gla.ElementAt(i).got_pfClassSetUp == pfClassSetUp) bClassKnown = TRUE;
  }
  if (bNew) {
    pgot = &gla.Append();
    pgot->got_idType = idType;
    pgot->got_idBaseType = idBaseType;
  }
  pgot->got_pfCreateImplementation = pfCreateImplementation;
  pgot->got_pfCreateHandle = pfCreateHandle;
  pgot->got_pfClassSetUp = pfClassSetUp;
  pgot->got_pfBeginCreation = pfBeginCreation;
  pgot->got_pfEndCreation = pfEndCreation;
  // Last, when the record is complete, so a set-up that looks up its own type finds it. The record
  // pointer is not used afterwards, so the set-up may also register further types.
  if (bNew && !bClassKnown) pfClassSetUp();
}

void guiNoCreationBracket(IDENT, IGuiObject *) {}
void guiNoClassSetUp(void) {}

IGuiObject *guiCreateObject(IDENT idType) {
  const GuiObjectType *pgot = ObjectTypes().Find(idType);
  if (CODEGUARD_FAILS(pgot != nullptr)) return nullptr;
  // Copies: a factory may register types and move the records.
  const GuiCreateHandle pfCreateHandle = pgot->got_pfCreateHandle;
  const GuiCreateImplementation pfCreateImplementation = pgot->got_pfCreateImplementation;
  IGuiObject *pgoi = pfCreateHandle();
  if (CODEGUARD_FAILS(pgoi != nullptr)) return nullptr;
  // The begin and end calls find the type's record by this id, so it must be set before either
  // runs.
  pgoi->goi_id = idType;
  CGuiObject *pgo = pfCreateImplementation();
  if (CODEGUARD_FAILS(pgo != nullptr)) return nullptr;
  guiLinkObject(pgo, pgoi);
  return pgoi;
}

void guiBeginObjectCreation(IGuiObject *pgoi) {
  const GuiObjectType *pgot = CreatedType(pgoi);
  if (CODEGUARD_FAILS(pgot != nullptr)) return;
  pgot->got_pfBeginCreation(pgoi->goi_id, pgoi);
}

void guiEndObjectCreation(IGuiObject *pgoi) {
  const GuiObjectType *pgot = CreatedType(pgoi);
  if (CODEGUARD_FAILS(pgot != nullptr)) return;
  const GuiCreationBracket pfEndCreation = pgot->got_pfEndCreation;
  if (pfEndCreation != nullptr) pfEndCreation(pgoi->goi_id, pgoi);
  // The hooks run even when the type has no end callback.
  guiRunCreationHooks(pgoi);
}

IDENT guiGetObjectBaseType(IDENT idType) {
  const GuiObjectType *pgot = ObjectTypes().Find(idType);
  return pgot != nullptr ? pgot->got_idBaseType : IDENT();
}

// Only the end is automatic: the creator still calls guiBeginObjectCreation itself. A null handle
// is accepted and makes the destructor do nothing, so the result of a failed creation can be
// passed in.
CGuiObjectCreation::CGuiObjectCreation(IGuiObject *pgoi) : goc_pgoi(pgoi) {}

CGuiObjectCreation::~CGuiObjectCreation(void) {
  if (goc_pgoi != nullptr) guiEndObjectCreation(goc_pgoi);
}

CGuiNode *guiNewControlOfType(IDENT idControlType) {
  const GuiControlType *pgct = guiFindControlType(idControlType);
  if (pgct == nullptr) conFatalError("Usage of unregistered control type '%1'\n", idControlType.GetText());
  // A copy, so the factory and the callbacks can change the registry without touching the record
  // in use here.
  const GuiControlType gct = *pgct;
  CGuiNode *pgnControl = gct.gct_pfFactory();
  if (pgnControl != nullptr) RunPostCreate(gct, pgnControl, 0);
  return pgnControl;
}

CGuiNode *guiCreateControlImpl(CGuiNode *pgnParent, IDENT idControlType, const CGNodeRect &rcPlacement,
                               IDENT idIdentifier) {
  CGuiNode *pgnControl = guiNewControlOfType(idControlType);
  if (CODEGUARD_FAILS(pgnControl != nullptr)) return nullptr;
  // Initialisation comes last because it must find the parent, placement, identifier and style
  // already set.
  guiCallNodeOnCreate(pgnControl);
  guiSetNodeParent(pgnControl, pgnParent);
  guiApplyNodePlacement(pgnControl, rcPlacement);
  guiSetNodeIdentifier(pgnControl, idIdentifier);
  // A control type's factory may return a node that is not a CBaseControl; such a node has no
  // style to build, and the cast below would be invalid for it.
  if (guiIsObjectOfType(pgnControl, mdGetType<CBaseControl>())) {
    static_cast<CBaseControl *>(pgnControl)->BuildStyle(idControlType);
  }
  guiInitializeNode(pgnControl);
  return pgnControl;
}

CGuiNode *guiCreateControlAt(CGuiNode *pgnParent, IDENT idControlType, const Box2l &boxCodes, IDENT idIdentifier) {
  CGNodeRect rc;
  guiRectFromCodes(rc, boxCodes);
  return guiCreateControlImpl(pgnParent, idControlType, rc, idIdentifier);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(GNodeAlignH, 0)
    MD_VALUE(GNAH_LEFT, "Left")
    MD_VALUE(GNAH_CENTER, "Center")
    MD_VALUE(GNAH_RIGHT, "Right")
  MD_END_ENUM()
  MD_ENUM(GNodeAlignV, 0)
    MD_VALUE(GNAV_TOP, "Top")
    MD_VALUE(GNAV_CENTER, "Center")
    MD_VALUE(GNAV_BOTTOM, "Bottom")
  MD_END_ENUM()
  MD_STRUCT(CGNodeAlign, 1)
    MD_MEMBER(GNodeAlignH, gna_gnah, 1, 0)
    MD_MEMBER(GNodeAlignV, gna_gnav, 2, 0)
  MD_END_CLASS()
}
