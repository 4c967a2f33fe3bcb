/*
 * Runs the create-texture dialog from opening to closing and checks what it shows, what it reports
 * and which file it leaves. guiCreateTexture returns after the dialog has closed, so a test
 * arranges the answer first: PressButtonWhenShown for a plain button, or ProbeAndPress for an idle
 * callback that works inside the running dialog. That callback may edit the dialog, copies its
 * texture's properties into ct_st and then accepts or rejects; the test reads ct_st once the call
 * is back. Sources and results live under a virtual root in the test's own folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/files/virtual_paths.h"
#include "core/memory/memory.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "engine/render/texture_obtain.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/meta/data_path.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/dialogs/textures/create_texture_dialog.h"
#include "gui/dialogs/textures/texture_tools.h"
#include "platform/textures/texture_modifier.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/nodes/node_functions.h"
#include "platform/textures/tga_file_type.h"
#include "tests/gui/dialogs/dialog_run_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/tga_writer.h"

namespace {
// What the dialog's texture was while the dialog ran.
struct SeenTexture {
  // Set as soon as the dialog was met, even if it had no texture; the other fields then keep their
  // defaults.
  BOOL st_bSeen = FALSE;
  PIX st_pixWidth = 0;
  PIX st_pixHeight = 0;
  TexFormat st_txf = TXF_NONE;
  ULONG st_ulFlags = 0;
  GfxTexWrap st_eWrapU = GFX_REPEAT;
  GfxTexWrap st_eWrapV = GFX_REPEAT;
  COLOR st_colBorder = 0;
};

// The root folder in the test's own tree; TGA sources written there.
class CreateTexture : public DialogRun {
protected:
  void SetUp(void) override {
    DialogRun::SetUp();
    ct_strOldRoot = filGetRootDirectory().Text();
    // The old root is read before this replaces it, and TearDown puts it back, since the root is
    // shared by the whole program.
    filSetRootDirectory(af_tt.Root().c_str());
    // The handlers engine start-up makes: TGA sources in, metadata files out.
    texRegisterTGALoader();
    resCreateMetaFileType();
  }
  void TearDown(void) override {
    // The callback holds a pointer to this fixture. If a test ends before its dialog appears, the
    // callback is still registered and would run on a destroyed object.
    guiRemoveIdleCallback(&Probe, this);
    filSetRootDirectory(ct_strOldRoot.c_str());
    DialogRun::TearDown();
  }
  void WriteImage(const std::string &strFile, int iWidth, int iHeight, const std::function<uint32_t(int, int)> &fn,
                  int iBits = 24) {
    std::vector<uint32_t> aul(size_t(iWidth) * size_t(iHeight));
    for (int y = 0; y < iHeight; y++) {
      // Rows are stored from the top, matching TGA_TOP_LEFT: in an image 16 wide, pixel (3, 2)
      // goes to index 2 * 16 + 3 = 35.
      for (int x = 0; x < iWidth; x++) aul[size_t(y) * size_t(iWidth) + size_t(x)] = fn(x, y);
    }
    af_tt.WriteFile(strFile, tgaEncode(aul, iWidth, iHeight, iBits, TGA_TOP_LEFT, false));
  }
  // Red fits its byte up to x = 15 and green up to y = 63: pixel (15, 63) gets red 240, green 252
  // and blue 64.
  static uint32_t Colourful(int x, int y) { return 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 4) << 8 | 0x40; }
  // Records the dialog's texture once it runs (after the action, when one
  // is given), then leaves it by the button.
  void ProbeAndPress(BOOL bCreate, std::function<void(CCreateTextureDlg *)> fnAction = nullptr) {
    // Clears st_bSeen of an earlier run, without which Probe would return at once and the dialog
    // would get no answer.
    ct_st = SeenTexture();
    ct_bCreate = bCreate;
    ct_fnAction = std::move(fnAction);
    // Removed first so that a repeated call does not leave the callback registered twice.
    guiRemoveIdleCallback(&Probe, this);
    guiAddIdleCallback(&Probe, this);
  }
  static void Probe(void *pvTest) {
    CreateTexture &ct = *static_cast<CreateTexture *>(pvTest);
    CCreateTextureDlg *pctxd = guiGetCreateTextureDlg();
    // The dialog object can exist before it has a host node. Returning leaves the callback
    // registered, so the next idle call tries again.
    if (pctxd == nullptr || pctxd->GetHostNode() == nullptr || ct.ct_st.st_bSeen) return;
    if (ct.ct_fnAction) ct.ct_fnAction(pctxd);
    // Read after the action, because an edit may have replaced the texture or left none.
    CStaticTexture *ptex = pctxd->ctxd_ptexTexture;
    ct.ct_st.st_bSeen = TRUE;
    if (ptex != nullptr) {
      // The values follow the order in which SeenTexture declares its fields; a field inserted
      // there has to be added here at the same place.
      ct.ct_st = {TRUE,
                  ptex->GetWidth(),
                  ptex->GetHeight(),
                  ptex->GetFormat(),
                  ptex->GetFlags(),
                  ptex->GetWrapU(),
                  ptex->GetWrapV(),
                  ptex->GetBorderColor()};
    }
    // Unregistered before the button is pressed: Accept can bring up the saving error box, during
    // which idle callbacks run again.
    guiRemoveIdleCallback(&Probe, pvTest);
    if (ct.ct_bCreate) {
      pctxd->Accept();
    } else {
      pctxd->Reject();
    }
  }

  std::string ct_strOldRoot;
  SeenTexture ct_st;
  BOOL ct_bCreate = FALSE;
  std::function<void(CCreateTextureDlg *)> ct_fnAction;
};

// Writes the format into the dialog's texture as the meta tree would.
void WriteFormat(CCreateTextureDlg *pctxd, TexFormat txf) {
  CDataPath dpRoot, dpFormat;
  dpRoot.InitWithRoot(&pctxd->ctxd_dprTexture);
  // Finds the property by its name below the dialog's root path. A failed ASSERT leaves just this
  // helper, and the caller carries on.
  ASSERT_TRUE(dpRoot.FindChild(dpFormat, "tx_txfDefault"));
  const CMetaPointer mp = dpFormat.ResolveFrom(0, 0);
  ASSERT_NE(mp.mp_pvObject, nullptr);
  // The assignment has to stand between the two calls: the path is notified while the old value is
  // still there and written once the new one is in place.
  guiDataPathNotify(dpFormat, 0);
  *static_cast<TexFormat *>(mp.mp_pvObject) = txf;
  guiDataPathWrite(dpFormat, 0);
}

std::string SizeLabel(CCreateTextureDlg *pctxd) {
  CBaseControl *pbc = pctxd->FindControl(IDENT::FromText("TextureSizeLabel"), 0);
  // A missing label gives an empty text, so the caller's comparison fails without a null being
  // dereferenced.
  return pbc != nullptr ? pbc->GetCaption().Text() : "";
}
}  // namespace

TEST_F(CreateTexture, ASourceWritesItsTextureFileBeside) {
  struct Case {
    const char *strSource;  // written as a 16 x 16 image
    const char *strGiven;   // what the dialog is opened with
    const char *strWritten;
    BOOL bCube;
  };
  // clang-format off
  const Case acase[] = {
    {"Tex/Wall.TGA",     "Tex/Wall.TGA",       "Tex/Wall.tex", FALSE},  // extensions compare without case
    {"Tex/Sky_cube_%.tga", "Tex/Sky_cube_N.tga", "Tex/Sky.tex",  TRUE},
    {"_cube_x.tga",      "_cube_x.tga",        "_cube_x.tex",  FALSE},  // the marker at position 0
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strGiven);
    std::string strSource = c.strSource;
    // The '%' marks where the face letter goes. A cube source needs six files, from
    // "Tex/Sky_cube_E.tga" to "Tex/Sky_cube_S.tga", though the dialog is given just one of them.
    const size_t iFace = strSource.find('%');
    if (iFace == std::string::npos) {
      WriteImage(strSource, 16, 16, &Colourful);
    } else {
      for (const char *strFace : {"E", "W", "C", "F", "N", "S"}) {
        WriteImage(strSource.substr(0, iFace) + strFace + strSource.substr(iFace + 1), 16, 16, &Colourful);
      }
    }
    // Has to come before guiCreateTexture, which does not return while the dialog is open.
    PressButtonWhenShown("Create");
    EXPECT_TRUE(guiCreateTexture(c.strGiven));
    EXPECT_EQ(dr_ds.ds_strCaption, std::string("Create texture (") + c.strGiven + ")");
    ASSERT_TRUE(af_tt.Exists(c.strWritten));
    EXPECT_EQ(guiGetCreateTextureDlg(), nullptr);
    // What was written loads as such a texture.
    Ptr<CTexture> ptex = texObtainTexture(c.strWritten, "");
    ASSERT_NE(ptex.Get(), nullptr);
    EXPECT_EQ(ptex->GetWidth(), 16);
    EXPECT_EQ(ptex->IsCubeMap(), c.bCube);
    // A cube map is written with clamped edges and a plain texture with repeating ones, without
    // the test choosing either.
    EXPECT_EQ(ptex->GetWrapU(), c.bCube ? GFX_CLAMP : GFX_REPEAT);
    EXPECT_EQ(ptex->GetBorderColor(), 0u);
  }
}

TEST_F(CreateTexture, FormatsFollowTheContentAndCancelWritesNothing) {
  struct Case {
    int iWidth, iHeight, iBits;
    std::function<uint32_t(int, int)> fnPixel;
    TexFormat txf;
  };
  // The first two rows share a pixel function, so the size alone turns TXF_RGB8 into the
  // compressed TXF_RGBc. In the third, one column has alpha 0xFE and the grey image still counts
  // as opaque. The last is black throughout with varying alpha, so alpha is what gets kept.
  const Case acase[] = {
      {8, 64, 24, &Colourful, TXF_RGB8},
      {16, 16, 24, &Colourful, TXF_RGBc},
      {16, 16, 32, [](int x, int) { return x == 3 ? 0xFE808080u : 0xFF808080u; }, TXF_L8},
      {16, 16, 32, [](int x, int) { return uint32_t(x * 16) << 24; }, TXF_A8},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << c.iWidth << "x" << c.iHeight << " expecting " << c.txf);
    WriteImage("Image.tga", c.iWidth, c.iHeight, c.fnPixel, c.iBits);
    // FALSE leaves by Reject: the texture is fully made and recorded, yet no file may appear.
    ProbeAndPress(FALSE);
    EXPECT_FALSE(guiCreateTexture("Image.tga"));
    ASSERT_TRUE(ct_st.st_bSeen);
    EXPECT_EQ(ct_st.st_txf, c.txf);
    EXPECT_EQ(ct_st.st_pixWidth, c.iWidth);
    EXPECT_EQ(ct_st.st_pixHeight, c.iHeight);
    EXPECT_EQ(ct_st.st_ulFlags, 0u);
    EXPECT_FALSE(af_tt.Exists("Image.tex"));
  }
}

TEST_F(CreateTexture, OpeningATextureFileKeepsItsSettings) {
  WriteImage("Wall.tga", 16, 16, &Colourful);
  PressButtonWhenShown("Create");
  ASSERT_TRUE(guiCreateTexture("Wall.tga"));
  // Another format, wrapping and border, saved into the file.
  {
    Ptr<CTexture> ptex = texObtainTexture("Wall.tex", "");
    // The cast holds because the dialog has just written this file with a static texture. The
    // block ends before the dialog opens, so the test's own reference is gone by then.
    CStaticTexture *pst = static_cast<CStaticTexture *>(ptex.Get());
    pst->Create(16, 16, TXF_RGBA8, TXF_MIPMAPS);
    pst->SetWrapping(GFX_CLAMP, GFX_REPEAT);
    pst->SetBorderColor(0xFF112233);
    pst->GetFile()->Save();
  }
  // The source changes; the file's settings stay.
  WriteImage("Wall.tga", 32, 32, [](int, int) { return 0xFF808080u; });
  ProbeAndPress(TRUE);
  // Given the texture file, the dialog goes back to the source beside it, which is why the width
  // becomes 32.
  EXPECT_TRUE(guiCreateTexture("Wall.tex"));
  ASSERT_TRUE(ct_st.st_bSeen);
  EXPECT_EQ(ct_st.st_pixWidth, 32);
  EXPECT_EQ(ct_st.st_txf, TXF_RGBA8);
  EXPECT_EQ(ct_st.st_ulFlags, ULONG(TXF_MIPMAPS));
  EXPECT_EQ(ct_st.st_eWrapU, GFX_CLAMP);
  EXPECT_EQ(ct_st.st_eWrapV, GFX_REPEAT);
  EXPECT_EQ(ct_st.st_colBorder, 0xFF112233u);
  // "Create" wrote the new size into the file's own texture.
  Ptr<CTexture> ptex = texObtainTexture("Wall.tex", "");
  EXPECT_EQ(ptex->GetWidth(), 32);
  EXPECT_EQ(ptex->GetFormat(), TXF_RGBA8);
}

TEST_F(CreateTexture, BadSourcesAreRefusedWithoutADialog) {
  WriteImage("Wide.tga", 256, 100, &Colourful);
  WriteImage("Odd_cube_E.tga", 8, 8, &Colourful);
  // Face E is 8 x 8 and W is 16 x 16. The faces are compared in order, so the warning names W, the
  // first to differ.
  WriteImage("Odd_cube_W.tga", 16, 16, &Colourful);
  for (const char *strFace : {"C", "F", "N", "S"})
    WriteImage(std::string("Odd_cube_") + strFace + ".tga", 8, 8, &Colourful);
  // The other five faces are left out: the warning has to be about the shape of this one, so that
  // is checked before a missing face is reported.
  WriteImage("Flat_cube_E.tga", 16, 8, &Colourful);
  struct Case {
    const char *strFile;
    const char *strWarning;
  };
  // clang-format off
  const Case acase[] = {
    {"Wide.tga", "Can't load texture from its source file: "
                 "Non-power-of-2 dimensions are not supported [256x100]. (Wide.tga)"},
    {"Odd_cube_E.tga", "Can't load texture from its source file: "
                       "Cube map faces differ in size [16x16]. (Odd_cube_W.tga)"},
    {"Flat_cube_E.tga", "Can't load texture from its source file: "
                        "Cube map faces must be square [16x8]. (Flat_cube_E.tga)"},
    {"Missing.tga", "Can't load texture from its source file: "},
    {"Wall.png", "Wrong extension provided for create texture. File: Wall.png."},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strFile);
    CConsoleCapture cc;
    PressButtonWhenShown("Create");
    EXPECT_FALSE(guiCreateTexture(c.strFile));
    // A refusal comes before any dialog is shown, so the button press arranged above finds nothing
    // to press.
    EXPECT_EQ(dr_ds.ds_ctDialogs, 0);
    ASSERT_EQ(cc.Lines().size(), 1u);
    // rfind with position 0 matches at the start only, which makes this a prefix test. For
    // Missing.tga the rest of the message is left open.
    EXPECT_EQ(cc.Lines()[0].cl_str.rfind(c.strWarning, 0), 0u) << cc.Lines()[0].cl_str;
    EXPECT_EQ(guiGetCreateTextureDlg(), nullptr);
  }
}

TEST_F(CreateTexture, AnEditRemakesTheTextureAndAfterAFailedOneNothingIsWritten) {
  WriteImage("Wall.tga", 16, 16, &Colourful);
  std::vector<std::string> astrLabels;
  INDEX ctWarnings = 0;
  // The action captures locals by reference, which holds because it runs inside guiCreateTexture,
  // before the call further down returns. A failed ASSERT ends the action only; Probe still
  // presses the button.
  ProbeAndPress(TRUE, [&](CCreateTextureDlg *pctxd) {
    astrLabels.push_back(SizeLabel(pctxd));
    {
      // One dialog at a time: a second call answers at once, silently.
      CConsoleCapture cc;
      EXPECT_FALSE(guiCreateTexture("Wall.tga"));
      EXPECT_TRUE(cc.Lines().empty());
    }
    WriteFormat(pctxd, TXF_RGBA8);
    ASSERT_NE(pctxd->ctxd_ptexTexture, nullptr);
    EXPECT_EQ(pctxd->ctxd_ptexTexture->GetFormat(), TXF_RGBA8);
    EXPECT_EQ(pctxd->ctxd_ptexTexture->GetWidth(), 16);
    astrLabels.push_back(SizeLabel(pctxd));
    // The source goes: the next edit loses the texture.
    std::filesystem::remove(af_tt.Path("Wall.tga"));
    // Started after the first edit so that the count covers the second alone.
    CConsoleCapture cc;
    WriteFormat(pctxd, TXF_RGB8);
    ctWarnings = INDEX(cc.Lines().size());
    EXPECT_EQ(pctxd->ctxd_ptexTexture, nullptr);
    astrLabels.push_back(SizeLabel(pctxd));
  });
  // "Create" is pressed, yet the answer is FALSE, because the failed edit left no texture to
  // write.
  EXPECT_FALSE(guiCreateTexture("Wall.tga"));
  ASSERT_EQ(astrLabels.size(), 3u);
  EXPECT_NE(astrLabels[0], astrLabels[1]);  // the compressed size, then the 32-bit one
  // 16 * 16 pixels of 4 bytes are 1024 bytes, hence 1.00 KB.
  EXPECT_EQ(astrLabels[1], "Texture size: 1.00 KB");
  EXPECT_EQ(astrLabels[2], "Texture size: 0.00 KB");
  EXPECT_EQ(ctWarnings, 1);
  EXPECT_FALSE(af_tt.Exists("Wall.tex"));
}

namespace {
// What the saving error box said before it was closed.
struct SavingErrorSeen {
  // Counts each box met while the callback is registered, so a value of 1 also rules out a second
  // one.
  INDEX ses_ctBoxes = 0;
  std::string ses_strTexts;  // the box's caption and its controls' captions
};

CGuiNode *FindHostCaptioned(CGuiNode *pgn, const char *strPart) {
  // Depth first, with the node itself before its children. A node without a dialog augment is
  // passed over even if its caption matches, which keeps the result a whole dialog and not a label
  // inside it.
  if (guiGetDialogAugment(pgn) != nullptr &&
      std::string(ICaptionAugment::GetText(guiGetCaptionAugment(pgn)).Text()).find(strPart) != std::string::npos) {
    return pgn;
  }
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    if (CGuiNode *pgnHost = FindHostCaptioned(apgn[i], strPart)) return pgnHost;
  }
  return nullptr;
}

// Reads and closes the message box of a failed "Create" once it runs.
void CloseSavingError(void *pvSeen) {
  SavingErrorSeen &ses = *static_cast<SavingErrorSeen *>(pvSeen);
  CGuiNode *pgnHost = FindHostCaptioned(guiGetRootNode(), ": Saving error!");
  // The box is not up yet; the callback stays registered and looks again on the next idle call.
  if (pgnHost == nullptr) return;
  ses.ses_ctBoxes++;
  ses.ses_strTexts = ICaptionAugment::GetText(guiGetCaptionAugment(pgnHost)).Text();
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgnHost, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    // Children that are no controls have no caption to read and are skipped; the rest are joined
    // with '|' so that texts don't run together.
    if (CBaseControl *pbc = guiAsControl(apgn[i])) ses.ses_strTexts += std::string("|") + pbc->GetCaption().Text();
  }
  // Closing the box lets the failed "Create" return; while it stays open the test can't go on.
  guiCloseNode(pgnHost, FALSE);
}

class CreateTextureClass : public CreateTexture {
protected:
  void TearDown(void) override {
    // The callback's argument is a member of this class, so it is removed before anything is torn
    // down.
    guiRemoveIdleCallback(&CloseSavingError, &ctc_ses);
    CreateTexture::TearDown();
  }
  SavingErrorSeen ctc_ses;
};
}  // namespace

TEST_F(CreateTextureClass, ATextureFileOfAnotherClassIsLeftAsItIs) {
  WriteImage("Modified.tga", 16, 16, &Colourful);
  {
    // The file takes the texture and is gone afterwards.
    CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
    prf->AddResource(new (mdGetType<CTextureModifier>()) CTextureModifier, -1);
    prf->SetFileName("Modified.tex");
    prf->Save();
    memDeleteObject(prf);
  }
  // The whole content is kept, so the comparison at the end would notice even a rewrite that
  // changed a single byte.
  const std::string strBefore = af_tt.ReadFile("Modified.tex");
  // "Recreate" on that texture, as the resource browser offers it.
  Ptr<CTexture> ptex = texObtainTexture("Modified.tex", "");
  ASSERT_NE(dynamic_cast<CTextureModifier *>(ptex.Get()), nullptr);
  // The action runs before Accept, so the closer is in place by the time the saving error box
  // opens.
  ProbeAndPress(TRUE, [&](CCreateTextureDlg *) { guiAddIdleCallback(&CloseSavingError, &ctc_ses); });
  guiRecreateTextureFunction(CMetaPointer(ptex->mdGetDataType(), ptex.Get()), CMetaPointer());
  ASSERT_TRUE(ct_st.st_bSeen);
  EXPECT_EQ(guiGetCreateTextureDlg(), nullptr);
  EXPECT_EQ(ctc_ses.ses_ctBoxes, 1);
  EXPECT_NE(ctc_ses.ses_strTexts.find("holds a CTextureModifier"), std::string::npos) << ctc_ses.ses_strTexts;
  EXPECT_EQ(af_tt.ReadFile("Modified.tex"), strBefore);
  // Obtained again to show that the file still loads as the class it held before.
  EXPECT_NE(dynamic_cast<CTextureModifier *>(texObtainTexture("Modified.tex", "").Get()), nullptr);
}
