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

// The callback gets the user pointer and the node; its answer is the fill's.
typedef SLONG (*MenuFillCallback)(void *pvUser, IMenuNode *pmn);

// A filler that calls back into the code that owns the menu.
class CCustomMenuFiller : public CMenuFiller {
public:
  MD_DECLARE_TYPE()
  void *cmf_pvUser = nullptr;                 // opaque; not owned
  MenuFillCallback cmf_pfCallback = nullptr;  // null: fills nothing (a report)

  CCustomMenuFiller(void) = default;
  CCustomMenuFiller(void *pvUser, MenuFillCallback pfCallback) : cmf_pvUser(pvUser), cmf_pfCallback(pfCallback) {}
  SLONG CopyFrom(const CMenuFiller &mfOther) override;
  CMenuFiller *Clone(void) const override;
  SLONG Fill(IMenuNode *pmn) override;
};
