/*
 * Builds a macro program from a fixed text, writes it as a program file in memory, and reads such
 * bytes back, damaged or not. Writer and reader both go through a memory stream that is rewound
 * between filling and reading. Nothing read is handed out: the caller learns whether the bytes
 * held a program and, if not, why.
 */
#include "tests/engine/macro/macro_file_seed.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "engine/macro/macro_program.h"

const char *macSeedProgramText(void) {
  return "Macro Main ?\n{\n"
         "  x=5\n  y=x+1\n  global var INDEX g\n  var INDEX h\n  Print \"text\"\n"
         "  If (a) {\n  } else If (b==1) {\n  } else {\n    Break\n  }\n"
         "  foreach x in group {\n    Break\n  }\n"
         "  Wait (Not a and 3 times b)\n  Wait (once (a) or every (b))\n"
         "  Wait (2.00 sec)\n  Run each group.Sub\n  RunAsync door.Open\n"
         "  Action door.Open(1,\"a\",TRUE)\n}\n"
         "Macro Sub ?\n{\n  Wait ?\n} On (event(a.Ping)) do {\n"
         "} On (every event(a.Ping)) do {\n}\n";
}

std::string macSeedProgramFile(void) {
  Ptr<CMacroProgram> pmp(new (mdGetType<CMacroProgram>()) CMacroProgram);
  pmp->ParseText(macSeedProgramText());
  CStream strm;
  strm.OpenMemory();
  mdWriteMetaFile(strm, CMetaPointer(pmp->mdGetDataType(), static_cast<CObject *>(pmp.Get())));
  // Writing left the position at the end, so reading without this would find nothing.
  strm.SetPos(0);
  std::string str(size_t(strm.GetSize()), '\0');
  if (!str.empty()) strm.Read(str.data(), SLONG(str.size()));
  return str;
}

bool macReadProgramFile(const std::string &strBytes, std::string &strRefusal) {
  CStream strm;
  strm.OpenMemory();
  if (!strBytes.empty()) strm.Write(strBytes.data(), SLONG(strBytes.size()));
  strm.SetPos(0);
  CMetaPointer mp;
  try {
    mp = mdLoadObjectFromStream(strm);
  } catch (const QuorvelEngine::CException &ex) {
    strRefusal = ex.GetMessage();
    return false;
  }
  // A load that gives no object and no error counts as read, and there is nothing to release.
  if (!mp.IsValid()) return true;
  if (CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CMacroProgram>())) {
    // A resource goes with its last reference.
    Ptr<CMacroProgram> pmp(static_cast<CMacroProgram *>(static_cast<CObject *>(mp.mp_pvObject)));
    return true;
  }
  // A root of another type isn't held by a Ptr, so it is deleted through its own data type.
  mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
  strRefusal = "The file's root is not a macro program.";
  return false;
}
