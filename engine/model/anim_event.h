#pragma once
// Events at points of an animation, with the rules of when they apply, and
// the holder an animation keeps them in. Nothing in the engine fires them:
// they are read, written and shown with their animation.

#include "core/containers/dynamic_container.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"

enum AnimEventFlags : ULONG {
  AEF_ONLY_FIRST_LOOP = 1,
  AEF_ONLY_FORWARD = 2,
  AEF_ONLY_REVERSE = 4,
};

class CAnimEvent : public CObject {
public:
  MD_DECLARE_TYPE()
  FLOAT ae_fFrame = 0.0f;
  AnimEventFlags ae_ulFlags = AnimEventFlags(0);
  // The first-loop-only setting of data older than AnimEventFlags; folded
  // into ae_ulFlags when such data is read.
  BOOL ae_bOIFL_OLD = FALSE;

  virtual CString GetText(void);
  virtual INDEX Compare(CAnimEvent *paeOther, INDEX iArgument);
  virtual void Apply(CObject *pobjTarget, INDEX iArgument);
};

// The receiver of events.
class CAnimEventHandler : public CObject {
public:
  CDataType *mdGetDataType(void) const override = 0;
};

class CAnimEventHolder : public CObject {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CAnimEvent> aeh_caeEvents;  // owned

  CAnimEventHolder(void);
  ~CAnimEventHolder() override;
  CAnimEventHolder(const CAnimEventHolder &) = delete;
  CAnimEventHolder &operator=(const CAnimEventHolder &) = delete;
};
