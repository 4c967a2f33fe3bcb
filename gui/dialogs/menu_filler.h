#pragma once
// Menu fillers: what fills a menu node when it opens. Fillers are values:
// whoever keeps one keeps its own clone, and a caller may pass one that
// lives on its stack.

#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

class IMenuNode;

class CMenuFiller : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CMenuFiller(void) override = 0;
  // The other filler is of the same class.
  virtual SLONG CopyFrom(const CMenuFiller &mfOther) = 0;
  // A new filler of the same class and contents, owned by the caller.
  virtual CMenuFiller *Clone(void) const = 0;
  virtual SLONG Fill(IMenuNode *pmn) = 0;
};

inline CMenuFiller::~CMenuFiller(void) {}
