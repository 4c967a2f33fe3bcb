#pragma once
// Where the pieces of a destruction effect go: a distribution answers how many
// placements it has, the i-th placement, and a direction for the piece placed
// there. Spread and disturbance come from the engine's shared random
// generator, drawn in a fixed order.

#include "core/ident/ident.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

// A random turn of every placement, angles in degrees.
struct CDisturbOrientation {
  FLOAT do_fHMin = 0.0f, do_fHMax = 0.0f;
  FLOAT do_fPMin = 0.0f, do_fPMax = 0.0f;
  FLOAT do_fBMin = 0.0f, do_fBMax = 0.0f;

  // Heading, pitch and banking drawn in that order.
  void GetRotation(Quaternion4f &qRotation) const;
};

// The base: one identity placement.
class CDFXDistribution : public CObject {
public:
  MD_DECLARE_TYPE()
  IDENT dfxd_idBoneName;  // the bone of the destroyed model it is placed at
  QuatVect dfxd_qvRelPlacement = {MTH_IDENTITYQUAT, {0.0f, 0.0f, 0.0f}};
  CDisturbOrientation dfxd_doDisturbOrientation;

  virtual INDEX GetPlacementCount(void);
  virtual void GetPlacement(INDEX iPlacement, QuatVect &qvPlacement);
  // The unit direction from the centre to the placement, or the placement's
  // forward axis when the two coincide.
  virtual void GetDirection(Vector3f &vDirection, const Vector3f &vCenter, const QuatVect &qvPlacement);

protected:
  // The orientation (identity when reset) turned by the disturbance.
  void Disturb(const Quaternion4f &qFacing, BOOL bReset, Quaternion4f &qResult) const;
};

class CDFXDistributionSphere : public CDFXDistribution {
public:
  MD_DECLARE_TYPE()
  INDEX dfxds_ctPlacements = 5;
  FLOAT dfxds_fRMin = 0.0f, dfxds_fRMax = 5.0f;
  FLOAT dfxds_fHMin = 0.0f, dfxds_fHMax = 360.0f;
  FLOAT dfxds_fPMin = -90.0f, dfxds_fPMax = 90.0f;
  BOOL dfxds_bResetOrientation = TRUE;

  INDEX GetPlacementCount(void) override { return dfxds_ctPlacements; }
  void GetPlacement(INDEX iPlacement, QuatVect &qvPlacement) override;
};

// Placements along the x axis.
class CDFXDistributionLine : public CDFXDistribution {
public:
  MD_DECLARE_TYPE()
  FLOAT dfxdl_fLength = 10.0f;
  FLOAT dfxdl_fRadius = 0.0f;
  FLOAT dfxdl_fAngleMin = 0.0f, dfxdl_fAngleMax = 360.0f;
  FLOAT dfxdl_fRndOffsetRatio = 0.0f;  // random shift, as a fraction of the spacing
  INDEX dfxdl_ctPlacements = 5;
  BOOL dfxdl_bResetOrientation = TRUE;

  INDEX GetPlacementCount(void) override { return dfxdl_ctPlacements; }
  void GetPlacement(INDEX iPlacement, QuatVect &qvPlacement) override;
  // A direction across the line at a random angle; the arguments are unused.
  void GetDirection(Vector3f &vDirection, const Vector3f &vCenter, const QuatVect &qvPlacement) override;
};

// Placements inside a box centred on the origin.
class CDFXDistributionBox : public CDFXDistribution {
public:
  MD_DECLARE_TYPE()
  Vector3f dfxdb_vSize = {10.0f, 10.0f, 10.0f};
  INDEX dfxdb_ctPlacements = 5;
  BOOL dfxdl_bResetOrientation = TRUE;  // named so in stored files

  INDEX GetPlacementCount(void) override { return dfxdb_ctPlacements; }
  void GetPlacement(INDEX iPlacement, QuatVect &qvPlacement) override;
};
