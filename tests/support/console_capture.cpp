/*
 * Copies each console line as it ends into the capture's own list, which the text and count
 * queries search; the history functions read the console's stored lines instead.
 */
#include "tests/support/console_capture.h"

#include "core/log/console.h"

CConsoleCapture::CConsoleCapture(void) {
  cc_bHandlersWereOn = conAreLineHandlersEnabled();
  conAddLineHandler(&CConsoleCapture::OnLine, this);
  conEnableLineHandlers();
}

CConsoleCapture::~CConsoleCapture(void) {
  conRemoveLineHandler(&CConsoleCapture::OnLine, this);
  if (!cc_bHandlersWereOn) conDisableLineHandlers();
}

// Runs under the console mutex, with the line just ended as the newest line
// of the history.
void CConsoleCapture::OnLine(void *pvCapture) {
  CapturedLine cl;
  cl.cl_ulType = 0;
  CString strText;
  conGetHistoryLine(0, cl.cl_ulType, strText);
  cl.cl_str = strText.Text();
  while (!cl.cl_str.empty() && cl.cl_str.back() == '\n') cl.cl_str.pop_back();
  static_cast<CConsoleCapture *>(pvCapture)->cc_acl.push_back(cl);
}

std::string CConsoleCapture::Text(void) const {
  std::string str;
  for (const CapturedLine &cl : cc_acl) str += cl.cl_str + "\n";
  return str;
}

size_t CConsoleCapture::Count(const char *strPart) const {
  size_t ct = 0;
  // Adds one per matching line, however often the part occurs in it.
  for (const CapturedLine &cl : cc_acl) ct += cl.cl_str.find(strPart) != std::string::npos;
  return ct;
}

size_t CConsoleCapture::Count(ULONG ulType, const char *strPart) const {
  size_t ct = 0;
  for (const CapturedLine &cl : cc_acl) ct += cl.cl_ulType == ulType && cl.cl_str.find(strPart) != std::string::npos;
  return ct;
}

std::vector<std::string> ConsoleHistory(INDEX ctMax) {
  std::vector<std::string> astr;
  for (INDEX i = 0; i < ctMax; i++) {
    ULONG ulType = 0;
    CString strText;
    conGetHistoryLine(i, ulType, strText);
    // Index 0 is the newest line; a type still 0 after the call marks the end of the history.
    if (ulType == 0) break;
    // Lines arrive newest first, so C, B, A inserted at the front become A, B, C.
    astr.insert(astr.begin(), strText.Text());
  }
  return astr;
}

std::string ConsoleHistoryText(INDEX ctMax) {
  std::string str;
  // Nothing is added between lines, since these still carry their own line feeds.
  for (const std::string &strLine : ConsoleHistory(ctMax)) str += strLine;
  return str;
}
