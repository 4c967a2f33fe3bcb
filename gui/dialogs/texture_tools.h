#pragma once
// The texture tools offered on selected textures: "View" and "Recreate".

#include "core/meta/types/meta_pointer.h"

// Shows the texture in a viewer.
ULONG guiViewTexture(const CMetaPointer &mpObject, const CMetaPointer &mpUser);
// Makes the texture anew from its source.
ULONG guiCreateTexture(const CMetaPointer &mpObject, const CMetaPointer &mpUser);
