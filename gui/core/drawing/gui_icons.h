#pragma once
// The icon registry: named rectangles of texture resources
// ("Icon.Close_Enabled"). Guarded by a mutex of its own, a leaf: the
// texture is obtained and released outside it.

#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/objects/ptr.h"
#include "platform/textures/texture.h"

struct GuiIcon {
  Box2l gi_boxRect = {0, 0, 0, 0};  // the icon's pixels within the texture
  Ptr<CTexture> gi_ptexTexture;
  IDENT gi_idIcon;
};

// Obtains the texture of the file (loading it when needed) and appends the
// icon; a width or height of -1 is the texture's.
void guiRegisterIcon(IDENT idIcon, const char *strTextureFile, SLONG slX, SLONG slY, SLONG slWidth, SLONG slHeight);
// A copy of the first icon of the identifier; unregistered: an error line
// and an icon without rectangle or texture.
GuiIcon guiGetIcon(IDENT idIcon);
// Whether an icon is registered under the identifier; says nothing in the log.
BOOL guiIsIconRegistered(IDENT idIcon);
// Frees the registry, releasing the textures (the GUI module's service stop).
void guiFreeIcons(void);
