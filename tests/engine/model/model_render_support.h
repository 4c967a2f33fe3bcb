#pragma once
// What the model rendering tests share: materials drawn by a shader that
// records every draw with what the model renderer had set up for it, small
// triangle meshes in system buffers, and precache tables filled by hand.

#include <vector>

#include "core/objects/ptr.h"
#include "engine/model/model_instance.h"
#include "engine/model/precache_tables.h"
#include "engine/model/render_mesh.h"
#include "engine/render/shader.h"
#include "engine/render/shader_modifier.h"
#include "engine/render/shader_preset.h"
#include "tests/support/recording_gfx_layer.h"

struct ModelDraw {
  INDEX md_iTag;  // of the shader that drew
  Matrix34f md_mModel;
  ULONG md_ulPositions;         // the buffer of the position stream
  SLONG md_ctWeightsPerVertex;  // of the bone matrices handed over; 0: none
  FLOAT md_fFade;
  INDEX md_ctFrontFaceFlips;  // at the draw
  COLOR md_colFrontFill;      // when drawn with default shader arguments, else 0
};

class CRecordingModelShader : public CShader {
public:
  MD_DECLARE_TYPE()
  INDEX rms_iTag = 0;
  INDEX rms_ctMaxBoneMatrices = 0;  // what its state reports
  BOOL rms_bThrow = FALSE;          // fails every draw with an exception

  CRecordingModelShader(void);
  ~CRecordingModelShader() override;
  SLONG Execute(CShaderArgs *psa) override;
  void CreatePrograms(void) override {}
  void DeletePrograms(void) override {}
  void FillShaderState(CShaderArgs *psa, GfxShaderState *pss) override;
};

// The draws recorded since the last clear, and the front-face flips the
// recording graphics layer counted.
std::vector<ModelDraw> &RecordedModelDraws(void);
INDEX &FrontFaceFlips(void);
// The recording graphics layer, with front-face flips counted; restored at
// the end.
class ScopedModelRenderLayer {
public:
  ScopedModelRenderLayer(void);
  ~ScopedModelRenderLayer(void);
  ScopedModelRenderLayer(const ScopedModelRenderLayer &) = delete;
  ScopedModelRenderLayer &operator=(const ScopedModelRenderLayer &) = delete;

  // The draws of debug drawing (the green box, bones).
  const std::vector<LayerDraw> &LayerDraws(void) const { return smrl_rgl.Draws(); }
  Box3f ModelBox(void) const { return smrl_rgl.ModelBox(); }

private:
  ScopedRecordingGfxLayer smrl_rgl;
};

// Counts its per-instance updates.
class CCountingShaderModifier : public CShaderModifier {
public:
  MD_DECLARE_TYPE()
  INDEX csm_ctUpdates = 0;
  CModelInstance *csm_pmiLast = nullptr;
  void CopyFrom(const CShaderModifier &) override {}
  CShaderModifier *Clone(void) const override;
  void Apply(void) override {}
  void UpdateInstance(CModelInstance *pmi, const Matrix34f &) override {
    csm_ctUpdates++;
    csm_pmiLast = pmi;
  }
};

// A material drawn by one recording shader of that tag; ctMaxBones is the
// material's bone-matrix limit.
Ptr<CShaderPreset> NewRecordingMaterial(INDEX iTag, INDEX ctMaxBones, CRecordingModelShader **ppsh = nullptr);

// One level, one section, ctSurfaces surfaces of one triangle each, all over
// the same three vertices (positions, normals, bone weights and indices in
// one system buffer; 16-bit indices in another). Each surface names
// ctWeightMaps weight maps "b0", "b1", ... and uses the material.
CRenderMesh *NewTriangleRenderMesh(INDEX ctSurfaces, INDEX ctWeightMaps, CShaderPreset *psp);
void DeleteRenderMesh(CRenderMesh *prm);

// Precache tables filled by hand: the world record and bone 0 first. The
// tables are emptied when the scope ends.
class ScopedPrecacheTables {
public:
  ScopedPrecacheTables(void);
  ~ScopedPrecacheTables(void);
  ScopedPrecacheTables(const ScopedPrecacheTables &) = delete;
  ScopedPrecacheTables &operator=(const ScopedPrecacheTables &) = delete;

  // A model record of the instance with that many bones; its index.
  INDEX AddModel(CModelInstance *pmi, BOOL bAnimated, INDEX ctBones);
  // The render mesh's first level as a mesh of the model, every surface with
  // its weight maps (identity matrices) and the material given.
  void AddMesh(INDEX iModel, CRenderMesh *prm, FLOAT fFade = 1.0f);
  // A mesh the gather found without a render mesh.
  void AddMissingRenderMesh(void);
};
