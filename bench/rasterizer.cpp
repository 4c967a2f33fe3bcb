// Filling a 1024 x 768 frame with textured, vertex-coloured, blended
// triangles: the engine's software rasterizer against SDL's software
// renderer (SDL_RenderGeometry) and pixman, on the same triangles. Each
// iteration covers the frame once; the rate is in megapixels per second.
// A second pair puts pictures on the frame one texel a pixel, as the 2D
// drawing puts icons: the rasterizer against SDL's blended copy.

#include "bench/support/ratio_reporter.h"
#include "core/math/projection.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/swr/pixel_functions.h"
#include "platform/swr/rasterizer.h"

#include <SDL2/SDL.h>
#include <pixman.h>

#include <vector>

namespace {
// Times several software renderers filling the same frame and reports each as megapixels per
// second. Scene holds one grid of textured, coloured triangles that BM_Rasterizer,
// BM_SDLSoftwareRenderer and BM_Pixman each convert to their own input format before the timed
// loop. PictureTexels holds the image that BM_RasterizerPictures and BM_SDLRenderCopy tile over
// the frame. The engine's rasterizer is driven through global state, so buffers, viewport,
// matrices, texture and streams are set before a draw, and the memory behind them belongs to the
// benchmark function or to static data.
constexpr int W = 1024, H = 768;
constexpr int CELL = 64;  // the frame in 64 x 64 cells, two triangles each
constexpr int TEXTURE = 64;

// A grid of 17 x 13 = 221 vertices and 16 x 12 x 2 = 384 triangles. Neighbouring cells share
// vertices, and the index count fits easily in a UWORD.
struct Scene {
  std::vector<float> afPositions;  // x, y, z
  std::vector<float> afUV;
  std::vector<ULONG> aulColors;
  std::vector<UWORD> auwIndices;
  std::vector<ULONG> aulTexture;
  Scene() {
    for (int y = 0; y <= H / CELL; y++) {
      for (int x = 0; x <= W / CELL; x++) {
        afPositions.insert(afPositions.end(), {float(x * CELL), float(y * CELL), 0.5f});
        // Texture coordinates count cells, not 0 to 1 over the frame, so a repeating texture shows
        // once in each cell, at one texel a pixel.
        afUV.insert(afUV.end(), {float(x), float(y)});
        // Packed as alpha, red, green, blue from the top byte. Alpha is 0xC0 everywhere, so each
        // triangle really blends; red and green vary with the column and row and wrap at 256, so
        // column 16 gives 592 & 0xFF = 80.
        aulColors.push_back(0xC0000000u | ((x * 37) & 0xFF) << 16 | ((y * 53) & 0xFF) << 8 | 0x80);
      }
    }
    const int ctRow = W / CELL + 1;
    for (int y = 0; y < H / CELL; y++) {
      for (int x = 0; x < W / CELL; x++) {
        // The cell's corner with the lowest x and y; adding ctRow moves one row on. In cell 0 the
        // triangles are 0, 17, 1 and 1, 17, 18, which share the edge from 17 to 1.
        const UWORD i = UWORD(y * ctRow + x);
        auwIndices.insert(auwIndices.end(),
                          {i, UWORD(i + ctRow), UWORD(i + 1), UWORD(i + 1), UWORD(i + ctRow), UWORD(i + ctRow + 1)});
      }
    }
    // The unsigned product wraps at 32 bits and scatters neighbouring texels. The shift drops its
    // low byte, leaving 24 bits of colour under an opaque alpha.
    for (int i = 0; i < TEXTURE * TEXTURE; i++) aulTexture.push_back(0xFF000000u | ULONG(i * 2654435761u) >> 8);
  }
};
const Scene &TheScene() {
  // Built at the first call, so the benchmarks share one copy and must not change it.
  static const Scene s_scene;
  return s_scene;
}

void SetRate(benchmark::State &state) {
  // The count is the total over all iterations, and kIsRate divides it by the elapsed time. One
  // iteration adds 1024 x 768 pixels, about 0.786 megapixels.
  state.counters["Mpix/s"] =
      benchmark::Counter(double(W) * H * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Rasterizer(benchmark::State &state) {
  const Scene &s = TheScene();
  std::vector<ULONG> aulColor(W * H, 0xFF202020), aulDepth(W * H, 0);
  rasSetColorBuffer(aulColor.data(), aulDepth.data(), W, H);
  rasSetViewport(0, 0, W, H);
  ras_rs.rs_mModel = MTH_IDENTITY34;
  ras_rs.rs_mView = MTH_IDENTITY34;
  // The projection spans the frame's width and height, so vertex positions can be given directly
  // in pixels.
  ras_rs.rs_mProjection = mthOrthoProjection(0, W, 0, H, 0, -1);
  ras_rs.rs_bBlend = TRUE;
  rasSetPixelFunction(&rasPixelDefault);
  rasSetTexture(0, s.aulTexture.data(), TEXTURE, TEXTURE);
  gfx_eSimpleShader = GFU_SHD_POS_TEX_COL;
  const INDEX ctVertices = INDEX(s.afPositions.size() / 3);
  // Sizes and strides are in bytes: 221 positions of three floats make 2652 bytes with a stride of
  // 12. Streams 2 and 3 carry the texture coordinates and colours of the same vertices, so all
  // three must keep the same vertex order.
  rasSetStream(0, SLONG(s.afPositions.size() * 4), GFX_FLOAT3, 12, s.afPositions.data());
  rasSetStream(2, SLONG(s.afUV.size() * 4), GFX_FLOAT2, 8, s.afUV.data());
  rasSetStream(3, SLONG(s.aulColors.size() * 4), GFX_COLOR, 4, s.aulColors.data());
  for (auto _ : state) {
    rasDrawTriangles(INDEX(s.auwIndices.size() / 3), s.auwIndices.data(), TRUE, ctVertices, 0);
    benchmark::DoNotOptimize(aulColor.data());
  }
  SetRate(state);
}

void BM_SDLSoftwareRenderer(benchmark::State &state) {
  const Scene &s = TheScene();
  SDL_Surface *psurf = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer *pren = SDL_CreateSoftwareRenderer(psurf);
  // This surface only borrows the texel memory, which the static scene keeps alive; the texture
  // made from it has its own copy.
  SDL_Surface *psurfTexture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<ULONG *>(s.aulTexture.data()), TEXTURE,
                                                                 TEXTURE, 32, TEXTURE * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture *ptex = SDL_CreateTextureFromSurface(pren, psurfTexture);
  SDL_SetTextureBlendMode(ptex, SDL_BLENDMODE_BLEND);
  std::vector<SDL_Vertex> avtx;
  for (size_t i = 0; i < s.aulColors.size(); i++) {
    // The packed colour is taken apart because SDL_Vertex wants separate red, green, blue and
    // alpha bytes. The texture coordinates keep only their lowest bit, so 0, 1, 2 along a row
    // become 0, 1, 0 and every other cell is mirrored.
    const ULONG ul = s.aulColors[i];
    // The texture repeats once per cell; SDL clamps, so each cell maps the
    // whole texture.
    avtx.push_back({{s.afPositions[3 * i], s.afPositions[3 * i + 1]},
                    {Uint8(ul >> 16), Uint8(ul >> 8), Uint8(ul), Uint8(ul >> 24)},
                    {float(int(s.afUV[2 * i]) & 1), float(int(s.afUV[2 * i + 1]) & 1)}});
  }
  // SDL_RenderGeometry reads int indices, so the 16-bit ones are widened once, outside the timed
  // loop.
  std::vector<int> aiIndices(s.auwIndices.begin(), s.auwIndices.end());
  for (auto _ : state) {
    SDL_RenderGeometry(pren, ptex, avtx.data(), int(avtx.size()), aiIndices.data(), int(aiIndices.size()));
    // SDL queues draw commands; the flush makes it carry them out within the iteration being
    // timed.
    SDL_RenderFlush(pren);
    benchmark::DoNotOptimize(psurf->pixels);
  }
  SetRate(state);
  SDL_DestroyTexture(ptex);
  SDL_FreeSurface(psurfTexture);
  SDL_DestroyRenderer(pren);
  SDL_FreeSurface(psurf);
}

void BM_Pixman(benchmark::State &state) {
  const Scene &s = TheScene();
  std::vector<uint32_t> aulFrame(W * H, 0xFF202020);
  pixman_image_t *pimgDst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, aulFrame.data(), W * 4);
  pixman_image_t *pimgSrc = pixman_image_create_bits(PIXMAN_a8r8g8b8, TEXTURE, TEXTURE,
                                                     const_cast<ULONG *>(s.aulTexture.data()), TEXTURE * 4);
  // Without repeat, the source would be transparent outside its 64 x 64 texels and only one cell
  // would be filled.
  pixman_image_set_repeat(pimgSrc, PIXMAN_REPEAT_NORMAL);
  // Translucent like the vertex colours: the texture through a constant
  // alpha mask, over the frame.
  std::vector<pixman_triangle_t> atri;
  for (size_t t = 0; t + 2 < s.auwIndices.size(); t += 3) {
    pixman_triangle_t tri;
    pixman_point_fixed_t *ap[3] = {&tri.p1, &tri.p2, &tri.p3};
    for (int k = 0; k < 3; k++) {
      const size_t i = s.auwIndices[t + k];
      // pixman takes coordinates in 16.16 fixed point, so the shared vertices are looked up and
      // converted here, three per triangle.
      ap[k]->x = pixman_double_to_fixed(s.afPositions[3 * i]);
      ap[k]->y = pixman_double_to_fixed(s.afPositions[3 * i + 1]);
    }
    atri.push_back(tri);
  }
  for (auto _ : state) {
    // All triangles go in one call. The zeros are the source and destination offsets, so the
    // texture tiles from the frame's origin and lines up with the cells.
    pixman_composite_triangles(PIXMAN_OP_OVER, pimgSrc, pimgDst, PIXMAN_a8, 0, 0, 0, 0, int(atri.size()), atri.data());
    benchmark::DoNotOptimize(aulFrame.data());
  }
  SetRate(state);
  pixman_image_unref(pimgSrc);
  pixman_image_unref(pimgDst);
}

// Pictures put on the screen as the 2D drawing puts icons: one texel a pixel,
// white, blended, a quad of two triangles each, 4 x 3 of 256 x 256 covering
// the frame. The peer copies the same texture as often, blended.
constexpr int PICTURE = 256;
const std::vector<ULONG> &PictureTexels() {
  static const std::vector<ULONG> s_aul = [] {
    std::vector<ULONG> aul;
    for (int i = 0; i < PICTURE * PICTURE; i++) {
      // Opaque, clear and translucent texels, as a logo with soft edges has.
      const ULONG ulAlpha = (i / PICTURE + i % PICTURE) % 7 == 0 ? 0x80 : (i / PICTURE) % 5 == 0 ? 0 : 0xFF;
      // Diagonals where row plus column is a multiple of 7 get alpha 0x80, and they win over the
      // clear rows, which are every fifth one. In row 5, column 2 is translucent (7 % 7 = 0) while
      // column 1 is clear.
      aul.push_back(ulAlpha << 24 | (ULONG(i * 2654435761u) >> 8));
    }
    return aul;
  }();
  return s_aul;
}

void BM_RasterizerPictures(benchmark::State &state) {
  std::vector<ULONG> aulColor(W * H, 0xFF202020);
  // No depth buffer is given here, so the depth test is switched off below.
  rasSetColorBuffer(aulColor.data(), nullptr, W, H);
  rasSetViewport(0, 0, W, H);
  ras_rs.rs_mModel = MTH_IDENTITY34;
  ras_rs.rs_mView = MTH_IDENTITY34;
  ras_rs.rs_mProjection = mthOrthoProjection(0, W, 0, H, 0, -1);
  ras_rs.rs_bBlend = TRUE;
  ras_rs.rs_bDepthTest = FALSE;
  rasSetPixelFunction(&rasPixelDefault);
  rasSetTexture(0, PictureTexels().data(), PICTURE, PICTURE);
  gfx_eSimpleShader = GFU_SHD_POS_TEX_COL;
  // Three floats per vertex, in the same corner order as afPositions in the loop: (0, 0), (0, 1),
  // (1, 1), (1, 0), the third value being unused padding at 0.
  const float afUV[12] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
  const ULONG aulColors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  const UWORD auwIndices[6] = {1, 2, 0, 0, 2, 3};  // as quads are cut
  rasClearStream(1);
  rasSetStream(2, sizeof(afUV), GFX_FLOAT3, 12, afUV);
  rasSetStream(3, sizeof(aulColors), GFX_COLOR, 4, aulColors);
  for (auto _ : state) {
    for (int y = 0; y < H; y += PICTURE) {
      for (int x = 0; x < W; x += PICTURE) {
        const float x0 = float(x), y0 = float(y), x1 = float(x + PICTURE), y1 = float(y + PICTURE);
        const float afPositions[12] = {x0, y0, 0, x0, y1, 0, x1, y1, 0, x1, y0, 0};
        // The position array lives for a single pass of the loop, so the stream is set again for
        // each picture and drawn before the array goes out of scope.
        rasSetStream(0, sizeof(afPositions), GFX_FLOAT3, 12, afPositions);
        rasDrawTriangles(2, auwIndices, TRUE, 4, 0);
      }
    }
    benchmark::DoNotOptimize(aulColor.data());
  }
  SetRate(state);
}

void BM_SDLRenderCopy(benchmark::State &state) {
  SDL_Surface *psurf = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(psurf, nullptr, 0xFF202020);
  SDL_Renderer *pren = SDL_CreateSoftwareRenderer(psurf);
  SDL_Surface *psurfTexture =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<ULONG *>(PictureTexels().data()), PICTURE, PICTURE, 32,
                                         PICTURE * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture *ptex = SDL_CreateTextureFromSurface(pren, psurfTexture);
  SDL_SetTextureBlendMode(ptex, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    for (int y = 0; y < H; y += PICTURE) {
      for (int x = 0; x < W; x += PICTURE) {
        const SDL_Rect rc = {x, y, PICTURE, PICTURE};
        // A null source rectangle means the whole texture; as the target is also 256 x 256,
        // nothing is scaled.
        SDL_RenderCopy(pren, ptex, nullptr, &rc);
      }
    }
    SDL_RenderFlush(pren);
    benchmark::DoNotOptimize(psurf->pixels);
  }
  SetRate(state);
  // The texture belongs to the renderer and the renderer draws into psurf, so they are released in
  // that order.
  SDL_DestroyTexture(ptex);
  SDL_FreeSurface(psurfTexture);
  SDL_DestroyRenderer(pren);
  SDL_FreeSurface(psurf);
}
}  // namespace

BENCHMARK(BM_Rasterizer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SDLSoftwareRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterizerPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SDLRenderCopy)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  // The rasterizer's triangle run appears in two pairs because it has two peers.
  return bench::RunWithRatios(argc, argv,
                              {{"BM_Rasterizer", "BM_SDLSoftwareRenderer"},
                               {"BM_Rasterizer", "BM_Pixman"},
                               {"BM_RasterizerPictures", "BM_SDLRenderCopy"}});
}
