/*
 * Holds one typed object in a cache and exchanges text with the system clipboard. Setting fills
 * the cache first and then sends the text out; getting compares sequence numbers and reads the
 * system's text only when they differ. Both replace the cache through one function, which deletes
 * the object displaced.
 */
#include "core/clipboard/clipboard.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/strings/wstring.h"
#include "os/os_clipboard.h"

#include <new>

namespace {
// Used from the GUI's thread only.
ClpContent clp_ccCache = {nullptr, nullptr};
ULONG clp_ulLastSequence = 0;

void DeleteContent(const ClpContent &cc) {
  if (cc.cc_pvObject == nullptr) return;
  if (cc.cc_pdt == strGetStringDataType()) {
    CString *pstr = static_cast<CString *>(cc.cc_pvObject);
    // Strings come from memAllocate and placement new, so they are torn down by hand, the
    // accounting first while the object still exists.
    memAccountFree(pstr, cc.cc_pdt);
    pstr->~CString();
    memFree(pstr);
    return;
  }
  mdDeleteObject(cc.cc_pdt, cc.cc_pvObject);
}
}  // namespace

CString *sysNewClipboardString(const CHAR *strText) {
  void *pv = memAllocate(sizeof(CString), strGetStringDataType());
  return new (pv) CString(strText);
}

ClpContent sysReadClipboardCache(void) { return clp_ccCache; }

void sysReplaceClipboardCache(CDataType *pdt, void *pvObject) {
  const ClpContent ccOld = clp_ccCache;
  clp_ccCache = ClpContent{pdt, pvObject};
  // Setting the cached object again must not delete it.
  if (ccOld.cc_pvObject != pvObject) DeleteContent(ccOld);
}

void sysSetClipboardText(CDataType *pdt, void *pvObject) {
  sysReplaceClipboardCache(pdt, pvObject);
  std::u16string wstrText;
  if (pvObject != nullptr && pdt == strGetStringDataType()) {
    // The system clipboard of this platform ends lines with a line feed, as
    // our texts do.
    const CWString wstr = CWString::FromUTF8(static_cast<const CString *>(pvObject)->Text());
    wstrText = wstr.Text();
  }
  if (!osSetClipboardText(wstrText)) return;
  // Remembering our own write keeps the next refresh from replacing the cached object with a copy
  // of its text.
  clp_ulLastSequence = osGetClipboardSequence();
}

void sysRefreshClipboardText(void) {
  const ULONG ulSequence = osGetClipboardSequence();
  if (ulSequence == clp_ulLastSequence) return;
  std::u16string wstrText;
  if (!osGetClipboardText(wstrText)) return;
  CString strText = CString::FromWide(wstrText.c_str());
  strReplaceAllExact(strText, "\r\n", "\n");
  sysReplaceClipboardCache(strGetStringDataType(), sysNewClipboardString(strText));
  clp_ulLastSequence = ulSequence;
}

ClpContent sysGetClipboardCache(void) {
  sysRefreshClipboardText();
  return clp_ccCache;
}
