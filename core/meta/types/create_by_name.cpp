/*
 * Makes resources from a type name, trying registered callbacks first and creation by type second.
 * The name must belong to a known data type even when a callback exists for it. For an abstract
 * type the search continues with callbacks of its derived types and then with the creatable
 * derived types themselves. Objects from either path pass through the optional marking hook before
 * they are returned. The outermost function turns exceptions into log messages and a null result.
 */
#include "core/meta/types/create_by_name.h"

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/lasting_object.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/types/type_derivation.h"

#include <exception>

void (*md_pfMarkCreatedByName)(CResource *pres) = nullptr;

namespace {
struct CreateCallback {
  IDENT cc_idTypeName;
  MetaCreateCallback cc_pfCallback = nullptr;
};

CStaticStackArray<CreateCallback> &Callbacks(void) { return mdLastingObject<CStaticStackArray<CreateCallback>>(); }

CResource *Marked(CResource *pres) {
  if (md_pfMarkCreatedByName != nullptr) md_pfMarkCreatedByName(pres);
  return pres;
}

// The newest callback of the name; null when it made nothing or there is none.
CResource *CreateByCallback(IDENT idTypeName) {
  CStaticStackArray<CreateCallback> &acc = Callbacks();
  for (INDEX i = acc.Count() - 1; i >= 0; i--) {
    if (acc[i].cc_idTypeName != idTypeName) continue;
    CResource *pres = acc[i].cc_pfCallback(idTypeName);
    if (CODEGUARD_FAILS(pres != nullptr)) return nullptr;
    return Marked(pres);
  }
  return nullptr;
}

// The last two differ for the search through derived types: after CR_THREW the next candidate is
// tried, after CR_FAILED the search ends with null.
enum ECreateResult { CR_CREATED, CR_FAILED, CR_THREW };

// Creation by type; only resources count as created.
ECreateResult CreateByType(CDataType *pdt, CResource *&pres) {
  pres = nullptr;
  try {
    const CMetaPointer mp = mdCreateObject(pdt);
    // The dynamic type is used only for the check, so an object made through a more general type
    // is judged by what it really is. The pointer handed on is the original one.
    const CMetaPointer mpDynamic = mdGetDynamicPointer(mp.mp_pdtType, mp.mp_pvObject);
    const BOOL bResource = CDataType::IsDerivedFrom(mpDynamic.mp_pdtType, mdFindDataTypeByName("CResource"));
    if (CODEGUARD_FAILS(mp.mp_pvObject != nullptr && bResource)) {
      // An object that is not a resource is deleted here because nobody else holds it; a null
      // object is ignored by the delete.
      mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
      return CR_FAILED;
    }
    pres = Marked(static_cast<CResource *>(mp.mp_pvObject));
    return CR_CREATED;
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
    return CR_THREW;
  }
}
}  // namespace

// Equal pairs are not merged: a pair registered twice needs two calls to unregister it.
void mdRegisterCreateCallback(IDENT idTypeName, MetaCreateCallback pfCallback) {
  CStaticStackArray<CreateCallback> &acc = Callbacks();
  CreateCallback &cc = acc.Push();
  cc.cc_idTypeName = idTypeName;
  cc.cc_pfCallback = pfCallback;
}

void mdUnregisterCreateCallback(IDENT idTypeName, MetaCreateCallback pfCallback) {
  CStaticStackArray<CreateCallback> &acc = Callbacks();
  for (INDEX i = acc.Count() - 1; i >= 0; i--) {
    if (acc[i].cc_idTypeName == idTypeName && acc[i].cc_pfCallback == pfCallback) {
      acc.RemoveAt(i);
      return;
    }
  }
}

namespace {
CResource *CreateObjectByTypeName(IDENT idTypeName) {
  CDataType *pdt = mdFindDataType(idTypeName);
  if (CODEGUARD_FAILS(pdt != nullptr)) return nullptr;

  CResource *pres = CreateByCallback(idTypeName);
  if (pres != nullptr) return pres;

  if (pdt->IsAbstract()) {
    CDynamicContainer<CDataType> cdtDerived;
    // Callbacks of all the derived types are asked before any derived type is created directly, so
    // a module's own way of making an object takes precedence.
    mdGetDerivedTypes(cdtDerived, pdt);
    for (INDEX i = 0; i < cdtDerived.Count(); i++) {
      pres = CreateByCallback(cdtDerived[i]->dt_idName);
      if (pres != nullptr) return pres;
    }
    CDynamicContainer<CDataType> cdtCreatable;
    mdGetCreatableDerivedTypes(cdtCreatable, pdt);
    for (INDEX i = 0; i < cdtCreatable.Count(); i++) {
      const ECreateResult cr = CreateByType(cdtCreatable[i], pres);
      if (cr == CR_CREATED) return pres;
      if (cr == CR_FAILED) return nullptr;
    }
  }
  // Also reached by an abstract type when no derived type gave an object. The result needs no
  // check, since CreateByType leaves the pointer null unless it succeeds.
  CreateByType(pdt, pres);
  return pres;
}
}  // namespace

CResource *mdCreateObjectByTypeName(IDENT idTypeName) {
  // Whatever a constructor or a creation callback throws ends here.
  try {
    return CreateObjectByTypeName(idTypeName);
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
  } catch (const std::exception &ex) {
    conError("%1\n", ex.what());
  } catch (...) {
    conError("Cannot create an object of type %1.\n", idTypeName.GetText());
  }
  return nullptr;
}
