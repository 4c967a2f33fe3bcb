#pragma once
// A colour gradient: an ordered list of colour keys that maps a ratio
// (normally 0 to 1) to a colour. Shader modifiers, shader argument values,
// texture bakers and the GUI's gradient control use it.

#include "core/color/color.h"
#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/types.h"

class CColorKeyFrame {
public:
  FLOAT ckf_fRatio = 0.0f;
  COLOR ckf_colColor = 0xFFFFFFFF;
};

template <> struct ContainerElementType<CColorKeyFrame> {
  static CDataType *Get(void) { return md_pdtTypeOf<CColorKeyFrame>; }
};

// Keys in ascending ratio order; a gradient holds at least one key unless a
// damaged file left it without any.
class CGradient {
public:
  CStaticStackArray<CColorKeyFrame> grad_ackfColorKeyFrames;

  // One white key at ratio 0.
  CGradient(void);
  // One key of the colour at ratio 0.
  explicit CGradient(COLOR col);
  CGradient(const CGradient &grad) { CopyFrom(grad); }
  CGradient &operator=(const CGradient &grad) {
    CopyFrom(grad);
    return *this;
  }

  // 0xFFFF00FF when the gradient has no key for the ratio.
  COLOR GetColorAt(FLOAT fRatio) const;
  // Inserts after every key of the same ratio; returns the key's index.
  INDEX AddKeyFrame(FLOAT fRatio, COLOR col);
  // Later keys move up; an index outside the keys changes nothing, and the
  // last key stays: a gradient without keys has no colour. TRUE when a key
  // went.
  BOOL RemoveKeyFrame(INDEX iKey);
  void CopyFrom(const CGradient &grad);
  BOOL IsEqual(const CGradient &grad) const;
};
