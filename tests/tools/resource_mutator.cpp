// The resource mutator: a file of one resource kind, written by the real
// writer, is damaged (tests/support/mutation_harness.h), read through the
// real stock and released, over and over. It is a tool, run by
// tests/tools/mutate_resources under the sanitizers, never a test.
//
//   resource_mutator seed <kind> <file>                write the kind's file
//   resource_mutator fuzz <kind> <seconds> <rng> <dir> damage and read until
//       the time is up; before each read the patch goes to <dir>/current.patch,
//       so that a crash leaves its input behind
//   resource_mutator check <kind> <patch-file>         read the damaged file once
//
// Kinds: texture, font (the skin's own files), model, skeleton, animset,
// mesh; script, a compiled script module read into a module of its own;
// macro, a program's text parsed and released; and program, the "*.mac" file
// of that program read as an object file and released. A read that neither crashes
// nor hangs ends with the file refused (exit 1 for check) or read and
// released (exit 0). A damaged file whose
// read and release keep engine memory when done twice is written to
// <dir>/leak-<n>.patch. A read that takes longer than 20 seconds, or that
// activates a code guard, aborts.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/resources/main_thread_queue.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "engine/macro/macro_parse_errors.h"
#include "engine/macro/macro_program.h"
#include "tests/engine/macro/macro_file_seed.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/engine/model/resource_seeds.h"
#include "tests/support/mutation_harness.h"
#include "tests/support/temp_tree.h"
#include "tests/tools/mutator_script_kind.h"

namespace {
std::string ReadWhole(const std::string &strPath) {
  std::ifstream is(strPath, std::ios::binary);
  std::stringstream ss;
  ss << is.rdbuf();
  return ss.str();
}

void WriteWhole(const std::string &strPath, const std::string &strBytes) {
  std::ofstream os(strPath, std::ios::binary | std::ios::trunc);
  os.write(strBytes.data(), std::streamsize(strBytes.size()));
}

// Macro programs are damaged as text and parsed into a program of their own,
// and as the "*.mac" file of that program, read back and released.
const ResourceSeedKind _rskMacro = {"macro", ".mac", [] { return std::string(macSeedProgramText()); }};
const ResourceSeedKind _rskProgram = {"program", ".mac", &macSeedProgramFile};

const ResourceSeedKind _rskScript = {"script", ".scb", &msCompiledModule};

const ResourceSeedKind *FindKind(const std::string &strName) {
  if (strName == _rskScript.rsk_strName) return &_rskScript;
  if (strName == _rskProgram.rsk_strName) return &_rskProgram;
  return strName == _rskMacro.rsk_strName ? &_rskMacro : FindResourceSeedKind(strName);
}

// Why the last file was refused, for check to print.
std::string _strLastRefusal;

// TRUE when the text parsed without errors. The parse's error records go
// with the program, or every damaged text would look like a leak.
bool ParseAndRelease(const std::string &strText) {
  bool bClean = false;
  {
    Ptr<CMacroProgram> pmp(new (mdGetType<CMacroProgram>()) CMacroProgram);
    pmp->ParseText(strText.c_str());
    bClean = !pmp->mp_bHasErrors;
  }
  _strLastRefusal.clear();
  for (INDEX i = 0; !bClean && i < mac_aParseErrors.Count(); i++) {
    const CMacroError &me = mac_aParseErrors[i];
    _strLastRefusal += strPrintF("\nline %1: %2", me.mer_iLineNumber, me.mer_strErrorDescription).Text();
  }
  macClearParseErrors();
  return bClean;
}

// Reads the bytes through the stock as a file of the kind and releases what
// was read; TRUE when the file was read.
bool ReadAndRelease(const CTempTree &tt, const ResourceSeedKind &k, const std::string &strBytes) {
  if (&k == &_rskMacro) return ParseAndRelease(strBytes);
  if (&k == &_rskScript) return msReadAndRelease(strBytes);
  if (&k == &_rskProgram) return macReadProgramFile(strBytes, _strLastRefusal);
  const std::string strName = std::string("Mutants/File") + k.rsk_strExtension;
  tt.WriteFile(strName, strBytes);
  bool bRead = false;
  try {
    CResourceFile *prf = resObtainResourceFile(strName.c_str());
    bRead = prf != nullptr;
    memDeleteObject(prf);
  } catch (const QuorvelEngine::CException &ex) {
    _strLastRefusal = ex.GetMessage();
  }
  resRunMainThreadQueue();
  return bRead;
}

std::string PatchText(const std::vector<MutationPatch> &amp) {
  std::string str;
  for (const MutationPatch &mp : amp) {
    str += std::to_string(mp.mp_iOffset);
    for (char ch : mp.mp_strBytes) {
      char ach[4];
      std::snprintf(ach, sizeof(ach), " %02x", unsigned(uint8_t(ch)));
      str += ach;
    }
    str += "\n";
  }
  return str;
}

std::vector<MutationPatch> ParsePatches(const std::string &strText) {
  std::vector<MutationPatch> amp;
  std::istringstream is(strText);
  std::string strLine;
  while (std::getline(is, strLine)) {
    std::istringstream isLine(strLine);
    MutationPatch mp{0, ""};
    if (!(isLine >> mp.mp_iOffset)) continue;
    std::string strHex;
    while (isLine >> strHex) mp.mp_strBytes += char(std::stoul(strHex, nullptr, 16));
    amp.push_back(mp);
  }
  return amp;
}

// Aborts the process when one read takes too long: a hang is a finding.
class CWatchdog {
public:
  std::atomic<long long> wd_llStarted{0};
  std::atomic<bool> wd_bDone{false};
  std::thread wd_th;
  CWatchdog(void) {
    wd_th = std::thread([this] {
      while (!wd_bDone.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const long long llStarted = wd_llStarted.load();
        if (llStarted != 0 && Now() - llStarted > 20000) {
          std::fputs("resource_mutator: a read hangs\n", stderr);
          std::abort();
        }
      }
    });
  }
  ~CWatchdog(void) {
    wd_bDone = true;
    wd_th.join();
  }
  static long long Now(void) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

// A damaged file must be refused with an error, never reach a code guard: an
// activation ends the run, so that it is kept and minimised as a crash is.
void AbortOnCodeGuard(void *) {
  ULONG ulType = 0;
  CString strText;
  conGetHistoryLine(0, ulType, strText);
  if (std::strncmp(strText.Text(), "Code guard was activated", 24) == 0) {
    std::fputs("resource_mutator: a code guard was activated\n", stderr);
    std::abort();
  }
}

void WatchCodeGuards(void) {
  conAddLineHandler(&AbortOnCodeGuard, nullptr);
  conEnableLineHandlers();
}

int Fuzz(const ResourceSeedKind &k, double dSeconds, unsigned uSeed, const std::string &strDir) {
  CTempTree tt;
  filSetRootDirectory(tt.Root().c_str());
  const std::string strSeed = k.rsk_pfBytes();
  std::mt19937 rng(uSeed);
  CWatchdog wd;
  const long long llEnd = CWatchdog::Now() + (long long)(dSeconds * 1000.0);
  long long ctRead = 0, ctRefused = 0, ctLeaks = 0;
  // The first reads fill caches (types, identifiers, the stock's
  // replacements) that later reads find. A seed that is refused whole would
  // make every damaged copy a refusal too.
  if (!ReadAndRelease(tt, k, strSeed)) {
    std::fprintf(stderr, "resource_mutator: the %s seed is refused: %s\n", k.rsk_strName, _strLastRefusal.c_str());
    return 3;
  }
  ReadAndRelease(tt, k, strSeed);
  WatchCodeGuards();
  while (CWatchdog::Now() < llEnd) {
    const std::vector<MutationPatch> amp = mhRandomPatches(strSeed, rng);
    WriteWhole(strDir + "/current.patch", PatchText(amp));
    const std::string strMutant = mhApplyPatches(strSeed, amp);
    wd.wd_llStarted = CWatchdog::Now();
    const SQUAD slBefore = memGetTallies().mt_slAllocated;
    const bool bRead = ReadAndRelease(tt, k, strMutant);
    SQUAD slAfter = memGetTallies().mt_slAllocated;
    if (slAfter > slBefore) {
      // New identifiers and replacement files stay; a second read of the
      // same file adds none of them.
      const SQUAD slSecond = memGetTallies().mt_slAllocated;
      ReadAndRelease(tt, k, strMutant);
      slAfter = memGetTallies().mt_slAllocated;
      if (slAfter > slSecond) {
        WriteWhole(strDir + "/leak-" + std::to_string(ctLeaks++) + ".patch", PatchText(amp));
      }
    }
    wd.wd_llStarted = 0;
    (bRead ? ctRead : ctRefused)++;
  }
  std::printf("%s: %lld inputs, %lld read and released, %lld refused, %lld keeping memory\n", k.rsk_strName,
              ctRead + ctRefused, ctRead, ctRefused, ctLeaks);
  return 0;
}

int Check(const ResourceSeedKind &k, const std::string &strPatchFile) {
  CTempTree tt;
  filSetRootDirectory(tt.Root().c_str());
  const std::string strSeed = k.rsk_pfBytes();
  CWatchdog wd;
  WatchCodeGuards();
  wd.wd_llStarted = CWatchdog::Now();
  const bool bRead = ReadAndRelease(tt, k, mhApplyPatches(strSeed, ParsePatches(ReadWhole(strPatchFile))));
  wd.wd_llStarted = 0;
  if (!bRead && !_strLastRefusal.empty()) std::fprintf(stderr, "refused: %s\n", _strLastRefusal.c_str());
  return bRead ? 0 : 1;
}

int Usage(void) {
  std::fputs("usage: resource_mutator seed <kind> <file> | fuzz <kind> <seconds> <rng> <dir> | check <kind> <patch>\n",
             stderr);
  return 2;
}
}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> astrArgs(argv + 1, argv + argc);
  if (astrArgs.size() < 2) return Usage();
  const ResourceSeedKind *pk = FindKind(astrArgs[1]);
  if (pk == nullptr) return Usage();
  RegisterModelTestTypes();
  if (astrArgs[0] == "seed" && astrArgs.size() == 3) {
    WriteWhole(astrArgs[2], pk->rsk_pfBytes());
    return 0;
  }
  if (astrArgs[0] == "fuzz" && astrArgs.size() == 5) {
    return Fuzz(*pk, std::stod(astrArgs[2]), unsigned(std::stoul(astrArgs[3])), astrArgs[4]);
  }
  if (astrArgs[0] == "check" && astrArgs.size() == 3) return Check(*pk, astrArgs[2]);
  return Usage();
}
