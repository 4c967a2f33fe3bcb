#pragma once
// Menu templates: named, ordered lists of parts (items, sections,
// separators, sub-menus, inlined templates and parts filled by code) that
// fill any menu node. Code registers a template under a name and a version
// while the GUI sets up; the store keeps, per name, the registered default
// and the current layout, and saves the current layouts with the user's
// preferences ("Gui/MenuLayout"), so that a user's edited layout lasts until
// code registers a newer version. GUI thread only.

#include "core/containers/dynamic_container.h"
#include "core/containers/element_type.h"
#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "gui/core/settings/preferences.h"
#include "gui/dialogs/menus/menu_filler.h"

class CCmdArgList;
class IMenuNode;

class CBaseMenuPart : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CBaseMenuPart(void) override = 0;
  virtual SLONG FillPart(IMenuNode *pmn) = 0;
};

class CMenuItemPart : public CBaseMenuPart {
public:
  MD_DECLARE_TYPE()
  IDENT mip_idIcon;
  IDENT mip_idCommand;
  CString mip_strCaption;
  CCmdArgList *mip_pcalArgList = nullptr;  // owned; may be null

  ~CMenuItemPart(void) override;
  SLONG FillPart(IMenuNode *pmn) override;
};

class CMenuSectionPart : public CBaseMenuPart {
public:
  MD_DECLARE_TYPE()
  CString msp_strCaption;
  SLONG FillPart(IMenuNode *pmn) override;
};

class CMenuSpawnerPart : public CBaseMenuPart {
public:
  MD_DECLARE_TYPE()
  IDENT msp_idContextMenu;
  CString msp_strCaption;
  SLONG FillPart(IMenuNode *pmn) override;
};

class CMenuSeparatorPart : public CBaseMenuPart {
public:
  MD_DECLARE_TYPE()
  SLONG FillPart(IMenuNode *pmn) override;
};

// Inlines the current layout of another template.
class CContextMenuPart : public CBaseMenuPart {
public:
  MD_DECLARE_TYPE()
  IDENT cmp_idContextMenu;
  SLONG FillPart(IMenuNode *pmn) override;
};

// Whatever the code registered under the name adds.
class CRegisteredMenuPart : public CBaseMenuPart {
public:
  MD_DECLARE_TYPE()
  IDENT mcp_idName;
  SLONG FillPart(IMenuNode *pmn) override;
};

template <> struct ContainerElementType<CBaseMenuPart> {
  static CDataType *Get(void) { return md_pdtTypeOf<CBaseMenuPart>; }
};

// A plain record (no base): allocate with guiNewRecord, free with
// guiDeleteRecord, so the metadata may copy, load and delete it too.
class CMenuTemplate {
public:
  // A dynamic container: the metadata copies and stores what it owns.
  CDynamicContainer<CBaseMenuPart> mt_cbmpParts;  // owned

  CMenuTemplate(void);
  ~CMenuTemplate(void);
  CMenuTemplate(const CMenuTemplate &) = delete;
  CMenuTemplate &operator=(const CMenuTemplate &) = delete;

  // Each appends one part; outside the registration phase with a warning.
  void AddItem(const char *strCaption, IDENT idCommand, const CCmdArgList *pcalArgs, IDENT idIcon);
  void AddSection(const char *strCaption);
  void AddSeparator(void);
  void AddRegisteredPart(IDENT idName);
  // Every part in order.
  void Fill(IMenuNode *pmn);
};

class CMenuTemplateHolder {
public:
  IDENT mth_idName;
  INDEX mth_iVersion = -1;                   // of the current layout
  CMenuTemplate *mth_pmisCurrent = nullptr;  // owned; saved
  CMenuTemplate *mth_pmisDefault = nullptr;  // owned; registered in this run, never saved

  CMenuTemplateHolder(void) = default;
  ~CMenuTemplateHolder(void);
  CMenuTemplateHolder(const CMenuTemplateHolder &) = delete;
  CMenuTemplateHolder &operator=(const CMenuTemplateHolder &) = delete;
};

template <> struct ContainerElementType<CMenuTemplateHolder> {
  static CDataType *Get(void) { return md_pdtTypeOf<CMenuTemplateHolder>; }
};

// The template store.
class CMenuTemplatePreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CMenuTemplateHolder> mtp_cmishHolders;  // owned

  CMenuTemplatePreferences(void);
  ~CMenuTemplatePreferences(void) override;
  // Every holder with a default gets a copy of it as its layout.
  void SetDefaults(void) override;
};

// Fills a node from the then current layout of a named template.
class CContextMenuFiller : public CMenuFiller {
public:
  MD_DECLARE_TYPE()
  IDENT cmf_idContextMenu;

  CContextMenuFiller(void) = default;
  explicit CContextMenuFiller(IDENT idContextMenu) : cmf_idContextMenu(idContextMenu) {}
  SLONG CopyFrom(const CMenuFiller &mfOther) override;
  CMenuFiller *Clone(void) const override;
  SLONG Fill(IMenuNode *pmn) override;
};

typedef SLONG (*MenuPartFillCallback)(void *pvUser, IMenuNode *pmn);

// The caller keeps its template; the store keeps deep copies. The version
// is 1 or more, or -1 to replace the user's layout at every start.
void guiRegisterMenuTemplate(const CMenuTemplate *pmt, INDEX iVersion, IDENT idName);
// The first registration of a name wins.
void guiRegisterMenuPart(IDENT idName, void *pvUser, MenuPartFillCallback pfCallback);
// Null when the name has no holder (or there is no store, a report).
CMenuTemplateHolder *guiFindMenuTemplateHolder(IDENT idName);
// The current layout of the name, or null.
CMenuTemplate *guiGetMenuTemplate(IDENT idName);
// The store, or null while the GUI has none.
CMenuTemplatePreferences *guiGetMenuTemplateStore(void);
// A new deep copy of the template, sharing nothing with it; null for null.
CMenuTemplate *guiCopyMenuTemplate(const CMenuTemplate *pmt);
