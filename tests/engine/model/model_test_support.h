#pragma once
// What the model tests share: the core and engine types registered once, and
// saving a resource into a metadata file and reading it back.

#include <string>
#include <vector>

#include "core/meta/types/type_variable.h"
#include "core/resources/resource.h"
#include "core/resources/resource_file.h"

class CRenderMesh;

// A resource that owns a render mesh, as meshes do.
class CTestMeshResource : public CResource {
public:
  MD_DECLARE_TYPE()
  CRenderMesh *tmr_prm = nullptr;  // owned
  ~CTestMeshResource() override;
};

// Registers the core, engine and test types once per process.
void RegisterModelTestTypes(void);

// Writes the resource as the only one of a new file at the path (a native
// path) and deletes that file object with the resource.
void SaveResourceFile(const std::string &strPath, CResource *pres);
// Reads the file; the caller deletes the file object, which takes its
// resources with it.
CResourceFile *LoadResourceFile(const std::string &strPath);

// The comma-separated fields of a report line, and a field without its
// leading blanks.
std::vector<std::string> Fields(const CString &str);
std::string Trimmed(const std::string &str);

template <class T> T *NewObject(void) { return new (mdGetType<T>()) T; }
