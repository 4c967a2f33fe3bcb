#pragma once
// Records every console line that ends while the object lives, through a
// line-end handler that the object removes again, so that a test can check
// what was logged without reading lines that earlier tests left.
//
//   CConsoleCapture cc;
//   conWarning("Careful.\n");
//   EXPECT_EQ(cc.Count("Careful"), 1u);

#include <string>
#include <vector>

#include "core/types.h"

struct CapturedLine {
  ULONG cl_ulType;     // the line's message type (CMT_*)
  std::string cl_str;  // the text without its line feed
};

class CConsoleCapture {
public:
  CConsoleCapture(void);
  ~CConsoleCapture(void);
  CConsoleCapture(const CConsoleCapture &) = delete;
  CConsoleCapture &operator=(const CConsoleCapture &) = delete;

  // The lines in the order they were logged.
  const std::vector<CapturedLine> &Lines(void) const { return cc_acl; }
  // Every line's text followed by a line feed.
  std::string Text(void) const;
  // Lines that contain the part.
  size_t Count(const char *strPart) const;
  // Lines of the message type that contain the part.
  size_t Count(ULONG ulType, const char *strPart) const;
  // Forgets what was captured so far.
  void Clear(void) { cc_acl.clear(); }

private:
  static void OnLine(void *pvCapture);
  std::vector<CapturedLine> cc_acl;
  BOOL cc_bHandlersWereOn = FALSE;
};

// The newest lines of the console's history (at most ctMax), oldest first,
// each with its line feed as logged: what earlier code left there as well.
std::vector<std::string> ConsoleHistory(INDEX ctMax = 1000);
// The same lines joined into one text.
std::string ConsoleHistoryText(INDEX ctMax = 1000);
