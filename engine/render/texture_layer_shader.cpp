/*
 * Draws geometry with one tinted texture, either whole, with its colours only, or with a single
 * channel shown as grey. Starting the service creates the shader object, its five programs and a
 * shared argument block; stopping it releases them. Execute relies on those programs: it sets
 * blending, depth, texture, programs and constants, binds the two vertex streams that the vertex
 * program reads, and then draws. The program handles belong to the file and not to a shader
 * object, so creating or deleting them affects every instance.
 */
#include "engine/render/texture_layer_shader.h"

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "engine/render/resolve_in_place.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/shader_state.h"
#include "platform/gfx/shader_streams.h"
#include "platform/textures/texture.h"
#include "platform/textures/texture_upload.h"

// Inputs: v0 position, v1 texture coordinates. Constants: c1..c4 the
// model-view-projection, c5 the tint.
const char *const sha_strTextureLayerVertexProgram =
    "ZVvs.1.1 \ndef  c0,  0.0, 0.5, 1.0, 0.25\nm4x4 oPos, v0, c1\nmov  oT0.xyz, v1\nmov  oD0, c5\nmov  oFog, c0.x \n";
// The tint multiplies all four channels, so the result's alpha is texture alpha times tint alpha.
const char *const sha_strTextureLayerPixelProgramA = "ZVps.1.1! \ntex   t0  \nmul   r0, v0, t0 \n";
// Alpha comes from the tint alone, so transparent parts of the texture show their colour too.
const char *const sha_strTextureLayerPixelProgramB =
    "ZVps.1.1! \ntex   t0  \nmul   r0.rgb, v0, t0 \n+mov  r0.a, v0.a \n";
// Spreads the texture's alpha over red, green and blue as a grey; the opacity is the tint's.
const char *const sha_strTextureLayerPixelProgramC =
    "ZVps.1.1! \ntex   t0  \nmul   r0.rgb, v0, t0.a \n+mov  r0.a, v0.a \n";
// Pixel constant c0 picks the channel shown as grey.
const char *const sha_strTextureLayerChannelProgram =
    "ZVps.1.1! \ntex   t0  \ndp3   r0.rgb, c0, t0 \nmul   r0.rgb, r0, v0 \n+mov  r0.a, v0.a \n";

Ptr<CShader> sha_pshTextureLayerShader;
// Created by the start function and deleted by the stop function; null outside that time.
CTextureLayerShaderArgs *sha_ptlsaTextureLayerArgs = nullptr;

namespace {
// Program-table handles, all 0 while released.
INDEX tls_iVertexProgram = 0;
INDEX tls_iPixelProgramA = 0;
INDEX tls_iPixelProgramB = 0;
INDEX tls_iPixelProgramC = 0;
INDEX tls_iChannelProgram = 0;

// Built on the first call, so the shader's constructor finds both blocks ready whenever it runs.
// Block 0 serves as the default arguments and block 1 as scratch, shared by all shader objects.
CTextureLayerShaderArgs &SharedBlock(INDEX i) {
  static CTextureLayerShaderArgs atlsa[2];
  return atlsa[i];
}

INDEX MakeProgram(const char *strText, BOOL bVertex) {
  return gfxAddProgram(gfx_ftAPI.CreateProgram(strText, bVertex, 0), bVertex);
}

FLOAT Channel(COLOR col, INDEX iShift) { return FLOAT((col >> iShift) & 0xFF) / 255.0f; }
}  // namespace

CTextureLayerShaderArgs::CTextureLayerShaderArgs(void) {
  tlsa_slMode.value = TLM_TEXTURE;
  tlsa_colColor.value = 0xFFFFFFFF;
  tlsa_bWrap.value = FALSE;
  tlsa_bFilter.value = TRUE;
}

void CTextureLayerShaderArgs::CopyFrom(const CShaderArgs &sa) {
  // The base part is copied from arguments of another class too; the texture-layer values follow
  // if the source has them.
  CShaderArgs::CopyFrom(sa);
  const CTextureLayerShaderArgs *ptlsa = dynamic_cast<const CTextureLayerShaderArgs *>(&sa);
  if (ptlsa == nullptr || ptlsa == this) return;
  tlsa_slMode.CopyFrom(ptlsa->tlsa_slMode);
  tlsa_ptoTexture.CopyFrom(ptlsa->tlsa_ptoTexture);
  tlsa_idUVMap.CopyFrom(ptlsa->tlsa_idUVMap);
  tlsa_colColor.CopyFrom(ptlsa->tlsa_colColor);
  tlsa_bWrap.CopyFrom(ptlsa->tlsa_bWrap);
  tlsa_bFilter.CopyFrom(ptlsa->tlsa_bFilter);
}

CTextureLayerShaderArgs *CTextureLayerShaderArgs::Clone(void) const {
  CTextureLayerShaderArgs *ptlsa = new (mdGetType<CTextureLayerShaderArgs>()) CTextureLayerShaderArgs;
  ptlsa->CopyFrom(*this);
  return ptlsa;
}

CTextureLayerShader::CTextureLayerShader(void) {
  CTextureLayerShaderArgs &tlsaDefault = SharedBlock(0);
  sh_psaDefault = &tlsaDefault;
  sh_psaScratch = &SharedBlock(1);
  tlsaDefault.tlsa_ptoTexture.value = nullptr;
  tlsaDefault.tlsa_idUVMap.value = IDENT();
  // Half-transparent magenta for the default block. The scratch block keeps the opaque white from
  // the argument constructor.
  tlsaDefault.tlsa_colColor.value = 0x80FF00FF;
}

// The five programs are made and deleted together, so the vertex handle speaks for all of them.
// Zeroing the handles at the end turns a repeated call into a no-op.
void CTextureLayerShader::DeletePrograms(void) {
  if (tls_iVertexProgram == 0) return;
  gfxDeleteVertexProgram(tls_iVertexProgram);
  gfxDeletePixelProgram(tls_iPixelProgramA);
  gfxDeletePixelProgram(tls_iPixelProgramB);
  gfxDeletePixelProgram(tls_iPixelProgramC);
  gfxDeletePixelProgram(tls_iChannelProgram);
  tls_iVertexProgram = tls_iPixelProgramA = tls_iPixelProgramB = tls_iPixelProgramC = tls_iChannelProgram = 0;
}

void CTextureLayerShader::CreatePrograms(void) {
  // Releases an earlier set first, so that a repeated call does not lose the old handles.
  DeletePrograms();
  tls_iVertexProgram = MakeProgram(sha_strTextureLayerVertexProgram, TRUE);
  tls_iPixelProgramA = MakeProgram(sha_strTextureLayerPixelProgramA, FALSE);
  tls_iPixelProgramB = MakeProgram(sha_strTextureLayerPixelProgramB, FALSE);
  tls_iPixelProgramC = MakeProgram(sha_strTextureLayerPixelProgramC, FALSE);
  tls_iChannelProgram = MakeProgram(sha_strTextureLayerChannelProgram, FALSE);
}

// Describes a fixed translucent, unlit state and ignores the arguments, so the texture and UV map
// that Execute uses do not appear in it. The state is reset first, which leaves default values in
// fields not set here.
void CTextureLayerShader::FillShaderState(CShaderArgs *, GfxShaderState *pss) {
  *pss = GfxShaderState();
  pss->gss_bOpaque = FALSE;
  pss->gss_bOneSided = FALSE;
  pss->gss_bUnlit = TRUE;
  pss->gss_fAlphaRef = 0.0f;
  pss->gss_eBlendType = GFU_BT_TRANSLUCENT;
  pss->gss_eDepthFunc = GFX_LESS_EQUAL;
  pss->gss_ptexTexture = nullptr;
  pss->gss_idUVMap = IDENT();
  pss->gss_fScaleU = 1.0f;
  pss->gss_fScaleV = 1.0f;
  pss->gss_fOffsetU = 0.0f;
  pss->gss_fOffsetV = 0.0f;
  pss->gss_ctMaxBoneMatrices = 0;
}

// Returns -1 for arguments of another class, 0 when there is no program to draw with, and 1 after
// drawing.
SLONG CTextureLayerShader::Execute(CShaderArgs *psa) {
  CTextureLayerShaderArgs *ptlsa = dynamic_cast<CTextureLayerShaderArgs *>(psa);
  if (ptlsa == nullptr) return -1;
  CTextureLayerShaderArgs &tlsa = *ptlsa;
  // An API without programs (the software back end) cannot draw it: what
  // it would draw with is whatever another drawing left bound.
  if (gfxGetProgram(tls_iVertexProgram) == nullptr) return 0;

  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  gfx_ftAPI.DisableAlphaTest();
  gfx_ftAPI.EnableDepthTest();
  // With the depth test on and writing off, nearer geometry hides the layer, but the layer does
  // not hide what is drawn behind it later.
  gfx_ftAPI.DisableDepthWrite();

  // Null when no texture is set or it is not a CTexture. Drawing goes on with null bound, so the
  // code below has to check ptex before using it.
  CTexture *ptex = dynamic_cast<CTexture *>(renResolveInPlace(tlsa.tlsa_ptoTexture.value));
  gfxSetTexture(0, ptex, 0);
  // A cube map is sampled by direction: its faces never repeat.
  GfxTexWrap eWrap = GFX_BORDER;
  // Tested before the wrap argument, so that a cube map is clamped even when repeating is asked
  // for.
  if (ptex != nullptr && ptex->IsCubeMap()) {
    eWrap = GFX_CLAMP;
  } else if (tlsa.tlsa_bWrap.value) {
    eWrap = GFX_REPEAT;
  }
  gfx_ftAPI.SetTextureWrap(0, eWrap, eWrap, eWrap);
  gfx_ftAPI.SetTextureFilter(0, tlsa.tlsa_bFilter.value ? GFX_BILINEAR_MIPMAP : GFX_NEAREST_NEAREST_NONE, 1, 0.0f);

  gfx_ftAPI.SetVertexProgram(gfxGetProgram(tls_iVertexProgram));
  FLOAT afChannel[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  switch (tlsa.tlsa_slMode.value) {
    case TLM_TEXTURE: gfx_ftAPI.SetPixelProgram(gfxGetProgram(tls_iPixelProgramA)); break;
    case TLM_TINTED_COLOUR: gfx_ftAPI.SetPixelProgram(gfxGetProgram(tls_iPixelProgramB)); break;
    case TLM_RED:
    case TLM_GREEN:
    case TLM_BLUE:
      // Relies on the red, green and blue modes being consecutive values in that order. Green
      // gives 0, 1, 0, 0, and the dot product in the channel program then leaves the green value
      // alone.
      afChannel[tlsa.tlsa_slMode.value - TLM_RED] = 1.0f;
      gfx_ftAPI.SetPixelProgram(gfxGetProgram(tls_iChannelProgram));
      break;
    case TLM_ALPHA: gfx_ftAPI.SetPixelProgram(gfxGetProgram(tls_iPixelProgramC)); break;
    default:
      // The mode is a plain number: any other value draws with whatever
      // pixel program is bound.
      break;
  }
  // Uploaded in every mode; the other three pixel programs do not read c0, so the zeros do no harm
  // there.
  gfx_ftAPI.SetPixelConstants(0, 1, afChannel);

  gfxSetMatrixConstants(GFX_MODELVIEWPROJ, 1);
  const COLOR col = tlsa.tlsa_colColor.value;
  // COLOR holds alpha in its top byte, while the program expects red, green, blue, alpha:
  // 0x80FF00FF becomes 1, 0, 1 and about 0.5.
  const FLOAT afTint[4] = {Channel(col, 16), Channel(col, 8), Channel(col, 0), Channel(col, 24)};
  gfx_ftAPI.SetVertexConstants(5, 1, afTint);

  // Stream 0 feeds v0 and stream 1 feeds v1 of the vertex program; both must be bound before the
  // draw call.
  shaBindInputStream(0, SHA_POSITION);
  // An unknown name finds the first stream.
  shaBindInputStream(1, shaFindInputStream(tlsa.tlsa_idUVMap.value));
  shaDrawPrimitives();
  return 1;
}

void shaStartTextureLayerShader(void) {
  // An existing shader object is kept, but its programs and the argument block are made anew on
  // each start.
  if (sha_pshTextureLayerShader == nullptr) {
    sha_pshTextureLayerShader = new (mdGetType<CTextureLayerShader>()) CTextureLayerShader;
  }
  renResolveInPlace(sha_pshTextureLayerShader);
  sha_pshTextureLayerShader->CreatePrograms();
  sha_ptlsaTextureLayerArgs = new (mdGetType<CTextureLayerShaderArgs>()) CTextureLayerShaderArgs;
}

void shaStopTextureLayerShader(void) {
  renResolveInPlace(sha_pshTextureLayerShader);
  // Programs are deleted while the shader is still referenced, as the reference is dropped last.
  // The null checks let this run when a part was not created.
  if (sha_pshTextureLayerShader != nullptr) sha_pshTextureLayerShader->DeletePrograms();
  if (sha_ptlsaTextureLayerArgs != nullptr) memDeleteObject(sha_ptlsaTextureLayerArgs);
  sha_ptlsaTextureLayerArgs = nullptr;
  sha_pshTextureLayerShader.Reset();
}

// Start creates programs through the graphics API table and stop deletes them, so that API has to
// be ready before the one and still present during the other.
SVC_SERVICE(Engine, sha_svcTextureLayerShader, "TextureLayerShader", "GFX", 2, 100, SST_AUTOMATIC,
            &shaStartTextureLayerShader, &shaStopTextureLayerShader)

MD_DECLARATIONS(Engine) {
  MD_CLASS(CTextureLayerShaderArgs, CShaderArgs, 1)
  MD_END_CLASS()
  MD_CLASS(CTextureLayerShader, CShader, 1)
  MD_END_CLASS()
}
