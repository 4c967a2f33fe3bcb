#pragma once
// Counts the code-guard reports made while the object lives, from what the
// code guard already reports: its line on the console. Each site reports once
// per process; the test runner lets every site report again before each test
// (tests/support/run/test_start.cpp), so a test sees a site's first failure
// whatever ran before it.
//
//   CCodeGuardCounter cgc;
//   EXPECT_EQ(pfGetSomething(nullptr), nullptr);
//   EXPECT_EQ(cgc.Count(), 1);

#include "core/types.h"

class CCodeGuardCounter {
public:
  CCodeGuardCounter(void);
  ~CCodeGuardCounter(void);
  CCodeGuardCounter(const CCodeGuardCounter &) = delete;
  CCodeGuardCounter &operator=(const CCodeGuardCounter &) = delete;

  // Reports seen since construction.
  INDEX Count(void) const { return cgc_ctReports; }

private:
  static void OnLine(void *pvCounter);
  INDEX cgc_ctReports = 0;
  BOOL cgc_bHandlersWereOn = FALSE;
};
