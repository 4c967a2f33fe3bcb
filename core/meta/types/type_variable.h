#pragma once
// Every type that the metadata knows has one variable that receives its record
// when the type is registered. The type getter of a C++ type reads it: null
// until the declaration of the type has been read.

#include <type_traits>

class CDataType;

template <class T> inline CDataType *md_pdtTypeOf = nullptr;

template <class T> inline CDataType *mdGetType(void) { return md_pdtTypeOf<std::remove_cv_t<T>>; }

// In the body of every class derived from CObject that is declared to the
// metadata: its objects name their own class's data type. A class that leaves
// it out answers with its base's type, which linking reports.
#define MD_DECLARE_TYPE() \
  CDataType *mdGetDataType(void) const override { return md_pdtTypeOf<std::remove_cvref_t<decltype(*this)>>; }
