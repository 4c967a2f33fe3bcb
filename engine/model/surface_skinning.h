#pragma once
// Deforming the current surface's vertices on the processor before they are
// drawn: morphs blend them towards stored targets, then the bones named by
// the surface's weight maps move them. Each step writes into scratch arrays
// that keep their storage between surfaces, and the streams that changed
// reach the graphics layer as temporary vertex buffers.

#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/types.h"

struct CSurfaceMorphMap;

// Morphs, then skins, the current surface; then makes a temporary vertex
// buffer of every stream that no longer is the locked one.
void mdlDeformSurface(void);
// Each does nothing when the surface needs no such step.
void MorphSurface(void);
void SkinSurface(void);
// The positions as deformed so far (the locked ones when nothing changed).
const Vector3f *mdlGetCurrentPositions(void);

// The kernels, on plain arrays. Bone index byte i of a vertex selects
// matrix i of the table, and an index at or beyond the table's count the
// identity. ctWeights is 1 to 4; the last weight is one minus the others.
void mdlSkinPositions(Vector3f *pvOut, const Vector3f *pvIn, const UBYTE *pubWeights, const UBYTE *pubBones,
                      INDEX ctVertices, const Matrix34f *pmBones, INDEX ctBones, INDEX ctWeights);
// Normals move with the rotation part only and are not renormalised.
void mdlSkinNormals(Vector3f *pvOut, const Vector3f *pvIn, const UBYTE *pubWeights, const UBYTE *pubBones,
                    INDEX ctVertices, const Matrix34f *pmBones, INDEX ctBones, INDEX ctWeights);
// Tangents move like normals and keep their w.
void mdlSkinTangents(Vector4f *pvOut, const Vector4f *pvIn, const UBYTE *pubWeights, const UBYTE *pubBones,
                     INDEX ctVertices, const Matrix34f *pmBones, INDEX ctBones, INDEX ctWeights);

// Adds one morph map at a weight to the streams given (null: absent).
void mdlApplyMorph(Vector3f *pvPositions, Vector3f *pvNormals, Vector4f *pvTangents, const CSurfaceMorphMap &smm,
                   FLOAT fWeight);
// Brings normals, and the x, y, z of tangents, back to unit length; a
// tangent's w becomes exactly 1 or -1 by its sign bit.
void mdlRenormalizeNormals(Vector3f *pvNormals, INDEX ctVertices);
void mdlRenormalizeTangents(Vector4f *pvTangents, INDEX ctVertices);
// 1 / sqrt(s) to about 0.2 %: the bit-level first guess and one Newton step.
FLOAT mdlApproxRecipSqrt(FLOAT fSquared);
