#include "engine/physics/collision_domain.h"

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"

// Neutral until the collision grid exists.
CCollisionGrid::CCollisionGrid(void) {}

// Neutral until the collision grid exists.
CCollisionGrid::~CCollisionGrid() {}

// Neutral until the collision grid exists.
void CCollisionGrid::Initialize(INDEX, FLOAT) {}

// Neutral until the collision domain exists: an empty grid and no hulls.
CCollisionDomain::CCollisionDomain(void) {
  cd_pcgCollisionGrid = static_cast<CCollisionGrid *>(mdCreateObject(mdGetType<CCollisionGrid>()).mp_pvObject);
}

CCollisionDomain::~CCollisionDomain() {
  mdDeleteObject(mdGetType<CCollisionGrid>(), cd_pcgCollisionGrid);
  cd_pcgCollisionGrid = nullptr;
}

// Neutral until collision records exist.
CCollisionRecord::CCollisionRecord(void) {}

// Neutral until collision records exist.
CCollisionRecord::~CCollisionRecord() {}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CCollisionGrid, 2)
  MD_END_CLASS()
  MD_STRUCT(CCollisionDomain, 4)
    MD_MEMBER(CCollisionGrid *, cd_pcgCollisionGrid, 2, SMF_OWNED | SMF_DONTCOPY)
  MD_END_CLASS()
  MD_STRUCT(CCollisionRecord, 1)
  MD_END_CLASS()
}
