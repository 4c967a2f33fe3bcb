/*
 * Checks which record a data type wraps by building a small graph of type records and asking each
 * for its inner type. The records refer to one another by pointer, so no registry lookup is
 * involved, and a table pairs each record with the one expected. Skipping typedefs is then checked
 * on the same graph.
 */
#include <gtest/gtest.h>

#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "tests/core/meta/meta_test_support.h"

// Records made here are not registered; they refer to each other by pointer.
TEST(DataTypeInner, EachKindWrapsItsFirstReference) {
  CDataType_Struct *pdtBase = NewTypeRecord<CDataType_Struct>("CItBase", 1, nullptr, 0UL, 4, CDataTypeRef());
  CDataType_Struct *pdtClass = NewTypeRecord<CDataType_Struct>("CItClass", 1, nullptr, 0UL, 8, CDataTypeRef(pdtBase));
  CDataType_Pointer *pdtPointer =
      NewTypeRecord<CDataType_Pointer>("CItClass*", 1, nullptr, 0UL, CDataTypeRef(pdtClass));
  CDataType_Typedef *pdtAlias = NewTypeRecord<CDataType_Typedef>("ItAlias", 1, nullptr, 0UL, CDataTypeRef(pdtPointer));
  CDataType_Typedef *pdtAlias2 = NewTypeRecord<CDataType_Typedef>("ItAlias2", 1, nullptr, 0UL, CDataTypeRef(pdtAlias));
  // A function record's first reference is its class, its second stays empty here; a global
  // function has neither, so its inner type is null.
  CDataType_Function *pdtMethod =
      NewTypeRecord<CDataType_Function>("CItClass::Run", 1, nullptr, 0UL, CDataTypeRef(pdtClass), CDataTypeRef());
  CDataType_Function *pdtGlobal =
      NewTypeRecord<CDataType_Function>("itRun", 1, nullptr, 0UL, CDataTypeRef(), CDataTypeRef());
  CDataType_ScriptState *pdtState = NewTypeRecord<CDataType_ScriptState>();
  pdtState->dtst_dtrOwner = CDataTypeRef(pdtClass);
  CDataType_ScriptState *pdtDerivedState = NewTypeRecord<CDataType_ScriptState>();
  pdtDerivedState->dtst_dtrOwner = CDataTypeRef(pdtClass);
  // This state has both an owner and a base, and the table expects the base to win; the first
  // state, without a base, gives its owner.
  pdtDerivedState->dtst_dtrBase = CDataTypeRef(pdtState);
  CDataType_Simple *pdtSimple = NewTypeRecord<CDataType_Simple>();

  struct Case {
    CDataType *pdt;
    CDataType *pdtInner;
  } acase[] = {
      {pdtPointer, pdtClass}, {pdtAlias, pdtPointer}, {pdtClass, pdtBase},  {pdtBase, nullptr},
      {pdtMethod, pdtClass},  {pdtGlobal, nullptr},   {pdtState, pdtClass}, {pdtDerivedState, pdtState},
      {pdtSimple, nullptr},   {nullptr, nullptr},
  };
  for (const Case &c : acase) {
    EXPECT_EQ(CDataType::GetInnerType(c.pdt), c.pdtInner) << (c.pdt != nullptr ? c.pdt->GetName().GetText() : "null");
  }
  // Two steps, ItAlias2 to ItAlias to the pointer; the walk stops there and does not go on to the
  // class.
  EXPECT_EQ(CDataType::SkipTypedefs(pdtAlias2), pdtPointer);
  EXPECT_EQ(CDataType::SkipTypedefs(pdtClass), pdtClass);
  EXPECT_EQ(CDataType::SkipTypedefs(nullptr), nullptr);
}
