#pragma once
// A described record with one member for each of the small property
// editors: a rotation, a vector, flag sets of two widths and colours.

#include "core/color/color.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/objects/object.h"
#include "gui/controls/basic/button_control.h"

enum PropertyTestByteFlags : UBYTE {
  PTBF_FIRST = 1,
  PTBF_SECOND = 2,
};

class CPropertyTestRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  Quaternion4f ptr_qRotation = {0.0f, 0.0f, 0.0f, 1.0f};
  Vector3f ptr_vOffset = {0.0f, 0.0f, 0.0f};
  ButtonControlFlags ptr_bcfFlags = ButtonControlFlags(0);
  PropertyTestByteFlags ptr_ptbfSmall = PropertyTestByteFlags(0);
  CString ptr_strName;
  COLOR ptr_colTint = 0xFFFFFFFF;
};
