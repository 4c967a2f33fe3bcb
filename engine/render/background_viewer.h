#pragma once
// Draws the world a second time behind everything else, seen from this
// renderable's position: it opens a nested view while the enclosing view is
// collected, and keeps itself out of that nested view.

#include "engine/render/renderable.h"

class CSimpleBackgroundViewerRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  FLOAT bv_fDistance = 0.0f;  // the nested view reaches twice as far
  BOOL bv_bBusy = FALSE;      // while it collects its own view

  Box3f GetLocalBox(void) override { return {-1.0e6f, -1.0e6f, -1.0e6f, 1.0e6f, 1.0e6f, 1.0e6f}; }
  void Collect(void) override;
  BOOL TestRay(void) override { return FALSE; }
};

// An empty record type, created through its metadata only.
class CSimpleBackgroundViewer {};
