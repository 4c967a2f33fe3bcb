#pragma once
// The texture tools offered on textures through the GUI's registered
// meta-functions: "View" and "Recreate".

#include "core/meta/types/meta_pointer.h"

// Shows the object in the texture view when it is a texture (else clears
// the view's texture).
ULONG guiViewTextureFunction(const CMetaPointer &mpObject, const CMetaPointer &mpUser);
// Makes a texture anew from its source through the create texture dialog;
// nothing for another object.
ULONG guiRecreateTextureFunction(const CMetaPointer &mpObject, const CMetaPointer &mpUser);
