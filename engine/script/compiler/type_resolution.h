#pragma once
// Type expressions of declarations, the derived types they make (shared by
// name and kept by the module), and resolving every type a module refers to
// once pass 1 has seen all declarations.

#include "core/meta/types/data_type.h"
#include "core/types.h"

class CParseNode;

// Marks of resolution: being or having been resolved.
constexpr ULONG DTF_RESOLVING = 0x200;

// The type a type node names, with its "*" and "&" suffixes applied; the
// symbol kind becomes a reference's for "&".
CDataTypeRef sccReadTypeExpression(CParseNode *ppnType, INDEX &iSymbolKind);
// Applies the suffix nodes among the node's children ("*", "&", array
// dimensions); other children are skipped.
CDataTypeRef sccApplyDeclaratorSuffixes(CParseNode *ppnDeclarator, const CDataTypeRef &dtrType, INDEX &iSymbolKind);

CDataTypeRef sccMakePointerType(const CDataTypeRef &dtrTarget);
CDataTypeRef sccMakeReferenceType(const CDataTypeRef &dtrTarget);
CDataTypeRef sccMakeHandleType(const CDataTypeRef &dtrTarget);
CDataTypeRef sccMakeSmartPointerType(const CDataTypeRef &dtrTarget);
// Consumes the run of dimension nodes from the current one on; the current
// node becomes the last of them.
CDataTypeRef sccMakeArrayType(const CDataTypeRef &dtrElement, CParseNode *&ppnSuffix);
// The pointer type to the type, named after it with "*" appended.
CDataType *sccMakePointerType(CDataType *pdtTarget);

// The referenced type, bound by name on first use.
CDataType *sccResolveTypeRef(const CDataTypeRef &dtr);
void sccResolveDataType(CDataType *pdt);
void sccFinishModuleTypes(void);
