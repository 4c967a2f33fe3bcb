#pragma once
// The custom-data augment ("Augment.CustomData"): lets any GUI object own a
// holder of custom data records. It is made by its type identifier; the
// holder is reached through its registered member.

#include "gui/core/nodes/custom_data.h"
#include "gui/core/nodes/gui_augment.h"

class ICustomDataAugment : public IGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
};

class CCustomDataAugment : public CGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
  CCustomDataHolder *cda_pcdhHolder = nullptr;  // owned

  CCustomDataAugment(void);
  ~CCustomDataAugment(void) override;
};
