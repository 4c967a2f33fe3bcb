/*
 * Checks that file changes are reported through the global hook os_pfFileDone. The fixture
 * installs TellOfd there, which adds a line per change to a list at file scope; Told() hands that
 * list over with the tree's root cut out and empties it. The first test runs a table of operations
 * in order on one tree, so later rows depend on the names earlier rows made or took away. The
 * second points the registry store at a folder in the tree and checks the order in which one
 * update was told.
 */
#include "os/os_dir.h"
#include "os/os_file.h"
#include "os/os_file_owner.h"
#include "os/os_registry_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace {
using ToldList = std::vector<std::string>;

// TellOfd is a free function that gets no context argument, so what it hears is kept here rather
// than in the fixture.
ToldList s_astrOfdTold;
void TellOfd(INDEX iChange, const char *strPath) {
  s_astrOfdTold.push_back(std::string(iChange == OFD_MADE ? "made " : "gone ") + strPath);
}

// The hook of a test that stops a run at a named change: what it was told.
class OsFileDone : public testing::Test {
protected:
  void SetUp() override {
    s_astrOfdTold.clear();
    // The tree is built before SetUp and removed after TearDown, so neither its making nor its
    // removal reaches TellOfd.
    ofd_pfSaved = os_pfFileDone;
    os_pfFileDone = &TellOfd;
  }
  void TearDown() override { os_pfFileDone = ofd_pfSaved; }

  // What the change was told as, names relative to the tree.
  ToldList Told(void) const {
    ToldList astr;
    for (const std::string &str : s_astrOfdTold) {
      // Only the root is cut out, so the word in front stays: "made " + root + "a" becomes "made
      // a". A path outside the tree is kept whole and would show up as a mismatch.
      const size_t iRoot = str.find(ofd_tt.Root());
      astr.push_back(iRoot == std::string::npos ? str
                                                : str.substr(0, iRoot) + str.substr(iRoot + ofd_tt.Root().size()));
    }
    s_astrOfdTold.clear();
    return astr;
  }
  // Turns the result of an opening into 0 or an error number: a descriptor, 0 included, is closed
  // and the result of closing is returned, while a negative -EEXIST becomes EEXIST.
  static SLONG Closed(SLONG h) { return h >= 0 ? osFileClose(h) : -h; }

  CTempTree ofd_tt;

private:
  OsFileDoneHook ofd_pfSaved = nullptr;
};
}  // namespace

// Every change is told once it is on disk, with the name it made or took
// away (a rename: the old name gone, then the new one made); looking is not
// a change, and a change that failed is not told.
TEST_F(OsFileDone, EveryChangeIsToldOnceMadeAndOnlyThen) {
  ofd_tt.WriteFile("there.txt", "x");
  const auto P = [&](const char *strName) { return ofd_tt.Path(strName); };
  // Shared by two rows: "lock" stores the descriptor that "lock let go" deletes by and closes, so
  // they must stay in that order.
  SLONG hLock = -1;
  const struct {
    const char *strName;
    std::function<SLONG(void)> pfChange;  // 0 or the error
    ToldList astrTold;
    SLONG slError = 0;
  } acase[] = {
      {"new file", [&] { return Closed(osFileCreateExclusive(P("a").c_str(), 0644)); }, {"made a"}},
      {"created", [&] { return Closed(osFileOpen(P("b").c_str(), OFM_CREATE)); }, {"made b"}},
      {"created when new",
       [&] { return Closed(osFileOpen(P("c").c_str(), OFM_CREATENEW | OFM_NOFOLLOW)); },
       {"made c"}},
      {"appended", [&] { return Closed(osFileOpen(P("d").c_str(), OFM_OPENALWAYS)); }, {"made d"}},
      {"read", [&] { return Closed(osFileOpen(P("a").c_str(), OFM_READ)); }, {}},
      {"log",
       [&] {
         SLONG slError = 0;
         FILE *pfile = osFileOpenStreamNoFollow(P("e.log").c_str(), "a", slError);
         if (pfile != nullptr) std::fclose(pfile);
         return slError;
       },
       {"made e.log"}},
      {"log read",
       [&] {
         SLONG slError = 0;
         FILE *pfile = osFileOpenStreamNoFollow(P("e.log").c_str(), "r", slError);
         if (pfile != nullptr) std::fclose(pfile);
         return slError;
       },
       {}},
      {"lock",
       [&] {
         hLock = osFileLockExclusive(P("f.lock").c_str());
         return hLock >= 0 ? 0 : -hLock;
       },
       {"made f.lock"}},
      {"lock let go",
       [&] {
         // The name is deleted while the lock is still held; the descriptor is closed afterwards,
         // and the row reports the result of the delete.
         const SLONG sl = osFileDeleteLocked(hLock, P("f.lock").c_str());
         osFileClose(hLock);
         return sl;
       },
       {"gone f.lock"}},
      {"deleted", [&] { return osDeleteFile(P("b").c_str()); }, {"gone b"}},
      {"renamed", [&] { return osRenameNoReplace(P("c").c_str(), P("g").c_str()); }, {"gone c", "made g"}},
      {"replaced", [&] { return osRenameReplace(P("g").c_str(), P("a").c_str()); }, {"gone g", "made a"}},
      {"folder", [&] { return osCreateDirectory(P("h").c_str()); }, {"made h"}},
      {"private folder", [&] { return osCreateDirectoryWithMode(P("h/i").c_str(), 0700); }, {"made h/i"}},
      {"folder removed", [&] { return osRemoveDirectory(P("h/i").c_str()); }, {"gone h/i"}},
      // Refused: nothing changed, nothing told.
      {"new file taken", [&] { return Closed(osFileCreateExclusive(P("there.txt").c_str(), 0644)); }, {}, EEXIST},
      {"delete missing", [&] { return osDeleteFile(P("b").c_str()); }, {}, ENOENT},
      {"rename onto a file", [&] { return osRenameNoReplace(P("d").c_str(), P("there.txt").c_str()); }, {}, EEXIST},
      {"folder taken", [&] { return osCreateDirectory(P("h").c_str()); }, {}, EEXIST},
      {"remove a full folder", [&] { return osRemoveDirectory(P("").c_str()); }, {}, ENOTEMPTY},
  };
  // The order of the rows matters: "deleted" takes away the b that "created" made, "renamed" moves
  // c to g, and "replaced" moves that g over a. Told() empties the list after each row, so a row
  // is compared with its own changes alone.
  for (const auto &c : acase) {
    EXPECT_EQ(c.pfChange(), c.slError) << c.strName;
    EXPECT_EQ(Told(), c.astrTold) << c.strName;
  }
}

// The registry store's replacement of its file: the temporary file made and
// renamed over the root key's file, the folder made on the way.
TEST_F(OsFileDone, TheRegistryStoreTellsItsReplacement) {
  const char *strSaved = std::getenv("QUORVEL_REGISTRY_DIR");
  // Copied before setenv, which may invalidate the text getenv pointed to. Afterwards strSaved
  // only tells whether the variable was set, so that an unset one is unset again instead of being
  // left empty.
  const std::string strSavedDir = strSaved != nullptr ? strSaved : "";
  setenv("QUORVEL_REGISTRY_DIR", ofd_tt.Path("store").c_str(), 1);
  const BOOL bWritten = osUpdateRegistryFile(
      "HKEY_CURRENT_USER",
      [](std::string &strText, void *) -> BOOL {
        strText = "[Key]\n";
        return TRUE;
      },
      nullptr);
  if (strSaved != nullptr) {
    setenv("QUORVEL_REGISTRY_DIR", strSavedDir.c_str(), 1);
  } else {
    unsetenv("QUORVEL_REGISTRY_DIR");
  }
  // Asserted only after the environment is put back, because a failed ASSERT leaves the test at
  // once.
  ASSERT_TRUE(bWritten);
  const ToldList astrTold = Told();
  // Four is the least: folder made, temporary file made, its name gone, final name made. It also
  // keeps the index size() - 2 below in range.
  ASSERT_GE(astrTold.size(), 4u);
  EXPECT_EQ(astrTold.front(), "made store");
  EXPECT_EQ(astrTold.back(), "made store/HKEY_CURRENT_USER.reg");
  const std::string strTemp = astrTold[astrTold.size() - 2];
  EXPECT_EQ(strTemp.rfind("gone store/HKEY_CURRENT_USER.reg.", 0), 0u) << strTemp;
  // substr(5) drops "gone ", so the name that went away in the rename must also have been told as
  // made.
  EXPECT_NE(std::find(astrTold.begin(), astrTold.end(), "made " + strTemp.substr(5)), astrTold.end()) << strTemp;
}
