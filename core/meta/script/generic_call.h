#pragma once
// Calling a meta-function, or a method of an object, by name with its
// arguments in a list of variants, and getting its result back as a variant:
// how dynamic callers (macros, state machines, GUI commands) reach the
// registered functions without knowing their signatures.
//
// Each variant is converted into the typed value that the function's
// declaration asks for and laid out on the script machine's stack in the
// native call frame (core/meta/script/script_stack.h); a missing trailing argument
// gets its type's default. The function runs (its binding stub, or a script
// function through the machine), and the typed result is turned back into a
// variant. A conversion that cannot be made throws a CSimpleException; the
// machine's stack top, code position, current module and stop flag are then
// restored, and objects already pushed are destroyed or released.
//
// The bridge uses the machine's single stack and takes no lock: it runs on
// the thread that runs scripts and macros.

#include "core/meta/variants/variant.h"
#include "core/meta/variants/variant_list.h"

class CDataType;
class CDataType_Function;
class CMetaGlobal;

// With a null object the name denotes a global meta-function, otherwise a
// method of the object, whose type is given. With bReport clear an unknown
// function gives a void variant instead of an error. The list may be null
// for a function without arguments.
CVariant vmGenericFunctionCall(CDataType *pdtObject, void *pvObject, const char *strFunction,
                               const CVariantList *pvlArguments, BOOL bReport);

// ---- the steps of the call, each on the machine's stack

// The function's meta global, or null (bReport clear) when none is found;
// globals that are not functions do not count.
CMetaGlobal *vmFindGenericFunction(CDataType *pdtObject, void *pvObject, BOOL bReport, const char *strFunction);
// Pushes every declared argument, last source argument first: defaults for
// the ones the list does not give, then the list's values. On failure pops
// what it pushed and throws the argument's message.
void vmPushArguments(CDataType_Function *pdtf, const CVariantList *pvlArguments);
void vmPushVariantAs(CDataType *pdtDeclared, const CVariant &vnt);
void vmPushIndexAs(CDataType *pdtDeclared, INDEX i);
void vmPushFloatAs(CDataType *pdtDeclared, FLOAT f);
void vmPushDefaultValue(CDataType *pdtDeclared);
// A constructed empty string or void variant, a null reference, or zeros.
void vmPushResultSlot(CDataType_Function *pdtf);
// Pops the result slot that a call left on top.
CVariant vmPopResultAsVariant(CDataType_Function *pdtf);
// Pops the ctPushed arguments nearest the top (source arguments
// count - ctPushed to count - 1): strings and variants destroyed, references
// released, other values skipped.
void vmPopArguments(CDataType_Function *pdtf, INDEX ctPushed);
void vmPopArgument(CDataType *pdtDeclared);

// Whether two types are related: a set type equal to the other, or either
// derived from the other.
BOOL mdAreTypesRelated(CDataType *pdtA, CDataType *pdtB);
