// Latent functions of compiled classes, run by the state manager of a world.

#include "core/handles/handles.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/meta_pointer.h"
#include "core/objects/ptr.h"
#include "engine/world/state_manager.h"
#include "engine/world/world.h"
#include "tests/engine/script/compiler/module_test_support.h"

namespace {
class ScriptClassLatent : public ModuleTest {
protected:
  Ptr<CWorld> sl_pwo;
  void SetUp(void) override {
    ModuleTest::SetUp();
    sl_pwo = new (mdGetType<CWorld>()) CWorld;
    wldSetCurrentWorld(sl_pwo);
  }
  void TearDown(void) override {
    wldSetCurrentWorld(nullptr);
    sl_pwo.Reset();
    ModuleTest::TearDown();
  }
  // The lines logged by the step.
  std::string Step(FLOAT fSeconds) {
    static INDEX _iStep = 0;
    const std::string strMarker = "--- step " + std::to_string(++_iStep) + " ---";
    conLog("%1\n", strMarker.c_str());
    stmGetCurrentStateManager()->Step(Time::FromSeconds(fSeconds));
    const std::vector<std::string> astr = LoggedLines();
    size_t iFrom = astr.size();
    for (size_t i = 0; i < astr.size(); i++) {
      if (astr[i] == strMarker) iFrom = i + 1;
    }
    std::string strOut;
    for (size_t i = iFrom; i < astr.size(); i++) {
      std::string strLine = astr[i];
      strLine.erase(std::remove(strLine.begin(), strLine.end(), ' '), strLine.end());
      strOut += (strOut.empty() ? "" : "|") + strLine;
    }
    return strOut;
  }
};
}  // namespace

TEST_F(ScriptClassLatent, PartsRunAndTheStateResumesAfterTheCall) {
  ASSERT_EQ(Compile("ver(1) class CSlDoor {\n"
                    "  var SLONG d_n;\n"
                    "  latent Swing(SLONG a) {\n"
                    "    Begin { d_n = d_n + a; conLog(d_n); }\n"
                    "    Run { conLog(d_n + 1); }\n"
                    "    Abort { conLog(99); }\n"
                    "  }\n"
                    "  state Idle { { conLog(1); Swing(10); conLog(3); sleep(0.5); conLog(4); } }\n"
                    "};\n"),
            std::vector<std::string>{});
  CDataType *pdt = mdFindDataTypeByName("CSlDoor");
  ASSERT_NE(pdt, nullptr);
  const CMetaPointer mp = mdNewObject(CDataTypeRef(pdt));
  ASSERT_NE(mp.mp_pvObject, nullptr);
  const CMetaHandle mh(mp.mp_pvObject, pdt);
  stmGetCurrentStateManager()->GotoStateNow(mh, pdt, 0);
  // The state's code calls the latent: its Begin part with the argument, its
  // Run part, whose end leaves the latent (running its Abort part) and
  // schedules the state's code at once at the label after the call.
  EXPECT_EQ(Step(0.0f), "1|10|11|99|3");
  EXPECT_EQ(Step(0.25f), "");
  EXPECT_EQ(Step(0.5f), "4");
  EXPECT_EQ(Step(1.0f), "");
  mdDeleteObject(pdt, mp.mp_pvObject);
}
