/*
 * Registers the types the model tests need and takes resources through a metadata file and back.
 * RegisterModelTestTypes has to run first, since saving and loading work through the registered
 * types.
 */
#include "tests/engine/model/model_test_support.h"

#include "core/meta/files/object_files.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/resources/meta_file_type.h"
#include "engine/model/render_mesh.h"

// The render mesh is deleted through its type, matching mdCreateObject.
CTestMeshResource::~CTestMeshResource() {
  if (tmr_prm != nullptr) mdDeleteObject(mdGetType<CRenderMesh>(), tmr_prm);
}

MD_DECLARATIONS(ModelTest) {
  MD_CLASS(CTestMeshResource, CResource, 1)
    MD_MEMBER(CRenderMesh *, tmr_prm, 1, SMF_OWNED)
  MD_END_CLASS()
}

void RegisterModelTestTypes(void) {
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  // The order matters: CTestMeshResource builds on types from Core and Engine, so its module comes
  // last, before the update.
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("Engine");
  mdProcessModuleDeclarations("ModelTest");
  mdUpdateDataTypes();
  resCreateMetaFileType();
}

void SaveResourceFile(const std::string &strPath, CResource *pres) {
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName(strPath.c_str());
  prf->AddResource(pres, -1);
  mdSaveObjectToFile(strPath.c_str(), CMetaPointer(mdGetType<CResourceFile>(), prf));
  memDeleteObject(prf);
}

CResourceFile *LoadResourceFile(const std::string &strPath) {
  CMetaPointer mp = mdLoadObjectFromFile(strPath.c_str());
  if (!mp.IsValid()) return nullptr;
  // The cast goes through CObject because the meta pointer is untyped; the file's type is not
  // checked.
  return static_cast<CResourceFile *>(static_cast<CObject *>(mp.mp_pvObject));
}

std::vector<std::string> Fields(const CString &str) {
  std::vector<std::string> astr;
  std::string strAll = str.Text();
  size_t iStart = 0;
  // Running up to size() itself closes the last field: "a,,b" gives "a", "" and "b", and an empty
  // text gives one empty field.
  for (size_t i = 0; i <= strAll.size(); i++) {
    if (i == strAll.size() || strAll[i] == ',') {
      astr.push_back(strAll.substr(iStart, i - iStart));
      iStart = i + 1;
    }
  }
  return astr;
}

std::string Trimmed(const std::string &str) {
  const size_t i = str.find_first_not_of(' ');
  return i == std::string::npos ? "" : str.substr(i);
}
