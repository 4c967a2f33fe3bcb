/*
 * Gives the fixture's queued events the system identifier of their target window.
 */
#include "tests/platform/window/window_fixture.h"

#include "os/os_window.h"

ULONG WindowFixture::SystemID(COSWindow *pwnd) { return osWindowID(pwnd->Native()); }
