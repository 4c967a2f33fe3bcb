#pragma once
// Persistent custom data: GUI state that outlives a run without being a
// preference of its own (a splitter's ratio, floating panels' placements,
// docking states, column widths). Each piece is a record keyed by its exact
// data type and an identifier, kept in a holder; the holder of preserved
// data lives in a preference object ("Gui/PreservedData") and is saved with
// the profile. GUI thread only.

#include "core/containers/dynamic_container.h"
#include "core/containers/element_type.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/resources/resource.h"
#include "gui/core/settings/preferences.h"

class CCustomData : public CObject {
public:
  MD_DECLARE_TYPE()
  IDENT cd_idIdentifier = IDENT::FromText("Undefined");
  ~CCustomData(void) override = 0;
};

template <> struct ContainerElementType<CCustomData> {
  static CDataType *Get(void) { return md_pdtTypeOf<CCustomData>; }
};

class CCustomDataHolder : public CResourceCustomData {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CCustomData> cdh_ccdCustomDatas;  // owned

  CCustomDataHolder(void) { cdh_ccdCustomDatas.SetGrowStep(16); }
  ~CCustomDataHolder(void) override;

  // The first record of exactly that type (not a derived one) and
  // identifier; null (reported) for a null holder or type or an empty
  // identifier.
  static CCustomData *Find(CCustomDataHolder *pcdh, CDataType *pdt, IDENT idIdentifier);
  // Keys the record and takes it over; refused (reported) for a null holder,
  // an empty identifier or a key held already.
  static void Add(CCustomDataHolder *pcdh, CCustomData *pcd, IDENT idIdentifier);
  // Deletes the record; the last one takes its place.
  static void Remove(CCustomDataHolder *pcdh, CCustomData *pcd);
  // Adds a new record; one the holder refuses is deleted. The record when
  // kept, else null.
  static CCustomData *AddOrDiscard(CCustomDataHolder *pcdh, CCustomData *pcd, IDENT idIdentifier);
};

// The record of class T and the identifier; when missing and asked to, a new
// one that the holder takes. Null without a holder, without the record, or
// when the holder refuses the new one (reported; it is not kept).
template <class T> T *guiFindOrAddCustomData(CCustomDataHolder *pcdh, IDENT idIdentifier, BOOL bCreate) {
  if (pcdh == nullptr) return nullptr;
  CDataType *pdt = mdGetType<T>();
  CCustomData *pcd = CCustomDataHolder::Find(pcdh, pdt, idIdentifier);
  if (pcd != nullptr || !bCreate) return static_cast<T *>(pcd);
  return static_cast<T *>(CCustomDataHolder::AddOrDiscard(pcdh, new (pdt) T, idIdentifier));
}

class CPreservedCustomDataPrefs : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  BOOL pcdp_bForbiden = FALSE;                       // while set, nothing is preserved
  CCustomDataHolder *pcdp_pcdhDataHolder = nullptr;  // owned

  ~CPreservedCustomDataPrefs(void) override;
  void SetDefaults(void) override;
};

CCustomDataHolder *guiCreateCustomDataHolder(void);
void guiDeleteCustomDataHolder(CCustomDataHolder *pcdh);
// The holder of the current preserved data, made when missing; while
// preserving is forbidden a new empty one every time. Null (reported)
// before the section was set up.
CCustomDataHolder *guiGetPreservedData(void);
// Tells every node, hidden ones too, that preserved data changed.
void guiNotifyPreservedDataChanged(void);
// Preserved data comes back from the profile's file, which is outside
// input: a stored ratio (a splitter's, a column's) is used only when finite
// and within this limit either way, since a part at a huge multiple of its
// parent's size cannot be placed.
constexpr FLOAT GUI_RESTORED_RATIO_LIMIT = 1000.0f;
BOOL guiIsRestorableRatio(FLOAT fRatio);
// The current preserved-data preferences, or null.
CPreservedCustomDataPrefs *guiGetPreservedDataPrefs(void);
