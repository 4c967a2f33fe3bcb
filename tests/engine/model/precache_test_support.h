#pragma once
// Small models for the precaching tests: skeletons of one level, meshes of a
// few levels with one surface each, configurations and their children, all
// built in memory.

#include <initializer_list>

#include "core/math/quaternion.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/render_mesh.h"
#include "engine/model/skeleton.h"

struct TestBone {
  const char *tb_strName;
  const char *tb_strParent;  // "" for a root
  Vector3f tb_vPosition;     // rest position in the parent
  Quaternion4f tb_qRotation = MTH_IDENTITYQUAT;
};

// One level (for every distance) of these bones, with each bone's inverse
// absolute rest placement and the level's lookup.
CSkeleton *NewTestSkeleton(std::initializer_list<TestBone> abones);
// A render mesh of levels with these maximum distances, each with one
// surface "Surface" in one section, and the cull distance and fade length.
CMesh *NewTestMesh(std::initializer_list<FLOAT> afLODMaxima, FLOAT fCullDistance, FLOAT fFadeLength);
// The configuration holds the skeleton (may be null) and the meshes.
CModelConfiguration *NewTestConfiguration(CSkeleton *pskl, std::initializer_list<CMesh *> apmsh);
// A child showing the configuration (may be null), on the bone ("" for the
// model itself), offset by the position.
CModelConfigChild *AddTestChild(CDynamicContainer<CModelConfigChild> &cmi, const char *strBone,
                                CModelConfiguration *pmcChild, const Vector3f &vOffset = {0.0f, 0.0f, 0.0f});
// The matrices' translation.
Vector3f Translation(const Matrix34f &m);
// Whether every element is within the tolerance.
bool MatrixNear(const Matrix34f &mA, const Matrix34f &mB, FLOAT fTolerance = 1e-5f);
