#pragma once
// A root that offers setting members of one type to bound controls, so that
// menu checks and property controls show and change a view's setting.

#include "core/containers/static_stack_array.h"
#include "gui/controls/meta/data_path_root.h"

template <class T> class CViewSettingsMemberRoot : public CDataPathRoot {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<T *> vsmr_apMembers;  // not owned

  CViewSettingsMemberRoot(void) { vsmr_apMembers.SetGrowStep(16); }
  // Serving one member from the start: the bound controls learn of it once.
  explicit CViewSettingsMemberRoot(T *pMember) : CViewSettingsMemberRoot() {
    vsmr_apMembers.Push(pMember);
    MarkChanged();
  }
  ~CViewSettingsMemberRoot(void) override { vsmr_apMembers.Clear(); }

  INDEX GetObjectCount(void) const override { return vsmr_apMembers.Count(); }
  CMetaPointer GetObject(INDEX iObject) const override {
    if (iObject < 0 || iObject >= vsmr_apMembers.Count()) return CMetaPointer();
    return CMetaPointer(mdGetType<T>(), vsmr_apMembers[iObject]);
  }
};
