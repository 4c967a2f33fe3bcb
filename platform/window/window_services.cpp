// The window layer's services: it starts with "Window" and the main window
// goes when "Window_System" stops.

#include "core/modules/service.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"

SVC_SERVICE(Engine, wnd_svcWindow, "Window", "Application", 0, 2, SST_AUTOMATIC, &wndInitialize, nullptr)
SVC_SERVICE(Engine, wnd_svcWindowSystem, "Window_System", "Application", 0, 2, SST_AUTOMATIC, nullptr,
            &wndDestroyMainWindow)
