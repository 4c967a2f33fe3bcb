// The math value types and the collision primitive as the metadata sees them.
// The value types are plain: creating one leaves it uninitialised and nothing
// is destroyed. A primitive description starts as the unit sphere and is
// brought back into shape whenever a value inside it is written along a data
// path.

#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/math/plane.h"
#include "core/math/primitive.h"
#include "core/math/quaternion.h"
#include "core/math/ray.h"
#include "core/math/vector.h"
#include "core/meta/types/declare.h"

namespace {
// The write hook of CPrimitiveDesc, registered at the end of the declarations below. It looks only
// at the object that holds the written value and ignores the other arguments, so it cannot tell
// which member changed and has the whole description normalised each time.
ULONG NormalizeWrittenPrimitive(CDataType *, void *pvObject, CDataType *, void *) {
  // Without an object there is nothing to normalise, and 0 is returned.
  if (pvObject == nullptr) return 0;
  // The cast holds because the operation is declared for CPrimitiveDesc alone; registering it for
  // another type would read foreign memory as a primitive. The result of Normalize goes back to
  // the caller unchanged.
  return static_cast<CPrimitiveDesc *>(pvObject)->Normalize();
}
}  // namespace

// Types that others hold as members are declared before them: Quaternion4f and Vector3f before
// QuatVect and Ray3f, PrimitiveType before CPrimitiveDesc. Member numbers start at 1 in each
// struct and do not repeat within it. Matrices are declared as one flat array rather than by named
// elements, so 9, 12 and 16 floats stand for 3x3, 3x4 and 4x4.
MD_DECLARATIONS(Core) {
  // Types whose names end in l hold SLONG values and those ending in f hold FLOAT values, Ray3f
  // through its two Vector3f members. A member's declared type must match the field in the math
  // header.
  MD_STRUCT(Vector2l, 1)
    MD_MEMBER(SLONG, x, 1, 0)
    MD_MEMBER(SLONG, y, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(Vector4l, 1)
    MD_MEMBER(SLONG, x, 1, 0)
    MD_MEMBER(SLONG, y, 2, 0)
    MD_MEMBER(SLONG, z, 3, 0)
    MD_MEMBER(SLONG, w, 4, 0)
  MD_END_CLASS()
  MD_STRUCT(Vector2f, 1)
    MD_MEMBER(FLOAT, x, 1, 0)
    MD_MEMBER(FLOAT, y, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(Vector3f, 1)
    MD_MEMBER(FLOAT, x, 1, 0)
    MD_MEMBER(FLOAT, y, 2, 0)
    MD_MEMBER(FLOAT, z, 3, 0)
  MD_END_CLASS()
  MD_STRUCT(Vector4f, 1)
    MD_MEMBER(FLOAT, x, 1, 0)
    MD_MEMBER(FLOAT, y, 2, 0)
    MD_MEMBER(FLOAT, z, 3, 0)
    MD_MEMBER(FLOAT, w, 4, 0)
  MD_END_CLASS()

  MD_STRUCT(Matrix33f, 1)
    MD_MEMBER(FLOAT[9], m, 1, 0)
  MD_END_CLASS()
  MD_STRUCT(Matrix34f, 1)
    MD_MEMBER(FLOAT[12], m, 1, 0)
  MD_END_CLASS()
  MD_STRUCT(Matrix44f, 1)
    MD_MEMBER(FLOAT[16], m, 1, 0)
  MD_END_CLASS()

  MD_STRUCT(Box1f, 1)
    MD_MEMBER(FLOAT, x0, 1, 0)
    MD_MEMBER(FLOAT, x1, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(Box2l, 1)
    MD_MEMBER(SLONG, x0, 1, 0)
    MD_MEMBER(SLONG, y0, 2, 0)
    MD_MEMBER(SLONG, x1, 3, 0)
    MD_MEMBER(SLONG, y1, 4, 0)
  MD_END_CLASS()
  MD_STRUCT(Box2f, 1)
    MD_MEMBER(FLOAT, x0, 1, 0)
    MD_MEMBER(FLOAT, y0, 2, 0)
    MD_MEMBER(FLOAT, x1, 3, 0)
    MD_MEMBER(FLOAT, y1, 4, 0)
  MD_END_CLASS()
  MD_STRUCT(Box3f, 1)
    MD_MEMBER(FLOAT, x0, 1, 0)
    MD_MEMBER(FLOAT, y0, 2, 0)
    MD_MEMBER(FLOAT, z0, 3, 0)
    MD_MEMBER(FLOAT, x1, 4, 0)
    MD_MEMBER(FLOAT, y1, 5, 0)
    MD_MEMBER(FLOAT, z1, 6, 0)
  MD_END_CLASS()

  MD_STRUCT(Plane4f, 1)
    MD_MEMBER(FLOAT, x, 1, 0)
    MD_MEMBER(FLOAT, y, 2, 0)
    MD_MEMBER(FLOAT, z, 3, 0)
    MD_MEMBER(FLOAT, w, 4, 0)
  MD_END_CLASS()
  MD_STRUCT(Quaternion4f, 1)
    MD_MEMBER(FLOAT, x, 1, 0)
    MD_MEMBER(FLOAT, y, 2, 0)
    MD_MEMBER(FLOAT, z, 3, 0)
    MD_MEMBER(FLOAT, w, 4, 0)
  MD_END_CLASS()
  MD_STRUCT(QuatVect, 1)
    MD_MEMBER(Quaternion4f, q, 1, 0)
    MD_MEMBER(Vector3f, v, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(Ray3f, 1)
    MD_MEMBER(Vector3f, pos, 1, 0)
    MD_MEMBER(Vector3f, dir, 2, 0)
  MD_END_CLASS()

  MD_ENUM(PrimitiveType, 0)
    MD_VALUE(PRT_SPHERE, "Sphere")
    MD_VALUE(PRT_BOX, "Box")
    MD_VALUE(PRT_CAPSULE, "Capsule")
    MD_VALUE(PRT_CYLINDER, "Cylinder")
    MD_VALUE(PRT_CONE, "Cone")
    MD_VALUE(PRT_ELLIPSOID, "Ellipsoid")
  MD_END_ENUM()
  MD_STRUCT(CPrimitiveDesc, 3)
    MD_MEMBER(PrimitiveType, pd_prtType, 1, 0, "Type")
    MD_MEMBER(FLOAT, pd_fSizeX, 2, 0, "Size X")
    MD_MEMBER(FLOAT, pd_fSizeY, 3, 0, "Size Y")
    MD_MEMBER(FLOAT, pd_fSizeZ, 4, 0, "Size Z")
    MD_OPERATION(MDF_WRITTENTHROUGH, &NormalizeWrittenPrimitive)
  MD_END_CLASS()
}
