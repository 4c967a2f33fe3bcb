#pragma once
// The one data type that every usable value of a selection shares.

#include "core/containers/static_stack_array.h"
#include "core/meta/types/meta_pointer.h"

class CDataType;

// Pairs without type or without object are left out; null when none is
// left or the types differ.
CDataType *guiGetCommonValueType(const CStaticStackArray<CMetaPointer> &ampSelection);
