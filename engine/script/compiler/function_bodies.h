#pragma once
// Pass 2: the bodies that declarations recorded, each with its frame, entry
// and return; the code ends with OP_END.

class CDataType;
struct CPendingFunctionBody;

void sccCompilePendingBodies(void);
void sccCompileBody(const CPendingFunctionBody &pfb);
// The result, the arguments and "this" of a function or latent part.
void sccDeclareFrame(CDataType *pdtFunction, const CPendingFunctionBody &pfb);
// Closes a function's primary scope; a function with a result must return
// from it.
void sccCheckReturn(CDataType *pdtFunction, const CPendingFunctionBody &pfb);
// What a constructor or destructor does around the class's members.
void sccEmitSpecialPrologue(CDataType *pdtClass, const CPendingFunctionBody &pfb);
void sccBeginStateBody(CDataType *pdtState);
void sccEndStateBody(CDataType *pdtState);
