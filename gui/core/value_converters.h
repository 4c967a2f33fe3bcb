#pragma once
// Value holders and value converters: what an edit box or a label shows for
// the members its data path selects in one or several objects. The holder
// keeps the display's state (one common value, mixed, error, no data) and a
// converter for the value's data type, which reads and compares the
// selected values, turns the common value into text and back, and writes an
// edited value into each object. Typed text is outside input: text that
// does not parse whole is refused. GUI thread only.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"
#include "core/time/time.h"

class CDataType;

enum ValueHolderState : SLONG {
  VHS_VALUE = 0,  // every selected value is equal
  VHS_MIXED = 1,
  VHS_ERROR = 2,
  VHS_NO_DATA = 3,
};

class CValueConverter : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CValueConverter(void) override = 0;
  // VHS_VALUE (storing the common value; changed tells whether it differs
  // from the one stored before), VHS_MIXED or VHS_ERROR.
  virtual SLONG ReadValue(CDataType *pdt, const CStaticStackArray<CMetaPointer> &ampSelection, BOOL &bChanged) = 0;
  virtual void WriteValue(CDataType *pdt, void *pvDestination) = 0;
  virtual BOOL Equals(const CMetaPointer &mp) = 0;
  virtual void GetText(CString &strText) = 0;
  // FALSE (nothing changed) for text that does not parse.
  virtual BOOL SetText(const char *strText) = 0;
};

class CIntegerValueConverter : public CValueConverter {
public:
  MD_DECLARE_TYPE()
  SLONG ivc_slValue = 0;
  BOOL ivc_bUnsigned = FALSE;  // UBYTE, UWORD and ULONG read, print and parse unsigned
  INDEX ivc_ctBytes = 4;
  SLONG ReadValue(CDataType *pdt, const CStaticStackArray<CMetaPointer> &ampSelection, BOOL &bChanged) override;
  void WriteValue(CDataType *pdt, void *pvDestination) override;
  BOOL Equals(const CMetaPointer &mp) override;
  void GetText(CString &strText) override;
  BOOL SetText(const char *strText) override;
};

class CFloatValueConverter : public CValueConverter {
public:
  MD_DECLARE_TYPE()
  FLOAT fvc_fValue = 0.0f;
  SLONG ReadValue(CDataType *pdt, const CStaticStackArray<CMetaPointer> &ampSelection, BOOL &bChanged) override;
  void WriteValue(CDataType *pdt, void *pvDestination) override;
  BOOL Equals(const CMetaPointer &mp) override;
  void GetText(CString &strText) override;
  BOOL SetText(const char *strText) override;
};

class CStringValueConverter : public CValueConverter {
public:
  MD_DECLARE_TYPE()
  CString svc_strValue;
  SLONG ReadValue(CDataType *pdt, const CStaticStackArray<CMetaPointer> &ampSelection, BOOL &bChanged) override;
  void WriteValue(CDataType *pdt, void *pvDestination) override;
  BOOL Equals(const CMetaPointer &mp) override;
  void GetText(CString &strText) override;
  BOOL SetText(const char *strText) override;
};

class CIdentValueConverter : public CValueConverter {
public:
  MD_DECLARE_TYPE()
  IDENT idvc_idValue;
  SLONG ReadValue(CDataType *pdt, const CStaticStackArray<CMetaPointer> &ampSelection, BOOL &bChanged) override;
  void WriteValue(CDataType *pdt, void *pvDestination) override;
  BOOL Equals(const CMetaPointer &mp) override;
  void GetText(CString &strText) override;
  BOOL SetText(const char *strText) override;
};

class CTimeValueConverter : public CValueConverter {
public:
  MD_DECLARE_TYPE()
  Time tvc_tmValue;
  SLONG ReadValue(CDataType *pdt, const CStaticStackArray<CMetaPointer> &ampSelection, BOOL &bChanged) override;
  void WriteValue(CDataType *pdt, void *pvDestination) override;
  BOOL Equals(const CMetaPointer &mp) override;
  void GetText(CString &strText) override;
  BOOL SetText(const char *strText) override;
};

// For every type without a converter of its own: always an error.
class CDummyValueConverter : public CValueConverter {
public:
  MD_DECLARE_TYPE()
  SLONG dvc_slState = VHS_ERROR;
  SLONG ReadValue(CDataType *pdt, const CStaticStackArray<CMetaPointer> &ampSelection, BOOL &bChanged) override;
  void WriteValue(CDataType *pdt, void *pvDestination) override;
  BOOL Equals(const CMetaPointer &mp) override;
  void GetText(CString &strText) override;
  BOOL SetText(const char *strText) override;
};

class CValueHolder {
public:
  SLONG vh_slState = VHS_NO_DATA;
  CDataType *vh_pdtValueType = nullptr;
  CValueConverter *vh_pvcConverter = nullptr;  // owned

  CValueHolder(void) = default;
  ~CValueHolder(void);
  CValueHolder(const CValueHolder &) = delete;
  CValueHolder &operator=(const CValueHolder &) = delete;

  // Reads the selection; TRUE when what the holder shows changed.
  BOOL Update(const CStaticStackArray<CMetaPointer> &ampSelection);
  CString GetText(void);
  // In a state with a value (also mixed): parses the text; the state
  // becomes the value's, or the error state when the text does not parse.
  BOOL SetText(const char *strText);
  // Writes the held value into one selected object.
  void Apply(CDataType *pdt, void *pvDestination);
  BOOL Equals(const CMetaPointer &mp);
  BOOL HasNoType(void) const { return vh_pdtValueType == nullptr; }
};

// The converter class for a value type; a type registered twice is reported
// and keeps its first class.
void guiRegisterValueConverter(CDataType *pdtValue, CDataType *pdtConverter);
// Whether the type has a converter class.
BOOL guiHasValueConverter(CDataType *pdtValue);
// A new converter for the type; the dummy one for a null or unknown type.
CValueConverter *guiCreateValueConverter(CDataType *pdtValue);
