#pragma once
// Sets the type that takes untyped charges (none, for a test of the pending
// charges) for the life of the object, and hands them back to the type that
// took them before: the metadata's "Unknown" once the built-in types are
// registered, so the tests after it charge untyped memory as the program does.
//
//   CDataType dtUnknown;
//   CScopedUnknownType sut(&dtUnknown);

#include "core/memory/memory.h"
#include "core/memory/memory_tally.h"
#include "core/meta/types/data_type.h"

class CScopedUnknownType {
public:
  explicit CScopedUnknownType(CDataType *pdt) : sut_pmcSaved(mem_pmcUnknown.load(std::memory_order_relaxed)) {
    memSetUnknownType(pdt);
  }
  ~CScopedUnknownType(void) { memTallySetUnknown(sut_pmcSaved); }
  CScopedUnknownType(const CScopedUnknownType &) = delete;
  CScopedUnknownType &operator=(const CScopedUnknownType &) = delete;

private:
  CDataTypeMemory *sut_pmcSaved;
};
