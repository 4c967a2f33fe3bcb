/*
 * Registers the nine coefficient vectors as one stored member, and zeroes them when the resource
 * is destroyed.
 */
#include "engine/render/cube_gi.h"

#include "core/meta/types/declare.h"

CCubeGISHC::~CCubeGISHC() {
  for (Vector4f &v : gi_avSHC) v = {0, 0, 0, 0};
}

MD_DECLARATIONS(Engine) {
  // clang-format off
  MD_CLASS(CCubeGISHC, CResource, 1)
    MD_MEMBER(Vector4f[9], gi_avSHC, 1, 0)
  MD_END_CLASS()
  // clang-format on
}
