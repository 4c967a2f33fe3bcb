#include "gui/dialogs/texture_tools.h"

// Neutral until the texture tools exist.
ULONG guiViewTexture(const CMetaPointer &, const CMetaPointer &) { return 0; }

// Neutral until the texture tools exist.
ULONG guiCreateTexture(const CMetaPointer &, const CMetaPointer &) { return 0; }
