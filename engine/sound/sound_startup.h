#pragma once
// The sound library's back end.

#include "core/types.h"

// Starts a sound back end: 1 to 3 load a back-end module, any other value
// installs the silent function table. Throws a CException on failure.
void sfxStartup(SLONG slBackEnd);
