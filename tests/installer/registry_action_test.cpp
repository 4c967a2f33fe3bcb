#include "tests/installer/install_actions_fixture.h"

#include "core/errors/exception.h"
#include "core/system/registry.h"
#include "tests/support/thrown_message.h"

#include <string>

namespace {
class RegistryAction : public InstallActionsFixture {};
constexpr const char *strKey = "HKEY_CURRENT_USER\\Software\\Game\\Path";

std::string Value(void) {
  CString str;
  return sysRegReadString(strKey, str) ? str.Text() : "<none>";
}
}  // namespace

// Undo brings back what the value held before the installation, deletes a
// value the installation made, and leaves alone one it never wrote.
TEST_F(RegistryAction, UndoRestoresWhatWasThere) {
  struct Case {
    INDEX iReplaced;
    const char *strAfter;
  } const acases[] = {
      {1, "original"},
      {0, "<none>"},
      {-1, "<none>"},  // a record from before old values were kept
      {2, "installed"},
  };
  iaf_pins->SetSetting("RegKey00.Name", strKey);
  for (const Case &c : acases) {
    ASSERT_TRUE(sysRegWriteString(strKey, "installed"));
    CInstallActionSetRegKey ia;
    ia.Set(strKey, "installed");
    ia.ia_iReplaced = c.iReplaced;
    ia.ia_strOldValue = "original";
    ia.Undo();
    EXPECT_EQ(Value(), c.strAfter) << c.iReplaced;
    // A repeated undo changes nothing more.
    ia.Undo();
    EXPECT_EQ(Value(), c.strAfter) << c.iReplaced;
  }
}

TEST_F(RegistryAction, UndoOfAValueRemovedByHandFails) {
  iaf_pins->SetSetting("RegKey00.Name", "HKEY_CURRENT_USER\\Software\\Game\\Gone");
  CInstallActionSetRegKey ia;
  ia.Set("HKEY_CURRENT_USER\\Software\\Game\\Gone", "x");
  ia.ia_iReplaced = 0;
  EXPECT_EQ(ThrownMessage([&] { ia.Undo(); }),
            "Cannot delete registry string \"HKEY_CURRENT_USER\\Software\\Game\\Gone\".\n");
}

// Without an installing page the value is not written.
TEST_F(RegistryAction, NothingWithoutAnInstallingPage) {
  CInstallActionSetRegKey ia;
  ia.Set(strKey, "new");
  ia.Do();
  EXPECT_EQ(Value(), "<none>");
  EXPECT_EQ(ia.ia_iReplaced, 2);
}
