#pragma once
// The cells of resource lists: sub-items of the list control that show a
// resource's texts, numbers, dates, icons and previews, and a list row that
// stands for one loaded resource.

#include "core/handles/typed_handle.h"
#include "core/objects/ptr.h"
#include "core/strings/string.h"
#include "core/time/time.h"
#include "gui/controls/lists/list_control.h"

class CResource;
class CTexture;
class CThumbnail;

// A text cell in "Font.Default_Normal". Its text follows the base fields
// directly: the list's incremental search reads it there.
class CStringSubItem : public CListControlSubItem {
public:
  MD_DECLARE_TYPE()
  CString ssi_strText;
  INDEX ssi_iAlignment = 0;  // 0 left, 1 centred, 2 right (details view only)

  PIX GetHeight(void) override;
  PIX GetWidth(void) override;
  BOOL Paint(CDrawPort *pdp) override;
  // Texts compare ignoring ASCII case; cells of another type by type name.
  // Where the browser preferences sort rows with previews apart, those
  // come first ("Icons in front") or last ("Icons behind").
  INDEX Compare(CListControlSubItem *plcsiOther, BOOL bAscending) override;
};

// A number shown as its text, right aligned; it shares the text cell's
// data type, so that the list searches its text.
class CNumberSubItem : public CStringSubItem {
public:
  SLONG nsi_iValue = 0;

  CNumberSubItem(void);
  // The value, and its text.
  void SetValue(SLONG slValue);
  INDEX Compare(CListControlSubItem *plcsiOther, BOOL bAscending) override;
};

// A time shown as the text its creator gives it, centred; it shares the
// text cell's data type.
class CDateSubItem : public CStringSubItem {
public:
  Time dsi_tmTime;

  CDateSubItem(void);
  INDEX Compare(CListControlSubItem *plcsiOther, BOOL bAscending) override;
};

// A registered icon, centred in the cell; it reports the base cell's type.
class CIconSubItem : public CListControlSubItem {
public:
  IDENT isi_idIcon;  // empty: none

  PIX GetHeight(void) override;
  PIX GetWidth(void) override;
  BOOL Paint(CDrawPort *pdp) override;
};

// A picture of a file, shrunk to fit its cell (never enlarged), over a
// checkerboard when it has an alpha channel.
class CFilePreviewSubItem : public CListControlSubItem {
public:
  MD_DECLARE_TYPE()
  Ptr<CTexture> fpsi_ptoTexture;
  BOOL fpsi_bHasPreview = FALSE;  // a real thumbnail of the file

  ~CFilePreviewSubItem(void) override;
  PIX GetHeight(void) override;
  PIX GetWidth(void) override;
  BOOL Paint(CDrawPort *pdp) override;
  BOOL Query(void) override { return fpsi_bHasPreview; }

  // The texture of the file; FALSE (warned) when it cannot be loaded, and
  // the texture before stays.
  BOOL SetTextureFromFile(const char *strFileName);
  // The thumbnail's texture; a null thumbnail changes nothing.
  void SetTexture(CThumbnail *ptbn);
  // The texture in force (a replaced one is followed); null without one.
  CTexture *GetTexture(void);
};

// A file's thumbnail.
class CTexturePreviewSubItem : public CFilePreviewSubItem {
public:
  MD_DECLARE_TYPE()
};

class CDirectoryPreviewSubItem : public CFilePreviewSubItem {
public:
  MD_DECLARE_TYPE()
};

class CParentPreviewSubItem : public CFilePreviewSubItem {
public:
  MD_DECLARE_TYPE()
};

// The size of a preview cell: in the details view (mode 0) every preview is
// 16 x 16; a browser showing thumbnails keeps what is no real thumbnail a
// row (16 high, 60 wide in the thumbnail layouts); the icon layout (mode 2)
// gives what is no real thumbnail 60 x 60; otherwise the picture's size.
Vector2l guiGetPreviewCellSize(BOOL bThumbnailView, INDEX iMode, BOOL bRealThumbnail, const Vector2l &vPicture);

// A row that stands for one loaded resource, known by its weak handle. Its
// tip and description come from the resource while it lives.
class CResourceListItem : public CListControlItem {
public:
  MD_DECLARE_TYPE()
  Handle<CResource> rli_hResource;

  BOOL HasInfoTip(void) override;
  // The tip composed for the resource's type on the owner list.
  BOOL CreateInfoTip(void) override;
  // The resource's file name and the files that go with it; nothing once
  // the resource is gone.
  void GetDescription(CString &strFileName, CString &strExtraFiles);
};
