/*
 * Defines the globals through which macro parsing, printing and running share context.
 */
#include "engine/macro/macro_context.h"

#include "engine/macro/macro_program.h"

Ptr<CMacroProgram> mac_pmpCurrentProgram;
CDataType *mac_pdtHintedThisClass = nullptr;
