#pragma once
// Where a control's data path starts: a root offering zero or more typed
// objects. A root counts its changes, so that bound controls can tell when
// their view is stale, and remembers the controls bound to it, so that its
// destruction detaches them. Roots live inside their owners (dialogs,
// property controls ...) and are never reference counted.

#include "core/containers/dynamic_container.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

class CBaseControl;
class CResource;
class CResourceFile;

class CDataPathRoot : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX dpr_ctModifications;                     // MarkChanged calls since construction
  INDEX dpr_iChangeStamp;                        // advanced with the modification count
  CDynamicContainer<CBaseControl> dpr_cbcBound;  // not owned; unordered

  CDataPathRoot(void);
  // Clears the data path of every bound control, last first.
  ~CDataPathRoot(void) override;
  CDataPathRoot(const CDataPathRoot &) = delete;
  CDataPathRoot &operator=(const CDataPathRoot &) = delete;

  virtual void MarkChanged(void);
  virtual INDEX GetObjectCount(void) const = 0;
  // The empty meta pointer for an index outside 0 .. count - 1.
  virtual CMetaPointer GetObject(INDEX iObject) const = 0;
  virtual ULONG GetObjectFlags(INDEX iObject) const;
  // The file owning the object's resource; null without one.
  virtual CResourceFile *GetObjectFile(INDEX iObject) const;
  virtual CResource *GetObjectResource(INDEX iObject) const;
  virtual INDEX GetChangeStamp(void) const;
  virtual INDEX GetModificationCount(void) const;
};

// A root offering a list of objects of one data type, fixed by its owner.
class CDataPathObjectList : public CDataPathRoot {
public:
  MD_DECLARE_TYPE()
  CDataType *dpol_pdtElement;                 // the type of every offered object
  CStaticStackArray<void *> dpol_apvObjects;  // not owned

  explicit CDataPathObjectList(CDataType *pdtElement = nullptr);

  INDEX GetObjectCount(void) const override;
  CMetaPointer GetObject(INDEX iObject) const override;
  // Appends the object and marks the change.
  void AddObject(void *pvObject);
  // Forgets every object and marks the change; an empty list stays as it is.
  void RemoveAll(void);
};
