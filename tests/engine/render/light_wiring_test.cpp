// The lights as Setup's start-up registers them, run in a process of its own
// (the core and the engine register once per process).

#include <gtest/gtest.h>

#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "engine/core/engine_startup.h"
#include "engine/render/object_lighting.h"
#include "tests/support/fresh_process.h"

namespace {
void LightWiringMain(void) {
  struct Type {
    const char *strName;
    SLONG slVersion;
  };
  const Type atype[] = {{"CLightSource", 4},  {"CPointLightSource", 9},  {"CDirectionalLightSource", 13},
                        {"CShadowBuffer", 1}, {"CShadowBufferBaker", 1}, {"CCubeGISHC", 1}};
  for (const Type &t : atype) {
    CDataType *pdt = mdFindDataTypeByName(t.strName);
    ASSERT_NE(pdt, nullptr) << t.strName;
    EXPECT_EQ(pdt->dt_slVersion, t.slVersion) << t.strName;
  }
  EXPECT_EQ(ren_pfCollectObjectLights, nullptr) << "objects keep the default light unless a build gathers lights";
}
}  // namespace

TEST(LightCollectionWiring, SetupsStartupRegistersTheLightsAndGathersNone) {
  ExpectInFreshProcess([] { EXPECT_EQ(engRunApplication(&LightWiringMain, "", 0, "notimer nozips"), 0); });
}
