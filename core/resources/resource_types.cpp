// The resource classes in the metadata: the records of the built-in resource
// types, the declared ones, creation of plain resources by name, and the
// services that publish the resource and text browse entries.

#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/create_by_name.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/types/type_glue.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_proxy.h"
#include "core/resources/resource_types.h"
#include "core/resources/text.h"

namespace {
using QuorvelEngine::MetaGlue;

template <class R, class... Args> R *NewType(const Args &...args) { return new (mdGetType<R>()) R(args...); }

// Builds a record without registering it, so that the caller can add members first and pass the
// finished record to RegisterAs. The function table carries no length; its {0, nullptr} entry
// marks the end. A null pdtBase stands for a class without a base.
CDataType_Struct *NewClass(const char *strName, SLONG slVersion, const MetaFunctionEntry *amfe, SLONG slSize,
                           CDataType *pdtBase, ULONG ulFunctionFlags) {
  CDataType_Struct *pdts =
      NewType<CDataType_Struct>(strName, slVersion, mdMakeFunctions(amfe), 0UL, slSize, CDataTypeRef(pdtBase));
  // The mask comes from the caller and is not derived from the table, so a change to a table's
  // entries needs a look at the mask passed with it.
  pdts->dts_ulFunctionFlags = ulFunctionFlags;
  return pdts;
}

// The record is stored for T before the registry receives it, so code that runs during
// registration can already reach it through md_pdtTypeOf<T>.
template <class T> CDataType *RegisterAs(CDataType *pdt) {
  md_pdtTypeOf<T> = pdt;
  mdRegisterDataType(pdt);
  return pdt;
}

// Custom data names its type first and is deleted through its own
// destructor, not through CObject's.
void DeleteCustomData(CDataType *, void *pv, INDEX) {
  CResourceCustomData *prcd = static_cast<CResourceCustomData *>(pv);
  if (prcd == nullptr) return;
  // The accounting uses the object's own type, which can be asked only while the object is alive,
  // so it comes before the delete. The type that the caller passes is ignored.
  memAccountFree(prcd, prcd->mdGetDataType());
  delete prcd;
}

// Pairs the address with the type that the object reports, so a member declared as
// CResourceCustomData leads to the record of the derived class. Null has no object to ask and
// keeps the declared type.
CMetaPointer CustomDataPointer(CDataType *pdt, void *pv) {
  if (pv == nullptr) return CMetaPointer(pdt, nullptr);
  return CMetaPointer(static_cast<CResourceCustomData *>(pv)->mdGetDataType(), pv);
}

// The anonymous types that the members below refer to; kept, not registered
// by name.
CDataType *res_pdtFilePointer = nullptr;
CDataType *res_pdtCustomDataPointer = nullptr;
CDataType *res_pdtResourceContainer = nullptr;

#define RES_OFFSETOF(cls, member) MD_OFFSETOF(cls, member)

}  // namespace

void resRegisterResourceFileTypes(void) {
  // One pointer stands for the three, which are created together, so a further call keeps those
  // that members already refer to. Their targets are given by name because the records of
  // CResourceFile, CResourceCustomData and CResource are registered only later.
  if (res_pdtFilePointer == nullptr) {
    res_pdtFilePointer = NewType<CDataType_Pointer>("CResourceFile*", 0, static_cast<CDataTypeFunctions *>(nullptr),
                                                    0UL, CDataTypeRef("CResourceFile"));
    res_pdtCustomDataPointer =
        NewType<CDataType_Pointer>("CResourceCustomData*", 0, static_cast<CDataTypeFunctions *>(nullptr), 0UL,
                                   CDataTypeRef("CResourceCustomData"));
    res_pdtResourceContainer = NewType<CDataType_CDynamicContainer>(
        "CDynamicContainer<CResource>", 0, static_cast<CDataTypeFunctions *>(nullptr), 0UL, CDataTypeRef("CResource"));
    // The constructor arguments above carry no size, unlike those of the class records, so it is
    // set here.
    res_pdtResourceContainer->dt_slSize = SLONG(sizeof(CDynamicContainer<CResource>));
  }

  typedef MetaGlue<CResourceName, false> NameGlue;
  const MetaFunctionEntry amfeName[] = {
      mdOperation<MDF_NEW>(&NameGlue::New), mdOperation<MDF_DELETE>(&NameGlue::Delete), {0, nullptr}};
  CDataType_Struct *pdtsName = NewClass("CResourceName", 1, amfeName, SLONG(sizeof(CResourceName)), nullptr, 0x3);
  pdtsName->AddMember(CDataTypeRef("INDEX"), "rn_iID", "1", RES_OFFSETOF(CResourceName, rn_iID), 0);
  pdtsName->AddMember(CDataTypeRef(mdGetType<CString>()), "rn_strName", "2", RES_OFFSETOF(CResourceName, rn_strName),
                      0);
  RegisterAs<CResourceName>(pdtsName);

  typedef MetaGlue<CResourceFile> FileGlue;
  const MetaFunctionEntry amfeFile[] = {
      mdOperation<MDF_NEW>(&FileGlue::New), mdOperation<MDF_DELETE>(&mdDeleteObjectGeneric), {0, nullptr}};
  CDataType_Struct *pdtsFile = NewClass("CResourceFile", 3, amfeFile, SLONG(sizeof(CResourceFile)), nullptr, 0x3);
  const CDataTypeRef dtrIndex("INDEX");
  // The identifiers belong to the members and do not follow the order of the calls: the first
  // member here has "2", the second "1". A further member needs one that this class does not use
  // yet.
  pdtsFile->AddMember(dtrIndex, "rf_iDefaultID", "2", RES_OFFSETOF(CResourceFile, rf_iDefaultID), 0);
  pdtsFile->AddMember(dtrIndex, "rf_iNextFreeID", "1", RES_OFFSETOF(CResourceFile, rf_iNextFreeID), 0);
  pdtsFile->AddMember(dtrIndex, "rf_iNextExposeID", "5", RES_OFFSETOF(CResourceFile, rf_iNextExposeID), 0);
  // The two lists are stored with name and identifier the other way round
  // from every other member; files depend on it.
  pdtsFile->AddMember(CDataTypeRef(res_pdtResourceContainer), "4", "rf_crsShared",
                      RES_OFFSETOF(CResourceFile, rf_crsShared), 0);
  pdtsFile->AddMember(CDataTypeRef(res_pdtResourceContainer), "6", "rf_crsExposed",
                      RES_OFFSETOF(CResourceFile, rf_crsExposed), 0);
  RegisterAs<CResourceFile>(pdtsFile);

  // Without an MDF_NEW entry, custom data can be deleted and asked for its true type through this
  // record, but not created.
  const MetaFunctionEntry amfeCustom[] = {
      mdOperation<MDF_DELETE>(&DeleteCustomData), mdOperation<MDF_DYNAMICPOINTER>(&CustomDataPointer), {0, nullptr}};
  RegisterAs<CResourceCustomData>(
      NewClass("CResourceCustomData", 1, amfeCustom, SLONG(sizeof(CResourceCustomData)), nullptr, 0xA));
}

void resRegisterResourceType(void) {
  // CResource has no MDF_NEW entry either; a plain one asked for by name comes from
  // CreateDummyResource, through the callback that the resource service registers.
  const MetaFunctionEntry amfeObject[] = {mdOperation<MDF_DELETE>(&mdDeleteObjectGeneric),
                                          mdOperation<MDF_DYNAMICPOINTER>(&mdGetObjectDynamicPointer),
                                          {0, nullptr}};
  CDataType_Struct *pdts = NewClass("CResource", 4, amfeObject, SLONG(sizeof(CResource)), mdGetType<CSmartObject>(),
                                    MDF_DELETE | MDF_DYNAMICPOINTER);
  const CDataTypeRef dtrIndex("INDEX");
  // The two IDs, the name and the file describe the place of one resource in one file, so they
  // carry SMF_DONTCOPY.
  pdts->AddMember(dtrIndex, "rs_iID", "1", RES_OFFSETOF(CResource, rs_iID), SMF_DONTCOPY);
  pdts->AddMember(dtrIndex, "rs_iExposeID", "5", RES_OFFSETOF(CResource, rs_iExposeID), SMF_DONTCOPY);
  pdts->AddMember(CDataTypeRef(mdGetType<IDENT>()), "rs_idName", "3", RES_OFFSETOF(CResource, rs_idName), SMF_DONTCOPY);
  // Uses a pointer that resRegisterResourceFileTypes sets, as the next call does, so that function
  // has to run before this one.
  pdts->AddMember(CDataTypeRef(res_pdtFilePointer), "rs_prf", "2", RES_OFFSETOF(CResource, rs_prf), SMF_DONTCOPY);
  pdts->AddMember(CDataTypeRef(res_pdtCustomDataPointer), "rs_prcdCustomData", "4",
                  RES_OFFSETOF(CResource, rs_prcdCustomData), SMF_OWNED | SMF_EDIT);
  RegisterAs<CResource>(pdts);
}

namespace {
CResource *CreateDummyResource(IDENT) { return new (mdGetType<CDummyResource>()) CDummyResource; }

// The elements are passed on in this order as the five arguments of both registering and
// unregistering. Sharing one array keeps the two calls equal, so the entry taken away matches the
// one put in.
const char *const res_astrResourceEntry[5] = {"CResource", "Resource", "*.rsc", "CResource", "Resource"};
const char *const res_astrTextEntry[5] = {"CText", "Text", "*.txt;*.ssc", "CText", "Text"};

void RegisterEntry(const char *const *astr) { resRegisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]); }
void UnregisterEntry(const char *const *astr) { resUnregisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]); }
}  // namespace

void resStartResourceService(void) {
  RegisterEntry(res_astrResourceEntry);
  mdRegisterCreateCallback(IDENT::FromStaticText("CResource"), &CreateDummyResource);
}

void resStopResourceService(void) {
  UnregisterEntry(res_astrResourceEntry);
  mdUnregisterCreateCallback(IDENT::FromStaticText("CResource"), &CreateDummyResource);
}

void txtStartTextService(void) { RegisterEntry(res_astrTextEntry); }
void txtStopTextService(void) { UnregisterEntry(res_astrTextEntry); }

SVC_SERVICE(Core, res_svcResource, "Resource", "Application", 11, 100, SST_AUTOMATIC, &resStartResourceService,
            &resStopResourceService)
SVC_SERVICE(Core, txt_svcText, "Text", "Application", 11, 100, SST_AUTOMATIC, &txtStartTextService, &txtStopTextService)

MD_DECLARATIONS(Core) {
  // CDummyResource derives from CResource, so derivation tests for CResource accept it.
  // CResourceProxy derives from CSmartObject instead, so the same tests turn a proxy away.
  MD_CLASS(CDummyResource, CResource, 1)
  MD_END_CLASS()
  MD_CLASS(CResourceProxy, CSmartObject, 1)
  MD_END_CLASS()
}
