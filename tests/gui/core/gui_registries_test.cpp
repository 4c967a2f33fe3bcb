/*
 * Exercises the GUI's lookup tables directly, without starting the GUI: values, shortcuts,
 * controls by type, settings types and command handlers. The tables outlive a single test, so
 * where the first registration wins, a name unique to the run is used, and where entries add up,
 * counts are compared with those taken beforehand. Failed lookups return an empty or zero result
 * and log an error, which the tests read from the captured console.
 */
#include "gui/core/gui_registries.h"

#include <string>
#include <thread>
#include <vector>

#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "gui/core/input/command_handler.h"

#include "tests/gui/core/gui_core_test_support.h"
#include "tests/gui/core/run_name.h"
#include "tests/support/ident_text.h"
#include "tests/core/meta/meta_test_support.h"

namespace {
class GuiRegistry : public GuiCoreTest {};
}  // namespace

TEST_F(GuiRegistry, ValuesAnswerTheFirstRegistration) {
  // Values stay registered until the GUI module stops: the run's own name
  // has no earlier registration.
  const IDENT idTwice = RunId("Value.Twice");
  guiRegisterValue(idTwice, 7.0f);
  guiRegisterValue(idTwice, 9.0f);
  EXPECT_EQ(guiGetRegisteredValue(idTwice), 7.0f);
  // Registering again changes nothing, but setting does: the value goes from 7 to 3.
  guiSetRegisteredValue(idTwice, 3.0f);
  EXPECT_EQ(guiGetRegisteredValue(idTwice), 3.0f);
  // Setting a name that was never registered doesn't create it, so the lookup below still gives 0
  // and logs the error.
  guiSetRegisteredValue(Id("Value.Never"), 3.0f);
  CConsoleCapture cc;
  EXPECT_EQ(guiGetRegisteredValue(Id("Value.Never")), 0.0f);
  EXPECT_EQ(CountOccurrences(cc.Text(), "ERROR: Unregistered value 'Value.Never'"), 1u);
}

TEST_F(GuiRegistry, ShortcutsByKey) {
  guiAddShortcutRecord(Id("Shortcut.Copy"), 0x43);
  // The repeated pair is ignored, while a second key for the same shortcut is kept as a further
  // record. Key 0x43 therefore lists Copy once, followed by Clone.
  guiAddShortcutRecord(Id("Shortcut.Copy"), 0x43);
  guiAddShortcutRecord(Id("Shortcut.Copy"), 0x44);
  guiAddShortcutRecord(Id("Shortcut.Clone"), 0x43);
  // This is a reference to one shared result array, which the next query overwrites. Copy the
  // array if it has to outlast another call.
  const CStaticStackArray<IDENT> &aid = guiGetShortcutsForKey(0x43);
  ASSERT_EQ(aid.Count(), 2);
  EXPECT_STREQ(aid[0].GetText(), "Shortcut.Copy");
  EXPECT_STREQ(aid[1].GetText(), "Shortcut.Clone");
  guiGetShortcutsForKey(0x99);
  EXPECT_EQ(aid.Count(), 0);  // the shared result was emptied
  // A shortcut with several keys answers with the one added first, 0x43 and not 0x44.
  EXPECT_EQ(guiGetShortcut(Id("Shortcut.Copy")).gsr_ulKey, 0x43u);
  CConsoleCapture cc;
  const GuiShortcutRecord gsr = guiGetShortcut(Id("Shortcut.None"));
  EXPECT_EQ(gsr.gsr_ulKey, 0u);
  EXPECT_STREQ(gsr.gsr_idShortcut.GetText(), "");
  EXPECT_EQ(CountOccurrences(cc.Text(), "ERROR: Unregistered Shortcut 'Shortcut.None'"), 1u);
}

TEST_F(GuiRegistry, MetaTypeControlsAndSettingsTypes) {
  // The first registration of a type wins: the type is the run's own, which
  // no earlier test or run registered.
  const IDENT idType = RunId("FLOAT");
  guiRegisterMetaTypeControl(idType, Id("Control.FloatEdit"));
  guiRegisterMetaTypeControl(idType, Id("Control.Other"));
  EXPECT_STREQ(guiGetMetaTypeControl(idType).GetText(), "Control.FloatEdit");
  EXPECT_STREQ(guiGetMetaTypeControl(Id("NoSuchType")).GetText(), "");
  // Static, so that the lambda can count without a capture and still convert to a plain function
  // pointer. It is reset below because it keeps its value when the test is repeated in one
  // process.
  static INDEX ctCalled = 0;
  ctCalled = 0;
  guiRegisterSettingsType(
      Id("View settings"), Id("Second"), nullptr, [](IDENT) { ctCalled++; }, nullptr, nullptr);
  // The callback has already run by the time the registration call returns.
  EXPECT_EQ(ctCalled, 1);
  EXPECT_TRUE(guiIsRegistrationPhase());
}

// Registering and reading values and command handlers from eight threads at
// once leaves whole tables.
TEST_F(GuiRegistry, ThreadsRegisterAndReadAtOnce) {
  constexpr INDEX ctThreads = 8;
  constexpr INDEX ctRounds = 200;
  // Handlers stay listed until the GUI module stops: each thread's count is
  // what this run added.
  const auto CountHandler = [](const CStaticStackArray<IDENT> &aid, INDEX iThread) {
    const IDENT idHandler = IDENT::FromText(("CommandHandler.Thread" + std::to_string(iThread)).c_str());
    INDEX ct = 0;
    for (INDEX i = 0; i < aid.Count(); i++) ct += aid[i] == idHandler ? 1 : 0;
    return ct;
  };
  // Taken before any thread starts, so that handlers left by earlier runs can be subtracted.
  CStaticStackArray<IDENT> aidBefore;
  guiListCommandHandlers(aidBefore);
  std::vector<std::thread> athr;
  for (INDEX iThread = 0; iThread < ctThreads; iThread++) {
    athr.emplace_back([iThread] {
      const IDENT idValue = IDENT::FromText(("Value.Thread" + std::to_string(iThread)).c_str());
      const IDENT idHandler = IDENT::FromText(("CommandHandler.Thread" + std::to_string(iThread)).c_str());
      for (INDEX i = 0; i < ctRounds; i++) {
        // Only the first round can register the name. Each thread uses a name of its own, so the
        // value read back must be exactly the one it just set, whatever the other threads do to
        // the same table.
        guiRegisterValue(idValue, FLOAT(i));
        guiSetRegisteredValue(idValue, FLOAT(iThread));
        EXPECT_EQ(guiGetRegisteredValue(idValue), FLOAT(iThread));
        // Runs for i = 0, 20, ... 180, ten times per thread. Round 0 is among them, so the handler
        // exists before the first lookup below.
        if (i % 20 == 0) guiGetCommandHandler(idHandler);
        EXPECT_NE(guiFindCommandHandler(idHandler), nullptr);
      }
    });
  }
  for (std::thread &thr : athr) thr.join();
  CStaticStackArray<IDENT> aid;
  guiListCommandHandlers(aid);
  for (INDEX iThread = 0; iThread < ctThreads; iThread++) {
    // Each of the ten calls adds an entry, even under the same identifier, so the count grows by
    // 200 / 20 = 10. A lost entry would point to an unguarded write to the table.
    EXPECT_EQ(CountHandler(aid, iThread), CountHandler(aidBefore, iThread) + ctRounds / 20);
  }
}

TEST_F(GuiRegistry, RecordClassesAreRegistered) {
  const struct {
    const char *strClass;
    SLONG slVersion;
  } acls[] = {{"RegisteredValue", 1},  {"RegisteredColor", 2}, {"CGuiControlLinkPreferences", 1},
              {"CGuiContextMenus", 1}, {"CGuiToolbars", 1},    {"CGuiCommandBars", 1}};
  for (const auto &cls : acls) {
    const CDataType *pdt = mdFindDataTypeByName(cls.strClass);
    ASSERT_NE(pdt, nullptr) << cls.strClass;
    // A changed version means that the stored layout of the record changed, so this number has to
    // move together with the class.
    EXPECT_EQ(pdt->dt_slVersion, cls.slVersion) << cls.strClass;
  }
}
