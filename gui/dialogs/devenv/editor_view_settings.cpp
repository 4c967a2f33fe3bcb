/*
 * Implements copying for the editors' view settings and describes them to the metadata. A copy
 * made by the metadata enters AssignSettings, which hands two objects of one type to the class's
 * virtual CopyFrom and leaves any other pair to the metadata's own value copy. CopyFrom carries
 * the setting members across one by one, while the member roots stay with their object. A new
 * setting member therefore needs a line in CopyFrom, and an MD_MEMBER entry if the metadata is to
 * list it.
 */
#include "gui/dialogs/devenv/editor_view_settings.h"

#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/declare.h"
#include "core/meta/walk/clone.h"

namespace {
// Copies made by the metadata (clones, pastes) go through copy-from, so that
// members the metadata does not list are copied too.
template <class T>
void AssignSettings(CDataType *pdtDst, void *pvDst, CDataType *pdtSrc, const void *pvSrc, ULONG ulMemberFlags) {
  // With differing types the source may have another layout, so the unchecked casts below would be
  // undefined behaviour.
  if (pdtSrc != pdtDst) {
    mdCopyValueByKind(pdtDst, pvDst, pdtSrc, pvSrc, ulMemberFlags);
    return;
  }
  // ulMemberFlags has no effect on this path: CopyFrom copies its whole set of members whatever
  // the flags say.
  static_cast<T *>(pvDst)->CopyFrom(*static_cast<const T *>(pvSrc));
}
}  // namespace

// The parameter is the common base class, so the settings of another editor can be passed too. The
// cast then gives null and this object keeps its values, without a report.
void CWorldEditorViewSettings::CopyFrom(const CBaseEditorViewSettings &bevs) {
  const auto *pwevs = dynamic_cast<const CWorldEditorViewSettings *>(&bevs);
  if (pwevs == nullptr) return;
  // The metadata below does not list this member, so a clone gets it from this line alone. Without
  // it, a source set to WSRS_SHADING would give a new object that still has its default,
  // WSRS_SHADER.
  wevs_wsrsRenderStyle = pwevs->wevs_wsrsRenderStyle;
  wevs_wsrsmRenderModifiers = pwevs->wevs_wsrsmRenderModifiers;
}

void CAnimationEditorViewSettings::CopyFrom(const CBaseEditorViewSettings &bevs) {
  const auto *paevs = dynamic_cast<const CAnimationEditorViewSettings *>(&bevs);
  if (paevs == nullptr) return;
  // The mask is replaced, not merged: a source of 16 copied over the default 15 leaves 16, not 31.
  aevs_rmRenderModifiers = paevs->aevs_rmRenderModifiers;
}

void CModelEditorViewSettings::CopyFrom(const CBaseEditorViewSettings &bevs) {
  const auto *pmevs = dynamic_cast<const CModelEditorViewSettings *>(&bevs);
  if (pmevs == nullptr) return;
  mevs_rmRenderStyleModifiers = pmevs->mevs_rmRenderStyleModifiers;
}

void CFontEditorViewSettings::CopyFrom(const CBaseEditorViewSettings &bevs) {
  const auto *pfevs = dynamic_cast<const CFontEditorViewSettings *>(&bevs);
  if (pfevs == nullptr) return;
  fevs_fdsStyle = pfevs->fevs_fdsStyle;
  fevs_fcfCharsFlags = pfevs->fevs_fcfCharsFlags;
}

// Each settings class binds MDF_ASSIGN to the instantiation for itself. AssignSettings casts void
// pointers to its template argument, so a wrong class named here would still compile and then cast
// to the wrong type.
MD_DECLARATIONS(DovuvaDuz) {
  // The second argument is 0 for enums that hold one choice and 1 for those whose values are bits
  // to be combined.
  MD_ENUM(WorldSceneRenderStyle, 0)
    MD_VALUE(WSRS_NONE, "None")
    MD_VALUE(WSRS_SHADER, "Shader")
    MD_VALUE(WSRS_SHADING, "Shading")
  MD_END_ENUM()
  MD_ENUM(WorldSceneRenderStyleModifiers, 1)
    MD_VALUE(WSRSM_SELECTION, "S&election")
    MD_VALUE(WSRSM_SELECTIONRANGES, "Selection &ranges")
  MD_END_ENUM()
  MD_ENUM(AnimSceneRenderModifiers, 1)
    MD_VALUE(ASRM_ENVELOPES, "&Envelopes")
    MD_VALUE(ASRM_SELECTION, "&Selection")
    MD_VALUE(ASRM_MOTION_PATH, "Motion p&ath")
    MD_VALUE(ASRM_KEYFRAMES, "Key &frames")
    MD_VALUE(ASRM_KEYFRAME_AXIS, "Key frame a&xis")
  MD_END_ENUM()
  MD_ENUM(ModelSceneRenderStyleModifiers_2, 1)
    MD_VALUE(MSRSM_SELECTION_2, "S&election")
    MD_VALUE(MSRSM_FINAL_BBOX, "&Box")
    MD_VALUE(MSRSM_FORCED_BBOX, "&Forced BBox")
  MD_END_ENUM()
  MD_ENUM(ModelSceneRenderStyle, 0)
    MD_VALUE(MSRS_NONE, "&None")
    MD_VALUE(MSRS_WIREFRAME, "&Wireframe")
    MD_VALUE(MSRS_FLAT, "Fl&at")
    MD_VALUE(MSRS_FLAT_SHADE, "Fla&t shaded")
    MD_VALUE(MSRS_SMOOTH_SHADE, "&Smooth shaded")
    MD_VALUE(MSRS_SHADER, "Shade&r")
    MD_VALUE(MSRS_SURFACES, "Sur&faces")
    MD_VALUE(MSRS_SUBSURFACES, "S&ubSurfaces")
    MD_VALUE(MSRS_SMOOTHING, "Sm&oothing")
    MD_VALUE(MSRS_MAPPING, "&Mapping")
    MD_VALUE(MSRS_WEIGHT_MAPS, "W&eight maps")
    MD_VALUE(MSRS_MORPHS_MAPS, "Mor&ph maps")
    MD_VALUE(MSRS_STRIPS, "Str&ips")
    MD_VALUE(MSRS_COLLISION, "&Collision")
  MD_END_ENUM()
  MD_ENUM(FontDisplayStyle, 0)
    MD_VALUE(FDS_PROPORTIONAL, "Proportional")
    MD_VALUE(FDS_FIXED, "Fixed")
    MD_VALUE(FDS_TEXTURE, "Texture")
  MD_END_ENUM()
  MD_ENUM(FontCharacterFlags, 1)
    MD_VALUE(FCF_BOUNDING_BOX, "Bounding Box")
  MD_END_ENUM()
  // The roots that offer each setting member to the bound controls: one
  // class per member type, with nothing the files store.
  MD_CLASS(CViewSettingsMemberRoot<WorldSceneRenderStyle>, CDataPathRoot, 1)
  MD_END_CLASS()
  MD_CLASS(CViewSettingsMemberRoot<WorldSceneRenderStyleModifiers>, CDataPathRoot, 1)
  MD_END_CLASS()
  MD_CLASS(CViewSettingsMemberRoot<AnimSceneRenderModifiers>, CDataPathRoot, 1)
  MD_END_CLASS()
  MD_CLASS(CViewSettingsMemberRoot<ModelSceneRenderStyleModifiers_2>, CDataPathRoot, 1)
  MD_END_CLASS()
  MD_CLASS(CViewSettingsMemberRoot<FontDisplayStyle>, CDataPathRoot, 1)
  MD_END_CLASS()
  MD_CLASS(CViewSettingsMemberRoot<FontCharacterFlags>, CDataPathRoot, 1)
  MD_END_CLASS()
  MD_CLASS(CWorldEditorViewSettings, CBaseEditorViewSettings, 2)
    MD_MEMBER(WorldSceneRenderStyleModifiers, wevs_wsrsmRenderModifiers, 1, 0)
    MD_OPERATION(MDF_ASSIGN, &AssignSettings<CWorldEditorViewSettings>)
  MD_END_CLASS()
  MD_CLASS(CAnimationEditorViewSettings, CBaseEditorViewSettings, 2)
    MD_MEMBER(AnimSceneRenderModifiers, aevs_rmRenderModifiers, 1, 0)
    MD_OPERATION(MDF_ASSIGN, &AssignSettings<CAnimationEditorViewSettings>)
  MD_END_CLASS()
  MD_CLASS(CModelEditorViewSettings, CBaseEditorViewSettings, 2)
    MD_MEMBER(ModelSceneRenderStyleModifiers_2, mevs_rmRenderStyleModifiers, 1, 0)
    MD_OPERATION(MDF_ASSIGN, &AssignSettings<CModelEditorViewSettings>)
  MD_END_CLASS()
  MD_CLASS(CFontEditorViewSettings, CBaseEditorViewSettings, 3)
    MD_MEMBER(FontDisplayStyle, fevs_fdsStyle, 1, 0)
    MD_MEMBER(FontCharacterFlags, fevs_fcfCharsFlags, 2, 0)
    MD_OPERATION(MDF_ASSIGN, &AssignSettings<CFontEditorViewSettings>)
  MD_END_CLASS()
}
