#pragma once
// The one data type that every usable value of a selection shares, and the
// one caption its values show.

#include "core/containers/static_stack_array.h"
#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"

class CDataType;

// Pairs without type or without object are left out; null when none is
// left or the types differ.
CDataType *guiGetCommonValueType(const CStaticStackArray<CMetaPointer> &ampSelection);

// The caption of a selection's values, given one text each: the text they
// all give, "(mixed)" once two differ, empty before the first.
class CCommonCaption {
public:
  void Add(const CString &strText);
  const CString &Get(void) const { return cc_strCaption; }

private:
  CString cc_strCaption;
  BOOL cc_bAny = FALSE;
};
