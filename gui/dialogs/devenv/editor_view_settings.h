/*
 * Keeps each editor's view options in enum members and pairs each option with a root that is
 * initialised with the member's address. Each class overrides CopyFrom to take the options over
 * from another object of its class. The roots take no part in that, since each belongs to the
 * object whose member it was given.
 */
#pragma once
// The view settings of the world, animation, model and font editors, each
// member offered to bound controls through a root of its own. The roots
// follow the setting members they serve, in the same order.

#include "core/types.h"
#include "gui/dialogs/devenv/base_editor_view_settings.h"
#include "gui/dialogs/devenv/view_settings_member_root.h"

enum WorldSceneRenderStyle : SLONG {
  WSRS_NONE = 0,
  WSRS_SHADER = 1,
  WSRS_SHADING = 2,
};
enum WorldSceneRenderStyleModifiers : ULONG {
  WSRSM_SELECTION = 16,
  WSRSM_SELECTIONRANGES = 32,
};
// Single bits, combined with a bitwise or: the animation settings start at 1 | 2 | 4 | 8 = 15,
// which leaves only ASRM_KEYFRAME_AXIS (16) off.
enum AnimSceneRenderModifiers : ULONG {
  ASRM_ENVELOPES = 1,
  ASRM_SELECTION = 2,
  ASRM_MOTION_PATH = 4,
  ASRM_KEYFRAMES = 8,
  ASRM_KEYFRAME_AXIS = 16,
};
// The values do not follow the order of the list: selection is 4, so selection with the final box
// is 4 | 1 = 5.
enum ModelSceneRenderStyleModifiers_2 : ULONG {
  MSRSM_SELECTION_2 = 4,
  MSRSM_FINAL_BBOX = 1,
  MSRSM_FORCED_BBOX = 2,
};
enum ModelSceneRenderStyle : SLONG {
  MSRS_NONE = 0,
  MSRS_WIREFRAME = 1,
  MSRS_FLAT = 2,
  MSRS_FLAT_SHADE = 3,
  MSRS_SMOOTH_SHADE = 4,
  MSRS_SHADER = 5,
  MSRS_SURFACES = 6,
  MSRS_SUBSURFACES = 7,
  MSRS_SMOOTHING = 8,
  MSRS_MAPPING = 9,
  MSRS_WEIGHT_MAPS = 10,
  MSRS_MORPHS_MAPS = 11,
  MSRS_STRIPS = 12,
  MSRS_COLLISION = 13,
};
enum FontDisplayStyle : SLONG {
  FDS_PROPORTIONAL = 0,
  FDS_FIXED = 1,
  FDS_TEXTURE = 2,
};
enum FontCharacterFlags : ULONG {
  FCF_BOUNDING_BOX = 1,
};

class CWorldEditorViewSettings : public CBaseEditorViewSettings {
public:
  MD_DECLARE_TYPE()
  // Kept and copied, but neither saved nor shown by the property controls.
  WorldSceneRenderStyle wevs_wsrsRenderStyle = WSRS_SHADER;
  WorldSceneRenderStyleModifiers wevs_wsrsmRenderModifiers = WSRSM_SELECTION;
  // Declared after the member it points to, and given the address inside this same object, so it
  // must not be used once the object is gone.
  CViewSettingsMemberRoot<WorldSceneRenderStyle> wevs_vsmrRenderStyle{&wevs_wsrsRenderStyle};
  CViewSettingsMemberRoot<WorldSceneRenderStyleModifiers> wevs_vsmrRenderModifiers{&wevs_wsrsmRenderModifiers};

  void CopyFrom(const CBaseEditorViewSettings &bevs) override;
};

class CAnimationEditorViewSettings : public CBaseEditorViewSettings {
public:
  MD_DECLARE_TYPE()
  // Envelopes, selection, motion path and key frames.
  AnimSceneRenderModifiers aevs_rmRenderModifiers =
      AnimSceneRenderModifiers(ASRM_ENVELOPES | ASRM_SELECTION | ASRM_MOTION_PATH | ASRM_KEYFRAMES);
  CViewSettingsMemberRoot<AnimSceneRenderModifiers> aevs_vsmrRenderModifiers{&aevs_rmRenderModifiers};

  void CopyFrom(const CBaseEditorViewSettings &bevs) override;
};

class CModelEditorViewSettings : public CBaseEditorViewSettings {
public:
  MD_DECLARE_TYPE()
  ModelSceneRenderStyleModifiers_2 mevs_rmRenderStyleModifiers = MSRSM_SELECTION_2;
  CViewSettingsMemberRoot<ModelSceneRenderStyleModifiers_2> mevs_vsmrRenderStyleModifiers{
      &mevs_rmRenderStyleModifiers};

  void CopyFrom(const CBaseEditorViewSettings &bevs) override;
};

class CFontEditorViewSettings : public CBaseEditorViewSettings {
public:
  MD_DECLARE_TYPE()
  FontDisplayStyle fevs_fdsStyle = FDS_PROPORTIONAL;
  // No enumerator stands for an empty mask, and C++ does not convert an integer to an enum
  // implicitly, hence the cast.
  FontCharacterFlags fevs_fcfCharsFlags = FontCharacterFlags(0);
  CViewSettingsMemberRoot<FontDisplayStyle> fevs_vsmrStyle{&fevs_fdsStyle};
  CViewSettingsMemberRoot<FontCharacterFlags> fevs_vsmrCharsFlags{&fevs_fcfCharsFlags};

  void CopyFrom(const CBaseEditorViewSettings &bevs) override;
};
