#pragma once
// Creation hooks: callbacks run at the end of every object creation for the
// objects of one type identifier. The system itself registers none.

#include "core/ident/ident.h"

class IGuiObject;

typedef void (*GuiCreationHook)(void *pvUserData, IGuiObject *pgoi);

// An empty identifier or a null callback is a code guard and adds nothing.
void guiRegisterCreationHook(IDENT idType, void *pvUserData, GuiCreationHook pfHook);
// Runs, in registration order, every hook of the handle's type identifier.
void guiRunCreationHooks(IGuiObject *pgoi);
