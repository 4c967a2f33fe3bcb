#pragma once
// Declaring meta-functions whose arguments or results are handles. Handles
// have no C++ template of their own: on the machine's stack a handle is its
// weak-handle word, so the type is written as text with that word's size.

#include "core/meta/types/declare.h"

#define STB_HANDLE_SIZES \
  ::QuorvelEngine::MetaSizes { {SLONG(sizeof(ULONG))}, 1 }

// An argument of MD_FUNCTION: STB_HANDLE_ARG("Handle<CEntity>", henEntity).
#define STB_HANDLE_ARG(strType, name) md_fd.Argument(strType, STB_HANDLE_SIZES, #name);

// MD_FUNCTION for a handle result, ended by MD_END_FUNCTION().
#define STB_HANDLE_FUNCTION(strType, name, stub, flags) \
  {                                                     \
    static CDataType *md_pdtSignature = nullptr;        \
    const MetaStub md_pfStub = (stub);                  \
    const ULONG md_ulGlobalFlags = (flags);             \
    const char *const md_strAlias = "";                 \
    ::QuorvelEngine::CFunctionDeclaration md_fd(md_dw, #name, "", strType, STB_HANDLE_SIZES, &md_pdtSignature);

// Set by the screenshot request of the console; nothing in the system reads
// it yet.
extern BOOL gfu_bTakeScreenShot;
