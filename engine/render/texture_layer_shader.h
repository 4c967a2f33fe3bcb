#pragma once
// The texture layer shader: a mesh drawn with one texture, tinted by a
// colour, showing the texture itself or one of its channels as grey. Editors
// inspect a model's texture layers with it, and the texture display control
// shows its texture through it. One shared instance lives while the
// "TextureLayerShader" service of the graphics group runs. Its programs are
// device programs: under a back end that compiles none, nothing is drawn.

#include "core/objects/ptr.h"
#include "engine/render/shader.h"
#include "engine/render/shader_arg_values.h"

// What the texture shows.
enum TextureLayerMode : SLONG {
  TLM_TEXTURE = 1,        // texture times tint
  TLM_TINTED_COLOUR = 2,  // texture colour times tint, the tint's alpha
  TLM_RED = 3,            // one channel as grey, times tint
  TLM_GREEN = 4,
  TLM_BLUE = 5,
  TLM_ALPHA = 6,
};

// None of the values is a registered member: no shader modifier reaches them.
class CTextureLayerShaderArgs : public CShaderArgs {
public:
  MD_DECLARE_TYPE()
  CShaderArgValSLONG tlsa_slMode;  // a TextureLayerMode; others draw without a pixel program
  CShaderArgValTexture tlsa_ptoTexture;
  CShaderArgValUVMap tlsa_idUVMap;   // the mesh's UV stream
  CShaderArgValCOLOR tlsa_colColor;  // the tint, 0xAARRGGBB
  CShaderArgValBOOL tlsa_bWrap;      // repeat outside 0..1, else the border
  CShaderArgValBOOL tlsa_bFilter;    // bilinear with mipmaps, else nearest

  CTextureLayerShaderArgs(void);
  void CopyFrom(const CShaderArgs &sa) override;
  // A new block holding a copy of this one.
  CTextureLayerShaderArgs *Clone(void) const;
};

class CTextureLayerShader : public CShader {
public:
  MD_DECLARE_TYPE()
  // Every texture layer shader shares one default and one scratch block; the
  // default block shows no texture in half-transparent magenta.
  CTextureLayerShader(void);
  // 1; -1 for a block of another class; 0 without device programs.
  SLONG Execute(CShaderArgs *psa) override;
  void CreatePrograms(void) override;
  void DeletePrograms(void) override;
  void FillShaderState(CShaderArgs *psa, GfxShaderState *pss) override;
};

// The program texts.
extern const char *const sha_strTextureLayerVertexProgram;
extern const char *const sha_strTextureLayerPixelProgramA;
extern const char *const sha_strTextureLayerPixelProgramB;
extern const char *const sha_strTextureLayerPixelProgramC;
extern const char *const sha_strTextureLayerChannelProgram;

// Empty until the service starts; the arguments block made at its start is
// null before and after it (or when it could not be made).
extern Ptr<CShader> sha_pshTextureLayerShader;
extern CTextureLayerShaderArgs *sha_ptlsaTextureLayerArgs;

// Start and stop of the "TextureLayerShader" service.
void shaStartTextureLayerShader(void);
void shaStopTextureLayerShader(void);
