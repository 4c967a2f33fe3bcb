#pragma once
// The small records of the resource tools: a resource being loaded, the
// node data that offers shared objects to bound controls, and the work
// panel's preferences.

#include "core/containers/static_array.h"
#include "core/objects/ptr.h"
#include "core/objects/smart_object.h"
#include "core/strings/string.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/core/nodes/custom_data.h"
#include "gui/core/settings/preferences.h"

class CResource;

class CLoadedResource {
public:
  BOOL lr_bAborted = FALSE;  // loading was given up
  BOOL lr_bLoading = FALSE;
  Ptr<CResource> lr_prs;
  CString lr_strRootFN;     // the file whose loading was requested
  CString lr_strCurrentFN;  // the file being loaded at the moment
};

// A root offering shared objects, each by its own data type. An object that
// stands for another (a proxy, a replaced or pending resource) is replaced
// by what it stands for before it is offered, loading it when needed.
class CSharedObjectListRoot : public CDataPathRoot {
public:
  MD_DECLARE_TYPE()
  mutable CStaticArray<Ptr<CSmartObject>> solr_apsoObjects;

  // Releases every object before the bound controls are let go.
  ~CSharedObjectListRoot(void) override;

  INDEX GetObjectCount(void) const override;
  CMetaPointer GetObject(INDEX iObject) const override;
};

class CResourceOBIData : public CCustomData {
public:
  MD_DECLARE_TYPE()
  CSharedObjectListRoot robi_solrObjects;
};

// The work panel has no settings of its own.
class CWorkPanelPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  ~CWorkPanelPreferences(void) override;
  void SetDefaults(void) override;
};
