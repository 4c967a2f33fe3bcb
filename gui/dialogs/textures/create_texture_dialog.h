#pragma once
// The create texture dialog: turns a TGA image, or the six TGA images of a
// cube map's faces, into a texture file ("*.tex"). It chooses a pixel format
// from the content, shows the texture and offers its properties in a meta
// tree, making the texture anew from the source after every edit; "Create"
// writes the file, as a new one or into the texture of an existing one.
// One dialog at a time.

#include <vector>

#include "core/objects/ptr.h"
#include "core/strings/string.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/core/settings/preferences.h"
#include "platform/textures/base_texture.h"

// Texture kinds.
constexpr INDEX GUI_TEXTURE_PLAIN = 1;
constexpr INDEX GUI_TEXTURE_CUBE = 2;

class CCreateTextureDlg : public CDialog {
public:
  CDataPathObjectList ctxd_dprTexture;
  BOOL ctxd_bCreated = FALSE;
  CString ctxd_strTextureFile;
  CString ctxd_strSourceBase;
  CStaticTexture *ctxd_ptexTexture = nullptr;  // null after "Create" and after a failed refresh
  CBaseControl *ctxd_pcDisplay = nullptr;
  Ptr<CStaticTexture> ctxd_ptoHeld;  // keeps the texture while the dialog lives

  CCreateTextureDlg(void);
  ~CCreateTextureDlg(void) override;
  BOOL BuildContents(void) override;
  BOOL OnAccept(void) override;
  BOOL OnReject(void) override;

  // Makes the texture anew from the source with its current format and
  // flags; a source that fails lets go of the texture.
  void RefreshPreview(void);
  static void OnTextureWritten(void *pvTexture, CDataType *pdtMember, void *pvMember, CDataType *pdtOwner,
                               void *pvOwner);

private:
  void UpdateSizeLabel(void);
};

// Its preference section; the dialog neither reads nor writes it.
class CCreateTexturePreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
};

// Opens the dialog for a ".tga" source or a ".tex" file and runs it; TRUE
// when a texture file was written. FALSE without a dialog for another
// extension, while a dialog is open, or when the source cannot be loaded.
BOOL guiCreateTexture(const char *strFileName);
// The texture file of a source or texture file name, and its kind.
INDEX guiGetTextureFileOfSource(const char *strName, CString &strTextureFile);
CString guiGetSourceBaseOfTextureFile(const char *strTextureFile, INDEX iKind);
// The six faces' pixels one after another (east, west, ceiling, floor,
// north, south); faces that differ in size, or are not square, are refused
// with a file exception, as an unreadable face is.
std::vector<ULONG> guiLoadCubeFaceImages(const char *strSourceBase, INDEX &iWidth, INDEX &iHeight, BOOL &bHasAlpha);
// The open dialog, or null.
CCreateTextureDlg *guiGetCreateTextureDlg(void);
