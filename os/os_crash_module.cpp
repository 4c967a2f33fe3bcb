// The module that holds an address, found without the dynamic loader's locks:
// the process's memory map names the file, and the module's program headers,
// mapped at its base, number its loadable segments.

#include "os/os_crash.h"

#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads a file line by line into a fixed buffer; longer lines are cut.
class CLineReader {
public:
  explicit CLineReader(int iFile) : lr_iFile(iFile) {}
  // FALSE at the end of the file.
  BOOL ReadLine(char *strLine, size_t ctSize) {
    size_t ct = 0;
    BOOL bAny = FALSE;
    for (;;) {
      if (lr_iPos == lr_iLen) {
        ssize_t sl = read(lr_iFile, lr_ach, sizeof(lr_ach));
        if (sl <= 0) break;
        lr_iPos = 0;
        lr_iLen = size_t(sl);
      }
      bAny = TRUE;
      char ch = lr_ach[lr_iPos++];
      if (ch == '\n') break;
      if (ct + 1 < ctSize) strLine[ct++] = ch;
    }
    strLine[ct] = 0;
    return bAny;
  }

private:
  int lr_iFile;
  char lr_ach[2048];
  size_t lr_iPos = 0;
  size_t lr_iLen = 0;
};

// One line of the memory map: "start-end perms offset dev inode   path".
struct MapLine {
  UQUAD ml_uqStart, ml_uqEnd, ml_uqOffset;
  BOOL ml_bReadable;
  const char *ml_strPath;  // points into the line; "" when anonymous
};

const char *ParseHex(const char *pch, UQUAD &uq) {
  uq = 0;
  for (;; pch++) {
    char ch = *pch;
    if (ch >= '0' && ch <= '9')
      uq = uq * 16 + UQUAD(ch - '0');
    else if (ch >= 'a' && ch <= 'f')
      uq = uq * 16 + UQUAD(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F')
      uq = uq * 16 + UQUAD(ch - 'A' + 10);
    else
      return pch;
  }
}

const char *SkipField(const char *pch) {
  while (*pch != 0 && *pch != ' ') pch++;
  while (*pch == ' ') pch++;
  return pch;
}

BOOL ParseMapLine(const char *strLine, MapLine &ml) {
  const char *pch = ParseHex(strLine, ml.ml_uqStart);
  if (*pch != '-') return FALSE;
  pch = ParseHex(pch + 1, ml.ml_uqEnd);
  if (*pch != ' ') return FALSE;
  pch++;
  ml.ml_bReadable = *pch == 'r';
  pch = SkipField(pch);  // permissions
  pch = ParseHex(pch, ml.ml_uqOffset);
  pch = SkipField(SkipField(pch));  // offset's end, device
  pch = SkipField(pch);             // inode
  ml.ml_strPath = pch;
  return TRUE;
}

void CopyName(char *strName, size_t ctSize, const char *strSource) {
  if (ctSize == 0) return;
  size_t ct = 0;
  while (strSource[ct] != 0 && ct + 1 < ctSize) {
    strName[ct] = strSource[ct];
    ct++;
  }
  strName[ct] = 0;
}

// Copies mapped memory of a module image; the caller has checked the range.
__attribute__((no_sanitize_address)) void CopyImage(void *pvTo, UQUAD uqFrom, size_t ct) {
  const volatile UBYTE *pub = reinterpret_cast<const volatile UBYTE *>(uqFrom);
  UBYTE *pubTo = static_cast<UBYTE *>(pvTo);
  for (size_t i = 0; i < ct; i++) pubTo[i] = pub[i];
}

// Numbers the loadable segments of the image whose headers are mapped at
// [uqBase, uqBaseEnd) and finds the one holding the address.
BOOL FindSegment(UQUAD uqBase, UQUAD uqBaseEnd, UQUAD uqAddress, ULONG &ulSection, UQUAD &uqOffset) {
  Elf64_Ehdr eh;
  if (uqBaseEnd - uqBase < sizeof(eh)) return FALSE;
  CopyImage(&eh, uqBase, sizeof(eh));
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_phentsize != sizeof(Elf64_Phdr)) {
    return FALSE;
  }
  const UQUAD uqHeaders = UQUAD(eh.e_phnum) * sizeof(Elf64_Phdr);
  if (eh.e_phoff > uqBaseEnd - uqBase || uqHeaders > uqBaseEnd - uqBase - eh.e_phoff) return FALSE;
  // The first mapping of a module is its segment at file offset 0.
  BOOL bBias = FALSE;
  UQUAD uqBias = 0;
  for (UQUAD i = 0; i < eh.e_phnum && !bBias; i++) {
    Elf64_Phdr ph;
    CopyImage(&ph, uqBase + eh.e_phoff + i * sizeof(ph), sizeof(ph));
    if (ph.p_type == PT_LOAD && ph.p_offset == 0) {
      uqBias = uqBase - (ph.p_vaddr & ~UQUAD(0xFFF));
      bBias = TRUE;
    }
  }
  if (!bBias) return FALSE;
  const UQUAD uqRelative = uqAddress - uqBias;
  ULONG ulLoad = 0;
  for (UQUAD i = 0; i < eh.e_phnum; i++) {
    Elf64_Phdr ph;
    CopyImage(&ph, uqBase + eh.e_phoff + i * sizeof(ph), sizeof(ph));
    if (ph.p_type != PT_LOAD) continue;
    ulLoad++;
    const UQUAD uqSize = ph.p_filesz > ph.p_memsz ? ph.p_filesz : ph.p_memsz;
    if (uqRelative >= ph.p_vaddr && uqRelative - ph.p_vaddr <= uqSize) {
      ulSection = ulLoad;
      uqOffset = uqRelative - ph.p_vaddr;
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

BOOL osGetExecutablePathSafe(char *strPath, size_t ctSize) {
  if (ctSize == 0) return FALSE;
  ssize_t sl = readlink("/proc/self/exe", strPath, ctSize - 1);
  if (sl <= 0) {
    strPath[0] = 0;
    return FALSE;
  }
  strPath[sl] = 0;
  return TRUE;
}

BOOL osFindModuleOfAddress(UQUAD uqAddress, char *strName, size_t ctNameSize, ULONG &ulSection, UQUAD &uqOffset) {
  ulSection = 0;
  uqOffset = 0;
  if (ctNameSize > 0) strName[0] = 0;
  int iFile = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (iFile < 0) return FALSE;
  CLineReader lr(iFile);
  char strLine[640];
  // The latest module start seen: its base mapping and file.
  char strBasePath[520];
  strBasePath[0] = 0;
  UQUAD uqBase = 0, uqBaseEnd = 0;
  BOOL bFound = FALSE, bResult = FALSE;
  while (!bFound && lr.ReadLine(strLine, sizeof(strLine))) {
    MapLine ml;
    if (!ParseMapLine(strLine, ml)) continue;
    const BOOL bFile = ml.ml_strPath[0] == '/';
    if (bFile && ml.ml_uqOffset == 0) {
      CopyName(strBasePath, sizeof(strBasePath), ml.ml_strPath);
      uqBase = ml.ml_bReadable ? ml.ml_uqStart : 0;
      uqBaseEnd = ml.ml_uqEnd;
    }
    if (uqAddress < ml.ml_uqStart || uqAddress >= ml.ml_uqEnd) continue;
    bFound = TRUE;
    if (!bFile) break;  // anonymous or special memory: no module
    CopyName(strName, ctNameSize, ml.ml_strPath);
    if (uqBase != 0 && std::strcmp(strBasePath, ml.ml_strPath) == 0) {
      bResult = FindSegment(uqBase, uqBaseEnd, uqAddress, ulSection, uqOffset);
    }
  }
  close(iFile);
  if (!bFound) {
    // Memory that nothing holds belongs to no allocation: it is answered with
    // the executable, as a null module stands for the process's own image.
    return osGetExecutablePathSafe(strName, ctNameSize);
  }
  return bResult;
}
