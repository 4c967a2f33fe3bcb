#pragma once
// A collision hull: the collision shape of something in a world, a node of
// the placement tree that may belong to a body.

#include "core/ident/ident.h"
#include "core/types.h"
#include "engine/world/aspect.h"

class CBody;
class CMechanism;

enum HullAspectFlags : ULONG {
  ASF_WASTESTED = 0x10000,  // a collision test visited the hull since it was last drawn
};

class CHull : public CAspect {
public:
  CBody *hu_pboBody = nullptr;  // not owned
  IDENT hu_idCategory;
  INDEX hu_ix0 = 0;  // grid cells occupied: columns, rows and their level
  INDEX hu_ix1 = -1;
  INDEX hu_iy0 = 0;
  INDEX hu_iy1 = -1;
  INDEX hu_iSubLevel = -1;
  BOOL hu_bHullTested = FALSE;
  CMechanism *hu_pmchMechanism = nullptr;  // not owned
  INDEX hu_iPartIndex = -1;

  CHull(void);
  CDataType *mdGetDataType(void) const override = 0;

  // Gives this hull and every hull below it to a body (null: none); the
  // children first.
  void SetBody(CBody *pbo);
};

// True for an aspect whose class derives from CHull.
BOOL hulIsHull(const CAspect *pas);
