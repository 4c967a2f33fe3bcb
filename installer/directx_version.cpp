/*
 * Works out a DirectX version from library file versions and delivers it as a packed number and as
 * text. insGetDirectXVersion tries the diagnostic route first and, when that fails, the file
 * route; here both leave 0.0. The inference walks a table of minimum versions and gets each
 * library's version through a callback, so it also works with a look-up supplied by the caller.
 * Comparison, packing and formatting keep no state of their own.
 */
#include "installer/directx_version.h"

#include "core/memory/memory.h"
#include "core/strings/string.h"

#include <cstdio>

namespace {
struct VersionRule {
  const CHAR *vr_strLibrary;
  // A version at least this one passes; with a second alternative, the
  // version's first number must equal the alternative's as well.
  InsFileVersion vr_fvFirst;
  // Read only when vr_bAlternatives is TRUE; the other rules fill it with fvNone.
  InsFileVersion vr_fvSecond;
  BOOL vr_bAlternatives;
  BOOL vr_bAnyVersion;  // readable at all
  SLONG vr_slMajor, vr_slMinor;
  CHAR vr_chLetter;
};

constexpr InsFileVersion V(ULONG a, ULONG b, ULONG c, ULONG d) { return insMakeFileVersion(a, b, c, d); }
constexpr InsFileVersion fvNone = {0, 0};

// Order matters, because the last rule that holds wins: the rows rise from 1.0 to 9.0, and a new
// one belongs at its place in that order. The values are positional and must follow the struct's
// fields.
const VersionRule avrRules[] = {
    {"ddraw.dll", V(4, 2, 0, 95), fvNone, FALSE, FALSE, 1, 0, ' '},
    {"ddraw.dll", V(4, 3, 0, 1096), fvNone, FALSE, FALSE, 2, 0, ' '},
    {"ddraw.dll", V(4, 4, 0, 68), fvNone, FALSE, FALSE, 3, 0, ' '},
    {"d3drg8x.dll", V(4, 4, 0, 70), fvNone, FALSE, FALSE, 3, 0, 'a'},
    {"ddraw.dll", V(4, 5, 0, 155), fvNone, FALSE, FALSE, 5, 0, ' '},
    {"ddraw.dll", V(4, 6, 0, 318), fvNone, FALSE, FALSE, 6, 0, ' '},
    {"ddraw.dll", V(4, 6, 0, 436), fvNone, FALSE, FALSE, 6, 1, ' '},
    {"dplayx.dll", V(4, 6, 3, 518), fvNone, FALSE, FALSE, 6, 1, 'a'},
    {"ddraw.dll", V(4, 7, 0, 700), fvNone, FALSE, FALSE, 7, 0, ' '},
    {"dinput.dll", V(4, 7, 0, 716), fvNone, FALSE, FALSE, 7, 0, 'a'},
    {"ddraw.dll", V(4, 8, 0, 400), V(5, 1, 2258, 400), TRUE, FALSE, 8, 0, ' '},
    {"d3d8.dll", V(4, 8, 1, 881), V(5, 1, 2600, 881), TRUE, FALSE, 8, 1, ' '},
    {"d3d8.dll", V(4, 8, 1, 901), V(5, 1, 2600, 901), TRUE, FALSE, 8, 1, 'a'},
    {"mpg2splt.ax", V(6, 3, 1, 885), fvNone, FALSE, FALSE, 8, 1, 'b'},
    {"dpnet.dll", V(4, 9, 0, 134), V(5, 2, 3677, 134), TRUE, FALSE, 8, 2, ' '},
    {"d3d9.dll", fvNone, fvNone, FALSE, TRUE, 9, 0, ' '},
};

// The top 16 bits of the high word: 5.1 is stored as 5 * 65536 + 1 and gives 5.
ULONG FirstNumber(const InsFileVersion &fv) { return fv.fv_ulHigh >> 16; }

BOOL RuleHolds(const VersionRule &vr, const InsFileVersion &fv) {
  if (vr.vr_bAnyVersion) return TRUE;
  if (!vr.vr_bAlternatives) return insCompareVersions(fv, vr.vr_fvFirst) >= 0;
  for (const InsFileVersion &fvMin : {vr.vr_fvFirst, vr.vr_fvSecond}) {
    if (FirstNumber(fv) == FirstNumber(fvMin) && insCompareVersions(fv, fvMin) >= 0) return TRUE;
  }
  return FALSE;
}

// The folder of the system's own libraries; there is none here.
BOOL GetSystemFolder(CString &strFolder) {
  strFolder.Clear();
  return FALSE;
}

// Has the signature of InsVersionLookup; pvFolder must point to a CString that lives through the
// whole inference.
BOOL LookUpInFolder(const CHAR *strLibrary, InsFileVersion &fv, void *pvFolder) {
  const CString &strFolder = *static_cast<const CString *>(pvFolder);
  const CString strPath = strFolder + "/" + strLibrary;
  return insGetFileVersion(strPath.Text(), fv.fv_ulHigh, fv.fv_ulLow) == INS_OK;
}

CHAR LowerLetter(CHAR ch) { return ch >= 'A' && ch <= 'Z' ? CHAR(ch + 32) : ch; }

// Restores the thread's heap switch on every way out.
class CHeapSwitchOn {
public:
  // The old value is read through the pointer, so hso_pbSwitch must stay declared before hso_bOld:
  // members are initialised in declaration order.
  CHeapSwitchOn(void) : hso_pbSwitch(memGetThreadHeapSwitch()), hso_bOld(*hso_pbSwitch) { *hso_pbSwitch = TRUE; }
  ~CHeapSwitchOn(void) { *hso_pbSwitch = hso_bOld; }
  // A copy would write the old value back a second time, possibly after the switch had been
  // changed again.
  CHeapSwitchOn(const CHeapSwitchOn &) = delete;
  CHeapSwitchOn &operator=(const CHeapSwitchOn &) = delete;

private:
  BOOL *hso_pbSwitch;
  BOOL hso_bOld;
};
}  // namespace

INDEX insCompareVersions(const InsFileVersion &fvA, const InsFileVersion &fvB) {
  if (fvA.fv_ulHigh != fvB.fv_ulHigh) return fvA.fv_ulHigh > fvB.fv_ulHigh ? 1 : -1;
  if (fvA.fv_ulLow != fvB.fv_ulLow) return fvA.fv_ulLow > fvB.fv_ulLow ? 1 : -1;
  return 0;
}

SLONG insPackDXVersion(SLONG slMajor, SLONG slMinor, CHAR chLetter) {
  const CHAR chLower = LowerLetter(chLetter);
  const SLONG slLetter = chLower >= 'a' && chLower <= 'z' ? chLower - 'a' + 1 : 0;
  // 9.0c gives (9 * 256 + 0) * 256 + 3 = 589827. Packed numbers sort like versions as long as the
  // minor number stays below 256.
  return (slMajor * 256 + slMinor) * 256 + slLetter;
}

void insFormatDXVersion(SLONG slMajor, SLONG slMinor, CHAR chLetter, CHAR *pchBuffer, INDEX ctBuffer) {
  if (pchBuffer == nullptr || ctBuffer <= 0) return;
  const CHAR chLower = LowerLetter(chLetter);
  // Both a space and a zero character mean no letter. With one, "9.0c" needs 5 bytes; a buffer of
  // 4 receives "9.0".
  if (chLower == ' ' || chLower == 0) {
    snprintf(pchBuffer, size_t(ctBuffer), "%d.%d", int(slMajor), int(slMinor));
  } else {
    snprintf(pchBuffer, size_t(ctBuffer), "%d.%d%c", int(slMajor), int(slMinor), chLower);
  }
}

void insInferDXVersion(InsVersionLookup pfLookup, void *pvData, SLONG &slMajor, SLONG &slMinor, CHAR &chLetter) {
  slMajor = 0;
  slMinor = 0;
  chLetter = ' ';
  for (const VersionRule &vr : avrRules) {
    InsFileVersion fv = {0, 0};
    // The look-up is asked once per rule, so ddraw.dll comes up eight times, and it should give
    // the same answer each time. A library that cannot be read just fails its rule.
    if (!pfLookup(vr.vr_strLibrary, fv, pvData) || !RuleHolds(vr, fv)) continue;
    slMajor = vr.vr_slMajor;
    slMinor = vr.vr_slMinor;
    chLetter = vr.vr_chLetter;
  }
}

SLONG insGetDXVersionViaDxDiag(SLONG &slMajor, SLONG &slMinor, CHAR &chLetter) {
  // There is no diagnostic object to ask.
  slMajor = 0;
  slMinor = 0;
  chLetter = ' ';
  return INS_E_FAIL;
}

SLONG insGetDXVersionViaFileVersions(SLONG &slMajor, SLONG &slMinor, CHAR &chLetter) {
  slMajor = 0;
  slMinor = 0;
  chLetter = ' ';
  CString strFolder;
  // Without a folder this still counts as success, with the 0.0 set above as the answer.
  if (!GetSystemFolder(strFolder)) return INS_OK;
  insInferDXVersion(LookUpInFolder, &strFolder, slMajor, slMinor, chLetter);
  return INS_OK;
}

SLONG insGetFileVersion(const CHAR *strPath, ULONG &ulHigh, ULONG &ulLow) {
  ulHigh = 0;
  ulLow = 0;
  if (strPath == nullptr || strPath[0] == 0) return INS_E_INVALIDARG;
  return INS_E_FAIL;
}

SLONG insGetDirectXVersion(SLONG *pslPacked, CHAR *pchBuffer, INDEX ctBuffer) {
  // Both outputs are cleared up front and, being optional, are tested separately from each other.
  if (pslPacked != nullptr) *pslPacked = 0;
  if (pchBuffer != nullptr && ctBuffer > 0) pchBuffer[0] = 0;
  // Whatever the probe allocates comes from the C runtime's heap.
  CHeapSwitchOn hso;
  SLONG slMajor, slMinor;
  CHAR chLetter;
  if (insGetDXVersionViaDxDiag(slMajor, slMinor, chLetter) != INS_OK) {
    insGetDXVersionViaFileVersions(slMajor, slMinor, chLetter);
  }
  // With both routes empty the caller gets 0 and "0.0", and still INS_OK.
  if (pslPacked != nullptr) *pslPacked = insPackDXVersion(slMajor, slMinor, chLetter);
  insFormatDXVersion(slMajor, slMinor, chLetter, pchBuffer, ctBuffer);
  return INS_OK;
}
