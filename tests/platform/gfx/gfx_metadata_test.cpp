/*
 * Checks that console variables and graphics classes can be found through the metadata system once
 * the test types are registered. Variables are looked up by name and compared by address, classes
 * by their type. At the end a draw port is created and deleted purely through its type.
 */
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_variable.h"
#include "core/profiler/profiler.h"
#include "engine/core/engine_metadata.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/occlusion_queries.h"
#include "platform/swr/swr_backend.h"
#include "platform/textures/texture_upload.h"
#include "tests/platform/gfx/gfx_test_types.h"

#include <gtest/gtest.h>

namespace {
void RegisterTypes(void) { RegisterGfxTestTypes(); }
}  // namespace

TEST(GfxApiMetadata, ConsoleVariablesAndClassesAreRegistered) {
  RegisterTypes();
  const std::pair<const char *, void *> aVariables[] = {
      {"gfx_iAPI", &gfx_iAPI},
      {"gfx_pixResWidth", &gfx_pixResWidth},
      {"d3d_iMaxAllowedPixelProgramVersion", &d3d_iMaxAllowedPixelProgramVersion},
      {"gfx_fBrightness", &gfx_fBrightness},
      {"gfx_iFinish", &gfx_iFinish},
      {"gfx_ctMaxOcclusionQueries", &gfx_ctMaxOcclusionQueries},
      {"gfx_bNoAlphaTesting", &gfx_bNoAlphaTesting},
      {"tex_iFiltering", &tex_iFiltering},
  };
  for (const auto &pr : aVariables) {
    // Equal addresses show that the name leads to the real variable, so a change through the
    // console reaches the code that reads it.
    const CMetaGlobal *pmg = mdFindMetaGlobal(pr.first);
    ASSERT_NE(pmg, nullptr) << pr.first;
    EXPECT_EQ(pmg->mg_pvAddress, pr.second) << pr.first;
  }
  ASSERT_NE(mdGetType<CDrawPort>(), nullptr);
  ASSERT_NE(mdGetType<CScriptCurrentDrawPort>(), nullptr);
  ASSERT_NE(mdGetType<CProfileSampleManual>(), nullptr);
  // Made by type, a draw port is a cleared record.
  const CMetaPointer mp = mdCreateObject(mdGetType<CDrawPort>());
  ASSERT_NE(mp.mp_pvObject, nullptr);
  const CDrawPort *pdp = static_cast<const CDrawPort *>(mp.mp_pvObject);
  EXPECT_EQ(pdp->dp_pcvCanvas, nullptr);
  EXPECT_EQ(pdp->dp_pixRight, 0);
  // The object is known here by an untyped pointer, so it must be deleted with the type it was
  // created from.
  mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
}
