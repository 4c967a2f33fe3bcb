// SetupDriven: the Setup executable with the test driver, for the tests and
// the demo that play the sample installer without a user.

#include "installer/startup.h"
#include "tests/support/driver/setup_driver.h"

int main(int argc, char **argv) {
  drvStart();
  const SLONG slExitCode = insRunSetup(argc, argv);
  drvFinish(slExitCode);
  return slExitCode;
}
