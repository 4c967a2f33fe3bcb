/*
 * Adapts two texture dialogs to the meta-function signature: the untyped object becomes a CTexture
 * or null, and both functions return 0 whatever happens.
 */
#include "gui/dialogs/textures/texture_tools.h"

#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "gui/dialogs/textures/create_texture_dialog.h"
#include "gui/dialogs/textures/texture_view_dialog.h"

namespace {
CTexture *AsTexture(const CMetaPointer &mp) {
  if (mp.mp_pvObject == nullptr || !CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CTexture>())) return nullptr;
  // The void pointer is read as a CResource address and cast down from there, so it must have been
  // stored as one.
  return static_cast<CTexture *>(static_cast<CResource *>(mp.mp_pvObject));
}
}  // namespace

ULONG guiViewTextureFunction(const CMetaPointer &mpObject, const CMetaPointer &) {
  guiViewTexture(AsTexture(mpObject));
  return 0;
}

ULONG guiRecreateTextureFunction(const CMetaPointer &mpObject, const CMetaPointer &) {
  CTexture *ptex = AsTexture(mpObject);
  if (ptex != nullptr) guiCreateTexture(ptex->GetFileName().Text());
  return 0;
}
