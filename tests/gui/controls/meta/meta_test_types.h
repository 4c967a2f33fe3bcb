#pragma once
// Described classes for the meta tree and its editors: a record with one
// member of every kind the tree shows, classes to point to and create, and
// resources for the clipboard's pointers and links.

#include <string>
#include <vector>

#include "core/containers/dynamic_container.h"
#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "core/strings/string.h"
#include "gui/controls/meta/data_path_root.h"

enum MetaTestShade {
  MTS_LIGHT = 1,
  MTS_DARK = 2,
  MTS_SECRET = 3,  // no description
};

// Abstract: only its two leaves can be made.
class CMetaTestBase : public CObject {
public:
  MD_DECLARE_TYPE()
  CString mtb_strName;
  virtual void Kind(void) = 0;
};
class CMetaTestLeafA : public CMetaTestBase {
public:
  MD_DECLARE_TYPE()
  void Kind(void) override {}
};
class CMetaTestLeafB : public CMetaTestBase {
public:
  MD_DECLARE_TYPE()
  static std::vector<std::string> mtl_astrDeleted;  // names, as the objects go
  ~CMetaTestLeafB(void) override { mtl_astrDeleted.push_back(mtb_strName.Text()); }
  void Kind(void) override {}
};
class CMetaTestSolo : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX mts_iValue = 0;
};
// Abstract without any leaf.
class CMetaTestNone : public CObject {
public:
  MD_DECLARE_TYPE()
  virtual void Kind(void) = 0;
};

class CMetaTestResource : public CResource {
public:
  MD_DECLARE_TYPE()
  INDEX mtr_iValue = 0;
};
class CMetaTestResourceLeaf : public CMetaTestResource {
public:
  MD_DECLARE_TYPE()
};
class CMetaTestOtherResource : public CResource {
public:
  MD_DECLARE_TYPE()
};

class CMetaTestRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX mtr_iCount = 0;
  FLOAT mtr_fScale = 0.0f;
  CString mtr_strLabel;
  MetaTestShade mtr_eShade = MTS_LIGHT;
  INDEX mtr_iHidden = 0;                           // no editor name
  CMetaTestBase *mtr_pmtbTarget = nullptr;         // new, none, delete
  CMetaTestBase *mtr_pmtbNewOnly = nullptr;        // new only
  CStaticArray<INDEX> mtr_aiValues;                // resize, rearrange
  CStaticStackArray<INDEX> mtr_aiStack;            // resize
  CDynamicContainer<CMetaTestBase> mtr_cmtbItems;  // resize
  CDynamicContainer<CMetaTestSolo> mtr_cmtsSolos;  // resize
  CDynamicContainer<CMetaTestNone> mtr_cmtnNones;  // resize
  INDEX mtr_iNoClipboard = 0;
  Ptr<CMetaTestResource> mtr_presResource;
  Ptr<CMetaTestOtherResource> mtr_presOther;
  CStaticArray<INDEX> mtr_aiFixed;  // rearrange only
  Ptr<CResource> mtr_presAny;
  CMetaTestSolo *mtr_pmtsRouted = nullptr;  // auto-routed to its one member
};

// Owns what its members point to, as the metadata says (SMF_OWNED): its
// destructor deletes them, as a real owner's does.
class CMetaTestOwner : public CObject {
public:
  MD_DECLARE_TYPE()
  CMetaTestBase *mto_pmtbOwned = nullptr;           // new, delete, owned
  CDynamicContainer<CMetaTestBase> mto_cmtbOwned;  // resize, owned
  ~CMetaTestOwner(void) override;
};

// A list root whose objects lie in resource files.
class CMetaTestFileRoot : public CDataPathObjectList {
public:
  CStaticStackArray<CResourceFile *> mtfr_aprfFiles;  // per object; not owned
  CStaticStackArray<ULONG> mtfr_aulFlags;             // per object
  using CDataPathObjectList::CDataPathObjectList;
  ULONG GetObjectFlags(INDEX iObject) const override {
    return iObject < mtfr_aulFlags.Count() ? mtfr_aulFlags[iObject] : 0;
  }
  CResourceFile *GetObjectFile(INDEX iObject) const override {
    return iObject < mtfr_aprfFiles.Count() ? mtfr_aprfFiles[iObject] : nullptr;
  }
};

template <class T> T *MetaTestNew(void) { return new (mdGetType<T>()) T; }

class IMenuPanel;
class CGuiNode;

// The captions of the open root menu's controls, in order; empty without one.
std::vector<std::string> MetaTestMenuCaptions(void);
// The open root menu's control with the caption, or null.
CGuiNode *MetaTestMenuControl(const char *strCaption);
// Closes every open menu.
void MetaTestCloseMenus(void);
