/*
 * Drives a resource tree control over a small folder tree on disk and checks which rows it lists,
 * where opening a row leads and which events it fires. The fixture builds the folders, makes them
 * the root directory, creates the control and subscribes three listeners that append to one shared
 * list, so the order of events is kept. A test sets a path, reads the rows back as texts or nodes,
 * and clears the list before the step it wants to measure. Masks are filled before the path is set
 * again, since the rows are compared after that call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/files/virtual_paths.h"
#include "core/meta/types/data_type.h"
#include "engine/render/texture_obtain.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/dialogs/resources/resource_tree_control.h"
#include "gui/core/input/gui_events.h"
#include "platform/textures/tga_file_type.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/tga_writer.h"

namespace {
typedef std::vector<std::string> Texts;

// A resource tree under the root, with the root folder in the test's own
// tree: folders "Alpha/Inner/" and "Beta/", files "a.txt" and "b.tga".
class ResourceTree : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    // Saved as a copy before the root is replaced below, so that TearDown can put it back: the
    // root directory is shared by the whole process.
    rt_strOldRoot = filGetRootDirectory().Text();
    af_tt.WriteFile("Root/Alpha/Inner/x.txt", "x");
    af_tt.WriteFile("Root/Beta/y.txt", "y");
    af_tt.WriteFile("Root/a.txt", "a");
    // A real image of 2 by 2 pixels at 32 bits, because the stock test loads it as a texture. The
    // text files only have to exist.
    af_tt.WriteFile("Root/b.tga", tgaEncode(std::vector<uint32_t>(4, 0xFF808080u), 2, 2, 32, TGA_TOP_LEFT, false));
    filSetRootDirectory(af_tt.Path("Root/").c_str());
    rt_prtc = static_cast<CResourceTreeControl *>(
        guiCreateControl(af_pgnRoot, Id("Control.ResourceTree"), {0, 0, 300, 300}, IDENT()));
    ASSERT_NE(rt_prtc, nullptr);
    // Each subscription keeps the address of its listener, so the loop takes the array elements by
    // reference; a copy would be gone by the time an event fires.
    for (Listener &l : rt_al) {
      l.l_pastrHeard = &rt_astrHeard;
      guiSubscribeEvent(rt_prtc, Id(l.l_strEvent), &l, &Heard, "Desc.ResourceTreeTest");
    }
  }
  void TearDown(void) override {
    filSetRootDirectory(rt_strOldRoot.c_str());
    ControlFixture::TearDown();
  }
  struct Listener {
    const char *l_strEvent;
    Texts *l_pastrHeard;
  };
  // One function serves all three subscriptions: the event's name is read from the listener that
  // was handed over when subscribing.
  static ULONG Heard(void *pvListener, CGuiObject *) {
    const Listener &l = *static_cast<Listener *>(pvListener);
    l.l_pastrHeard->push_back(l.l_strEvent);
    return 0;
  }
  // The null parent asks for the top-level rows. The range is built from the address of the first
  // element, so the current path must show at least one row.
  std::vector<CTreeGridNode *> Rows(void) {
    CStaticStackArray<CTreeGridNode *> aptgn;
    rt_prtc->CollectChildren(nullptr, aptgn);
    return std::vector<CTreeGridNode *>(&aptgn[0], &aptgn[0] + aptgn.Count());
  }
  Texts Names(void) {
    Texts astr;
    for (CTreeGridNode *ptgn : Rows()) {
      astr.push_back(guiGetTreeGridNodeText(rt_prtc, ptgn, Id("Column resource name")).Text());
    }
    return astr;
  }
  // Compares the whole text of the name column and gives the first match. A missing row marks the
  // test as failed but does not stop it, and the caller then gets null.
  CTreeGridNode *Row(const std::string &strName) {
    for (CTreeGridNode *ptgn : Rows()) {
      if (strName == guiGetTreeGridNodeText(rt_prtc, ptgn, Id("Column resource name")).Text()) return ptgn;
    }
    ADD_FAILURE() << "no row " << strName;
    return nullptr;
  }
  INDEX HeardCount(const std::string &strEvent) const {
    return INDEX(std::count(rt_astrHeard.begin(), rt_astrHeard.end(), strEvent));
  }

  std::string rt_strOldRoot;
  CResourceTreeControl *rt_prtc = nullptr;
  Texts rt_astrHeard;
  // Each text is used twice, as the id to subscribe to and as the entry written when the event is
  // heard. The null pointers are filled in by SetUp.
  Listener rt_al[3] = {{"Path changed", nullptr}, {"File execute event", nullptr}, {"File selection changed", nullptr}};
};
}  // namespace

TEST_F(ResourceTree, TheTopLevelListsFoldersStockVirtualThenFiles) {
  rt_prtc->SetPath("");
  EXPECT_EQ(Names(), (Texts{"Alpha", "Beta", "Stock", "Virtual", "a.txt", "b.tga"}));
  const std::vector<CTreeGridNode *> aptgn = Rows();
  // In the same order as the names above: two folders, the stock and virtual folders, then two
  // files.
  const std::vector<ResourceNodeType> arnt = {RNT_SYSTEM_DIRECTORY,  RNT_SYSTEM_DIRECTORY, RNT_STOCK_DIRECTORY,
                                              RNT_VIRTUAL_DIRECTORY, RNT_SYSTEM_FILE,      RNT_SYSTEM_FILE};
  for (size_t i = 0; i < aptgn.size(); i++) EXPECT_EQ(guiGetResourceTreeNode(aptgn[i])->rn_rntType, arnt[i]) << i;
  EXPECT_STREQ(guiGetResourceTreeNode(Row("Alpha"))->rn_strVirtualPath.Text(), "Alpha/");
  EXPECT_STREQ(guiGetResourceTreeNode(Row("a.txt"))->rn_strResourceFileName.Text(), "a.txt");
  EXPECT_FALSE(Row("Virtual")->HasChildrenOrIsExpandable());
  // File masks leave out what matches none of them.
  rt_prtc->rtc_astrMaskExt.Push() = "*.tga";
  // Setting the same path again lists the rows anew with the mask. "a.txt" drops out, while the
  // folders stay although their names do not match "*.tga" either.
  rt_prtc->SetPath("");
  EXPECT_EQ(Names(), (Texts{"Alpha", "Beta", "Stock", "Virtual", "b.tga"}));
  EXPECT_EQ(HeardCount("Path changed"), 2);  // once per direct SetPath
}

TEST_F(ResourceTree, DotDotGoesUpOneLevelAndEveryOpeningFiresPathChangedTwice) {
  struct Case {
    const char *strFrom;
    const char *strTo;
  };
  // clang-format off
  const Case acase[] = {
    {"Alpha/Inner/", "Alpha/"},
    {"Alpha/",       ""},
    {"$Stock/",      ""},
    {"$Stock/CTexture/", "$Stock/"},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strFrom);
    rt_prtc->SetPath(c.strFrom);
    EXPECT_EQ(Names()[0], "..");
    // Drops the event of the direct SetPath above, so the two counted below come from opening the
    // row alone.
    rt_astrHeard.clear();
    rt_prtc->ExecuteNode(Row(".."), TGNET_DOUBLE_CLICK);
    EXPECT_STREQ(rt_prtc->rtc_strPath.Text(), c.strTo);
    EXPECT_EQ(HeardCount("Path changed"), 2);
    EXPECT_EQ(HeardCount("File execute event"), 0);
  }
  // A double click on a folder navigates into it.
  rt_prtc->SetPath("");
  rt_astrHeard.clear();
  rt_prtc->ExecuteNode(Row("Alpha"), TGNET_DOUBLE_CLICK);
  EXPECT_STREQ(rt_prtc->rtc_strPath.Text(), "Alpha/");
  EXPECT_EQ(Names(), (Texts{"..", "Inner"}));
  EXPECT_EQ(rt_astrHeard, (Texts{"Path changed", "Path changed"}));
  // Any "$" path is a stock path: only its ".." row.
  for (const std::string &str : {std::string("$Virtual/"), "$" + af_tt.Path("Root/")}) {
    // The second path puts "$" before a folder that exists and holds files, which shows that the
    // disk is not searched for such a path.
    rt_prtc->SetPath(str.c_str());
    EXPECT_EQ(Names(), (Texts{".."})) << str;
  }
}

TEST_F(ResourceTree, FileRowsFireExecuteAndSelectionEvents) {
  rt_prtc->SetPath("");
  rt_astrHeard.clear();
  EXPECT_TRUE(rt_prtc->ExecuteNode(Row("a.txt"), TGNET_DOUBLE_CLICK));
  rt_prtc->SelectNode(Row("a.txt"));
  rt_prtc->SelectNode(Row("Beta"));
  rt_prtc->DeselectNode(Row("a.txt"));
  // The three selection calls are expected to give two events in total, after the one for opening
  // the file.
  EXPECT_EQ(rt_astrHeard, (Texts{"File execute event", "File selection changed", "File selection changed"}));
  // Opening a file, unlike opening a folder, leaves the path as it was.
  EXPECT_STREQ(rt_prtc->rtc_strPath.Text(), "");
}

TEST_F(ResourceTree, AStockTypeFolderListsOnlyThroughTheTypeMasks) {
  // The loader has to be registered before the texture is requested, or there would be nothing to
  // read the image with.
  texRegisterTGALoader();
  Ptr<CTexture> ptex = texObtainTexture("b.tga", "");
  ASSERT_NE(ptex.Get(), nullptr);
  // The folder under "$Stock/" is named after the object's actual data type, so the name is asked
  // from the texture instead of being written out.
  const std::string strType = ptex->mdGetDataType()->GetName().GetText();
  rt_prtc->SetPath("$Stock/");
  const Texts astrTypes = Names();
  EXPECT_EQ(astrTypes[0], "..");
  EXPECT_NE(std::find(astrTypes.begin(), astrTypes.end(), strType), astrTypes.end());
  const std::string strFolder = "$Stock/" + strType + "/";
  struct Case {
    Texts astrMasks;
    BOOL bListed;
  };
  // Without masks the type folder does not list the texture. "*" and the exact type name let it
  // through, and another type's name keeps it out.
  const Case acase[] = {{{}, FALSE}, {{"*"}, TRUE}, {{"CTexture"}, TRUE}, {{"CFont"}, FALSE}};
  for (const Case &c : acase) {
    SCOPED_TRACE(c.astrMasks.empty() ? "none" : c.astrMasks[0]);
    rt_prtc->rtc_astrMaskDataTypes.Clear();
    for (const std::string &str : c.astrMasks) rt_prtc->rtc_astrMaskDataTypes.Push() = str.c_str();
    rt_prtc->SetPath(strFolder.c_str());
    const Texts astr = Names();
    // The row ends in the reference count, so a texture with two references would end in "(2)". It
    // is read after the path is set, to match the count at that time.
    const std::string strRow =
        std::string(ptex->GetName().Text()) + " [b.tga] (" + std::to_string(ptex->GetRefCount()) + ")";
    EXPECT_EQ(std::find(astr.begin(), astr.end(), strRow) != astr.end(), bool(c.bListed)) << strRow;
    if (c.bListed) {
      const CResourceNode *prn = guiGetResourceTreeNode(Row(strRow));
      EXPECT_EQ(prn->rn_rntType, RNT_STOCK_FILE);
      EXPECT_STREQ(prn->rn_strResourceFileName.Text(), "b.tga");
    }
  }
}
