#pragma once
// GUI objects. Every GUI thing is a pair: a small script-visible handle
// (IGuiObject and its derived I-classes) and the implementation (CGuiObject
// and its derived C-classes). The implementation carries a private record
// with its flags, its handle, its subscriptions and its attached augments.
//
// Objects are never deleted directly: whoever created one terminates it, in a
// fixed order that handlers rely on, and deferred destruction deletes it
// later, outside any message dispatch.
//
// GUI thread only; nothing here locks.

#include "core/containers/dynamic_container.h"
#include "core/ident/ident.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

class CGuiObject;
class CGuiObjectAugment;
class CICEHolder;

enum GuiObjectFlags : ULONG {
  GOF_DESTROYING = 2,  // while the termination sequence runs
  GOF_DESTROYED = 4,   // queued for deferred destruction
};

// The handle base. Not reference counted; deleted with its implementation.
class IGuiObject : public CObject {
public:
  MD_DECLARE_TYPE()
  IDENT goi_id;                   // the type identifier the pair was created with
  CGuiObject *goi_pgo = nullptr;  // null once the implementation was deleted

  ~IGuiObject(void) override = 0;

  // guiSendMessageImpl through the handle; FALSE without an implementation.
  BOOL SendMessage(IDENT idMessage);
  // guiTerminateObject of the implementation.
  void Terminate(void);
};

class CGuiObjectPrivate {
public:
  ULONG gop_ulFlags = 0;                                  // GuiObjectFlags
  IGuiObject *gop_pgoi = nullptr;                         // owned
  CICEHolder *gop_piceh = nullptr;                        // owned
  CDynamicContainer<CGuiObjectAugment> gop_cgopAugments;  // attach order; not owned

  CGuiObjectPrivate(void);
  // Clears the handle's implementation, then deletes the handle through its
  // own data type, and the subscription holder.
  ~CGuiObjectPrivate(void);
  CGuiObjectPrivate(const CGuiObjectPrivate &) = delete;
  CGuiObjectPrivate &operator=(const CGuiObjectPrivate &) = delete;
};

// The implementation base.
class CGuiObject : public CObject {
public:
  MD_DECLARE_TYPE()
  CGuiObjectPrivate *go_pgop;  // owned

  CGuiObject(void);
  ~CGuiObject(void) override = 0;
  CGuiObject(const CGuiObject &) = delete;
  CGuiObject &operator=(const CGuiObject &) = delete;

  // The message's own handling; subscribers of the identifier follow.
  virtual BOOL HandleMessage(IDENT idMessage);
  virtual BOOL OnPreTerminate(void);
  virtual BOOL OnTerminate(void);
  virtual BOOL OnDestroyed(void);
};

// Null arguments are code guards with the neutral result.
CGuiObject *guiGetObjectImpl(IGuiObject *pgoi);
CGuiObject *guiGetObjectImplNoCheck(IGuiObject *pgoi);
IGuiObject *guiGetObjectInterface(CGuiObject *pgo);
CICEHolder *guiGetObjectEventHolder(CGuiObject *pgo);
void guiLinkObject(CGuiObject *pgo, IGuiObject *pgoi);
// HandleMessage, then always the simple subscriptions of the identifier; the
// OR of both.
BOOL guiSendMessageImpl(CGuiObject *pgo, IDENT idMessage);
// A null object counts as terminated.
BOOL guiIsObjectTerminated(CGuiObject *pgo);
CMetaPointer guiGetObjectMetaPointer(IGuiObject *pgoi);

// Augments of an object.
CGuiObjectAugment *guiFindAugment(CGuiObject *pgo, IDENT idAugment);
BOOL guiAttachAugment(CGuiObject *pgo, CGuiObjectAugment *pgoa);
void guiDetachAugment(CGuiObject *pgo, CGuiObjectAugment *pgoa);
void guiCollectAugments(CGuiObject *pgo, CStaticStackArray<CGuiObjectAugment *> &apgoa);

// The termination sequence; the object stays allocated, its handle valid,
// until deferred destruction deletes it.
void guiTerminateObject(CGuiObject *pgo);
// Deletes every terminated object in the order termination queued them.
void guiRunDeferredDestruction(void);
// The number of objects waiting for deferred destruction.
INDEX guiGetDeferredDestructionCount(void);

// Whether an object's data type derives from the class's; FALSE for null.
BOOL guiIsObjectOfType(const CObject *pobj, CDataType *pdtClass);

// The typed implementation of a handle; null when the handle is null, has no
// implementation or it is not of the class (the caller reports).
template <class T> T *guiGetTypedImpl(IGuiObject *pgoi) {
  CGuiObject *pgo = pgoi != nullptr ? pgoi->goi_pgo : nullptr;
  if (!guiIsObjectOfType(pgo, mdGetType<T>())) return nullptr;
  return static_cast<T *>(pgo);
}
