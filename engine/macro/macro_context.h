#pragma once
// Process-wide context of the macro language, used on the one thread that
// parses, prints and runs macros.

#include "core/objects/ptr.h"

class CDataType;
class CMacroProgram;

// The program whose node IDs are given out (and, while macros run, the
// program being run); holds a reference while set.
extern Ptr<CMacroProgram> mac_pmpCurrentProgram;
// The class that "This" stands for in the function being parsed or printed;
// null when its hint names no known type.
extern CDataType *mac_pdtHintedThisClass;
