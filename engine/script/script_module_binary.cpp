#include "engine/script/script_module.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"

// Neutral until compiled modules exist.
BOOL CScriptModule::ReadBinary(CStream &) { return FALSE; }

// Neutral until compiled modules exist.
void CScriptModule::WriteBinary(CStream &strm) {
  strm.Throw("Compiled script modules cannot be written yet.");
}
