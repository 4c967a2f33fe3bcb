/*
 * Turns TGA source images into a texture object, shows it in a modal dialog for tuning and writes
 * it out. guiCreateTexture derives the texture file and the source base from one name, takes over
 * the settings of a texture already in that file, builds the CStaticTexture and then runs the
 * dialog. While it runs, a data path observer calls OnTextureWritten, and RefreshPreview reloads
 * the pixels with the edited format and flags. A static pointer holds the open dialog, which is
 * how the static observer finds it. A null ctxd_ptexTexture is the shared sign that nothing may be
 * made or written any more.
 */
#include "gui/dialogs/textures/create_texture_dialog.h"

#include <string>

#include "core/color/color.h"
#include "core/errors/exception.h"
#include "core/files/file_queries.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/walk/clone.h"
#include "core/paths/paths.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"
#include "engine/render/texture_obtain.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/dialogs/textures/texture_display_control.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/dialogs/common/message_text.h"
#include "gui/dialogs/common/tool_dialogs.h"
#include "platform/textures/tga_image.h"

using QuorvelEngine::CException;
using QuorvelEngine::CFileException;

namespace {
constexpr const char *CUBE_MARKER = "_cube_";
constexpr const char *SIZE_LABEL = "TextureSizeLabel";

// The one open dialog.
Ptr<CCreateTextureDlg> &OpenDialog(void) {
  // An empty pointer means that no dialog is open; guiCreateTexture fills it and empties it again
  // on each way out once it has made a dialog.
  static Ptr<CCreateTextureDlg> pctxd;
  return pctxd;
}

// A power of two has one bit set, so clearing its lowest bit leaves zero: 64 & 63 is 0, but 96 &
// 95 is 64. Zero would pass the bit test too, hence the test for i > 0.
BOOL IsPowerOf2(INDEX i) { return i > 0 && (i & (i - 1)) == 0; }

// The image's pixels, moved out of the reader's raw block.
std::vector<ULONG> LoadImage(const char *strFileName, INDEX &iWidth, INDEX &iHeight, BOOL &bHasAlpha) {
  // The call sets the width and height that the copy below depends on, so it has to come first.
  ULONG *pul = imgLoadTGA(strFileName, iWidth, iHeight, bHasAlpha);
  std::vector<ULONG> aul(pul, pul + size_t(iWidth) * size_t(iHeight));
  memFreeRaw(pul);
  return aul;
}

// The plain image or the six faces, as the flags ask.
std::vector<ULONG> LoadSource(const CString &strSourceBase, BOOL bCube, INDEX &iWidth, INDEX &iHeight,
                              BOOL &bHasAlpha) {
  // A cube's base already ends in the marker: "sky_cube_" becomes "sky_cube_E.tga" and so on,
  // while a plain "wall" becomes "wall.tga".
  if (bCube) return guiLoadCubeFaceImages(strSourceBase.Text(), iWidth, iHeight, bHasAlpha);
  return LoadImage((strSourceBase + ".tga").Text(), iWidth, iHeight, bHasAlpha);
}

// Coloured images are sorted by size and alpha, gray ones by what their alpha adds. A coloured
// 256x256 image without alpha gets TXF_RGBc, but at 8x64 it gets TXF_RGB8, since one side of 8 or
// less is enough.
TexFormat FormatOfContent(const std::vector<ULONG> &aul, INDEX iWidth, INDEX iHeight, BOOL bAlpha) {
  const INDEX ct = INDEX(aul.size());
  if (!colAllGray(aul.data(), ct)) {
    if (iWidth <= 8 || iHeight <= 8) return bAlpha ? TXF_RGBA8 : TXF_RGB8;
    return bAlpha ? TXF_RGBAc : TXF_RGBc;
  }
  if (!bAlpha) return TXF_L8;
  // Where the gray is nearly black or nearly white throughout, the picture lies in the alpha, so
  // the gray is not kept.
  if (colAllNearBlack(aul.data(), ct) || colAllNearWhite(aul.data(), ct)) return TXF_A8;
  return TXF_LA8;
}
}  // namespace

// Finds the marker in a lower-case copy but cuts the original, so the file name keeps its case;
// both strings have the same length, so the index fits either. "Sky_CUBE_N.tga" gives "Sky.tex"
// and the cube kind, "wall.tga" gives "wall.tex" and the plain kind. A marker at the very start
// does not count.
INDEX guiGetTextureFileOfSource(const char *strName, CString &strTextureFile) {
  std::string strLower = strName;
  for (char &ch : strLower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  const size_t iMarker = strLower.find(CUBE_MARKER);
  if (iMarker != std::string::npos && iMarker > 0) {
    strTextureFile = CString((std::string(strName, iMarker) + ".tex").c_str());
    return GUI_TEXTURE_CUBE;
  }
  strTextureFile = strGetPath(strName) + strGetFileName(strName) + ".tex";
  return GUI_TEXTURE_PLAIN;
}

// The way back from guiGetTextureFileOfSource: "sky.tex" gives "sky_cube_" for a cube and "sky"
// for a plain texture. LoadSource adds the face letter and the extension.
CString guiGetSourceBaseOfTextureFile(const char *strTextureFile, INDEX iKind) {
  const CString strBase = strGetPath(strTextureFile) + strGetFileName(strTextureFile);
  return iKind == GUI_TEXTURE_CUBE ? strBase + CUBE_MARKER : strBase;
}

std::vector<ULONG> guiLoadCubeFaceImages(const char *strSourceBase, INDEX &iWidth, INDEX &iHeight, BOOL &bHasAlpha) {
  std::vector<ULONG> aul;
  bHasAlpha = FALSE;
  INDEX iFirstWidth = 0;
  // The order fixes where a face lies in the result: with 64x64 faces the third one, "C", begins
  // at pixel 2 * 4096 = 8192.
  for (const char *strFace : {"E", "W", "C", "F", "N", "S"}) {
    const CString strFile = CString(strSourceBase) + strFace + ".tga";
    INDEX w = 0, h = 0;
    BOOL bAlpha = FALSE;
    const std::vector<ULONG> aulFace = LoadImage(strFile.Text(), w, h, bAlpha);
    // A cube's faces are squares of one size: the texture is made that way
    // and reads each face as such.
    if (aul.empty()) {
      if (w != h) throw CFileException(strPrintF("Cube map faces must be square [%1x%2].", w, h).Text(), strFile);
      iFirstWidth = w;
    } else if (w != iFirstWidth || h != iFirstWidth) {
      // The first face is known to be square here, so comparing both sides with its width checks
      // the size and the squareness of the later ones together.
      throw CFileException(strPrintF("Cube map faces differ in size [%1x%2].", w, h).Text(), strFile);
    }
    aul.insert(aul.end(), aulFace.begin(), aulFace.end());
    // One face with alpha is enough to make the whole cube count as having it.
    bHasAlpha |= bAlpha;
    iWidth = w;
    iHeight = h;
  }
  return aul;
}

CCreateTextureDlg *guiGetCreateTextureDlg(void) { return OpenDialog().Get(); }

CCreateTextureDlg::CCreateTextureDlg(void) : ctxd_dprTexture(mdGetType<CStaticTexture>()) {}

CCreateTextureDlg::~CCreateTextureDlg(void) {}

BOOL CCreateTextureDlg::BuildContents(void) {
  // The texture has to be set before the contents are built, which is why guiCreateTexture makes
  // it ahead of the host.
  if (ctxd_ptexTexture == nullptr) return FALSE;
  ctxd_pcDisplay = CreateNode(Id("Control.TextureDisplay"), {2, 2, 299742, 299999}, IDENT());
  if (ctxd_pcDisplay != nullptr) guiSetDisplayedTexture(ctxd_pcDisplay, ctxd_ptexTexture);
  ctxd_dprTexture.AddObject(ctxd_ptexTexture);
  CBaseControl *pbcTree = CreateNode(Id("Control.MetaTree"), {299744, 2, 300000, 299956}, IDENT());
  if (pbcTree != nullptr) guiBindControlToObject(pbcTree, &ctxd_dprTexture);
  // Made without a caption: UpdateSizeLabel looks the label up by its ident and fills it in, so it
  // must exist before that call.
  CreateControl("Control.Label", SIZE_LABEL, {299833, 299958, 299993, 299978}, "", nullptr, nullptr);
  UpdateSizeLabel();
  CBaseControl *pbcCreate =
      CreateControl("Control.Button", "", {299835, 299978, 299915, 299998}, "Create", nullptr, nullptr);
  if (pbcCreate != nullptr) guiSetControlCommand(pbcCreate, Id("Command.Accept"), nullptr);
  CBaseControl *pbcCancel =
      CreateControl("Control.Button", "", {299925, 299978, 299995, 299998}, "Cancel", nullptr, nullptr);
  if (pbcCancel != nullptr) guiSetControlCommand(pbcCancel, Id("Command.Reject"), nullptr);
  return TRUE;
}

void CCreateTextureDlg::UpdateSizeLabel(void) {
  if (GetHostNode() == nullptr) return;
  CBaseControl *pbc = FindControl(Id(SIZE_LABEL), 0);
  if (pbc == nullptr) return;
  // A texture using 87552 bytes is shown as 85.50 KB; with no texture the label reads 0.00.
  const FLOAT fKB = ctxd_ptexTexture != nullptr ? FLOAT(ctxd_ptexTexture->GetUsedMemory()) / 1024.0f : 0.0f;
  guiSetControlCaption(pbc, strPrintF("Texture size: %1 KB", strFmt(fKB, ".2f")));
}

void CCreateTextureDlg::RefreshPreview(void) {
  if (ctxd_ptexTexture != nullptr) {
    try {
      INDEX w = 0, h = 0;
      BOOL bAlpha = FALSE;
      const BOOL bCube = (ctxd_ptexTexture->GetFlags() & TXF_CUBEMAP) != 0;
      // Loading comes before Create, so a source that throws leaves the object with the pixels it
      // had.
      const std::vector<ULONG> aul = LoadSource(ctxd_strSourceBase, bCube, w, h, bAlpha);
      // Format and flags are read back from the object itself, which is how an edit in the meta
      // tree takes effect.
      ctxd_ptexTexture->Create(w, h, ctxd_ptexTexture->GetFormat(), ctxd_ptexTexture->GetFlags());
      ctxd_ptexTexture->SetPixels(aul.data());
      ctxd_ptexTexture->Upload();
    } catch (const CException &ex) {
      // The object stays held (the meta tree still shows it); nothing is
      // made or written from it any more.
      ctxd_ptexTexture = nullptr;
      conWarning("Can't load texture from its source file: %1\n", ex.GetMessage());
    }
  }
  UpdateSizeLabel();
  if (ctxd_pcDisplay != nullptr) {
    // The display keeps its own pointer to the texture, so clearing ctxd_ptexTexture alone would
    // leave the old picture in view.
    if (ctxd_ptexTexture == nullptr) guiSetDisplayedTexture(ctxd_pcDisplay, nullptr);
    guiInvalidateNode(ctxd_pcDisplay);
  }
}

// Acts when the written member belongs directly to the observed texture and that texture is still
// the dialog's current one. After "Create" or a failed refresh the current one is null, so later
// writes are ignored.
void CCreateTextureDlg::OnTextureWritten(void *pvTexture, CDataType *, void *, CDataType *, void *pvOwner) {
  CCreateTextureDlg *pctxd = OpenDialog().Get();
  if (pctxd == nullptr || pvOwner != pvTexture || pvOwner != pctxd->ctxd_ptexTexture) return;
  pctxd->RefreshPreview();
}

// Takes one of three ways: copies into a texture of the same class already in the file, refuses a
// file holding another class, or makes a new resource file. It returns TRUE in each case; success
// is told by ctxd_bCreated, which guiCreateTexture reads after the run.
BOOL CCreateTextureDlg::OnAccept(void) {
  ctxd_bCreated = FALSE;
  // A texture lost to a failed refresh writes nothing.
  if (ctxd_ptexTexture == nullptr) {
    conWarning("Can't create texture '%1': its source could not be loaded.\n", ctxd_strTextureFile);
    return TRUE;
  }
  CResourceFile *prf = nullptr;
  Ptr<CResource> presExisting;
  // The class of a texture the file holds that is not made here: the copy
  // goes member by member, so it is made only into a texture of the class.
  CString strOtherClass;
  if (filFileExists(ctxd_strTextureFile.Text())) {
    try {
      presExisting = resObtainResource(mdGetType<CTexture>(), ctxd_strTextureFile.Text(), "");
      CTexture *ptexExisting = static_cast<CTexture *>(presExisting.Get());
      if (ptexExisting != nullptr && ptexExisting->mdGetDataType() != ctxd_ptexTexture->mdGetDataType()) {
        CDataType *pdtExisting = ptexExisting->mdGetDataType();
        strOtherClass = pdtExisting != nullptr ? pdtExisting->GetName().GetText() : "?";
      } else if (ptexExisting != nullptr && ptexExisting->GetFile() != nullptr) {
        // The API texture is dropped before the copy changes the members and made again by Upload
        // once they are complete.
        ptexExisting->ReleaseAPITexture();
        CMetaPointer mpResult(ptexExisting->mdGetDataType(), ptexExisting);
        mdCloneObject(mpResult, CMetaPointer(ctxd_ptexTexture->mdGetDataType(), ctxd_ptexTexture));
        ptexExisting->Upload();
        // Set last, so a copy that throws on the way leaves no file chosen and the code below
        // makes a new one.
        prf = ptexExisting->GetFile();
      }
    } catch (const CException &) {
      prf = nullptr;
    }
  }
  try {
    // Refused, not replaced: the file is the user's and stays as it is.
    if (!strOtherClass.IsEmpty()) {
      // Thrown inside the try so that a refusal reaches the user through the same message box as a
      // failed save.
      throw CFileException(
          strPrintF("The texture file holds a %1, not a texture made from an image; it was left as it is.",
                    strOtherClass)
              .Text(),
          ctxd_strTextureFile);
    }
    if (prf == nullptr) {
      prf = new (mdGetType<CResourceFile>()) CResourceFile;
      prf->AddResource(ctxd_ptexTexture, -1);
      prf->SetFileName(ctxd_strTextureFile.Text());
    }
    prf->rf_ulFlags &= ~ULONG(RFF_REPLACEMENT);
    prf->Save();
    ctxd_bCreated = TRUE;
  } catch (const CException &ex) {
    guiMessageText(guiGetApplicationTitle() + ": Saving error!", ex.GetMessage(), MTK_OK, MTR_OK, Id("Icon.Stop"),
                   nullptr, nullptr, nullptr);
    ctxd_bCreated = FALSE;
  }
  // The object itself stays alive through ctxd_ptoHeld; clearing this pointer stops further
  // refreshes.
  ctxd_ptexTexture = nullptr;
  return TRUE;
}

BOOL CCreateTextureDlg::OnReject(void) {
  ctxd_bCreated = FALSE;
  return TRUE;
}

// A source and its texture file lead to the same pair: "wall.tga" and "wall.tex" both mean source
// "wall.tga" and file "wall.tex". An existing file supplies format, flags, wrapping and border
// colour; the pixels come from the source in either case.
BOOL guiCreateTexture(const char *strFileName) {
  const CString strExt = strGetFileExt(strFileName);
  if (strCompareNoCase(strExt.Text(), ".tga") != 0 && strCompareNoCase(strExt.Text(), ".tex") != 0) {
    conWarning("Wrong extension provided for create texture. File: %1.\n", strFileName);
    return FALSE;
  }
  if (OpenDialog().Get() != nullptr) return FALSE;
  // Not a metadata class: the heap books it under the dialog base.
  OpenDialog() = new (mdGetType<CDialog>()) CCreateTextureDlg;
  CCreateTextureDlg *pctxd = OpenDialog().Get();
  INDEX iKind = guiGetTextureFileOfSource(strFileName, pctxd->ctxd_strTextureFile);
  ULONG ulFlags = 0;
  GfxTexWrap eWrapU = iKind == GUI_TEXTURE_CUBE ? GFX_CLAMP : GFX_REPEAT;
  GfxTexWrap eWrapV = eWrapU;
  COLOR colBorder = 0;
  BOOL bFormatKnown = FALSE;
  TexFormat eFormat = TXF_RGBA8;
  if (filFileExists(pctxd->ctxd_strTextureFile.Text())) {
    try {
      Ptr<CTexture> ptex = texObtainTexture(pctxd->ctxd_strTextureFile.Text(), "");
      ulFlags = ptex->GetFlags();
      eFormat = ptex->GetFormat();
      bFormatKnown = TRUE;
      eWrapU = ptex->GetWrapU();
      eWrapV = ptex->GetWrapV();
      colBorder = ptex->GetBorderColor();
      // The name "sky.tex" carries no marker and so reads as plain at first; the loaded texture
      // settles the kind, and with it which source files are looked for.
      iKind = ptex->IsCubeMap() ? GUI_TEXTURE_CUBE : GUI_TEXTURE_PLAIN;
    } catch (const CException &) {
      // Counts as no file: a new one is written in its place.
    }
  }
  try {
    pctxd->ctxd_strSourceBase = guiGetSourceBaseOfTextureFile(pctxd->ctxd_strTextureFile.Text(), iKind);
    INDEX w = 0, h = 0;
    BOOL bHasAlpha = FALSE;
    const BOOL bCube = iKind == GUI_TEXTURE_CUBE;
    if (bCube) ulFlags |= TXF_CUBEMAP;
    const INDEX ctFaces = bCube ? 6 : 1;
    const std::vector<ULONG> aul = LoadSource(pctxd->ctxd_strSourceBase, bCube, w, h, bHasAlpha);
    // For a cube these are the sides of one face. 256x64 passes, 300x256 is refused.
    if (!IsPowerOf2(w) || !IsPowerOf2(h)) {
      throw CFileException(strPrintF("Non-power-of-2 dimensions are not supported [%1x%2].", w, h).Text(),
                           pctxd->ctxd_strSourceBase + ".tga");
    }
    // A cube with 128x128 faces has 6 * 128 * 128 = 98304 pixels.
    const INDEX ctPixels = ctFaces * w * h;
    // An alpha channel that holds no translucent pixel counts as none, so the image gets a format
    // without alpha.
    const BOOL bAlpha = bHasAlpha && colHasTranslucentAlpha(aul.data(), ctPixels);
    // The format of an existing file wins over the one the content suggests, so making a texture
    // again keeps its format.
    if (!bFormatKnown) eFormat = FormatOfContent(aul, w, h, bAlpha);
    pctxd->ctxd_ptoHeld = new (mdGetType<CStaticTexture>()) CStaticTexture;
    CStaticTexture *ptex = pctxd->ctxd_ptoHeld.Get();
    ptex->Create(w, h, eFormat, ulFlags);
    ptex->SetWrapping(eWrapU, eWrapV);
    ptex->SetBorderColor(colBorder);
    ptex->SetPixels(aul.data());
    ptex->Upload();
    pctxd->ctxd_ptexTexture = ptex;
  } catch (const CException &ex) {
    conWarning("Can't load texture from its source file: %1\n", ex.GetMessage());
    // Without this the unfinished dialog would count as open and block the next call.
    OpenDialog().Reset();
    return FALSE;
  }
  // Held here as well: the dialog's global reference goes before the run's
  // end is over.
  Ptr<CCreateTextureDlg> pctxdRun = pctxd;
  // Kept apart because ctxd_ptexTexture may be null after the run, while removing the observer
  // needs the pointer it was added with.
  CStaticTexture *ptexObserved = pctxd->ctxd_ptexTexture;
  guiAddDataPathObserver(&CCreateTextureDlg::OnTextureWritten, ptexObserved);
  const Box2l box = guiCenterRect(660, 404, nullptr);
  if (pctxd->CreateHost(box, strPrintF("Create texture (%1)", strFileName).Text(), IDENT(), GUI_TOOL_HOST_STYLE,
                        Id("Panel.Base"), nullptr) != nullptr) {
    pctxd->ActivateHost();
    pctxd->DoModal();
  }
  const BOOL bCreated = pctxd->ctxd_bCreated;
  // A new dialog may be opened from here on. pctxdRun still holds this one, and through it the
  // texture, while the observer is removed.
  OpenDialog().Reset();
  guiRemoveDataPathObserver(&CCreateTextureDlg::OnTextureWritten, ptexObserved);
  return bCreated;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CCreateTexturePreferences, CBasePreferences, 2)
  MD_END_CLASS()
}
