#pragma once
// The per-world registry of collision hulls with its broad-phase grid, and
// the collision record that an entity class may own.

#include "core/types.h"

class CCollisionGrid {
public:
  CCollisionGrid(void);
  ~CCollisionGrid();
  CCollisionGrid(const CCollisionGrid &) = delete;
  CCollisionGrid &operator=(const CCollisionGrid &) = delete;

  // Sets the deepest level and the side of the covered square and discards
  // every hull.
  void Initialize(INDEX iGridLevels, FLOAT fGridWorldSize);
};

class CCollisionDomain {
public:
  CCollisionGrid *cd_pcgCollisionGrid = nullptr;  // owned

  CCollisionDomain(void);
  ~CCollisionDomain();
  CCollisionDomain(const CCollisionDomain &) = delete;
  CCollisionDomain &operator=(const CCollisionDomain &) = delete;
};

class CCollisionRecord {
public:
  CCollisionRecord(void);
  ~CCollisionRecord();
  CCollisionRecord(const CCollisionRecord &) = delete;
  CCollisionRecord &operator=(const CCollisionRecord &) = delete;
};
