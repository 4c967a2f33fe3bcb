#include "engine/sound/force_feedback.h"

// Neutral until the force-feedback mouse exists: never available.
BOOL ifeStartup(void *&, ULONG &) { return FALSE; }
// Neutral until the force-feedback mouse exists.
CString ifeLoadProjectForDevice(void) { return CString(); }
// Neutral until the force-feedback mouse exists.
BOOL ifeLoadProject(const CString &) { return FALSE; }
// Neutral until the force-feedback mouse exists.
void ifeShutdown(void) {}
