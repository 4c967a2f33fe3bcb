// What the dialog loop answers to the install actions.

#include "installer/installer_instance.h"

// Neutral until the dialog loop exists.
INDEX CInstallerInstance::EvaluateCondition(const CHAR *) { return -1; }

// Neutral until the dialog loop exists.
BOOL CInstallerInstance::AskForDisk(INDEX) { return FALSE; }
