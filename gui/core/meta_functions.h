#pragma once
// Registered meta-functions: per-class actions that the resource tools offer
// on selected objects through the one generic command
// "Command.CustomMetaFunction".

#include "core/containers/static_stack_array.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_variable.h"
#include "core/strings/string.h"

class CDataType;

typedef ULONG (*GuiMetaFunctionAction)(const CMetaPointer &mpObject, const CMetaPointer &mpUser);
typedef BOOL (*GuiMetaFunctionEnabled)(const CMetaPointer &mpObject, const CMetaPointer &mpUser);

class CRegisteredMetaFunction {
public:
  CDataType *rmf_pdtObjectType = nullptr;  // derived types included
  CString rmf_strCaption;                  // '&' marks the accelerator
  GuiMetaFunctionAction rmf_pfAction = nullptr;
  GuiMetaFunctionEnabled rmf_pfEnabled = nullptr;  // null: always enabled
};

void guiRegisterMetaFunction(CDataType *pdtObjectType, const char *strCaption, GuiMetaFunctionAction pfAction,
                             GuiMetaFunctionEnabled pfEnabled);
// The entries whose object type the given type derives from (or equals).
INDEX guiCountRegisteredMetaFunctions(CDataType *pdt);
void guiGetRegisteredMetaFunctions(CStaticStackArray<CRegisteredMetaFunction *> &aprmf, CDataType *pdt);

// The callbacks of "Command.CustomMetaFunction". Its arguments: 0, a
// metadata pointer to an entry; 1, a variant list of objects; 2, a metadata
// pointer to a user object.
ULONG guiExecuteCustomMetaFunction(void *pvContext);
BOOL guiIsCustomMetaFunctionEnabled(void *pvContext);
