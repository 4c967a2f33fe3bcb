#pragma once
// Geometry helpers of dialogs and tools: ratios written as node coordinate
// codes, centring a box in a node, and the projection that text drawing uses.

#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/types.h"

class CGuiNode;

// A ratio of the parent as a coordinate code: 0 is 890000, 1 is 900000.
SLONG guiEncodeRatio(FLOAT fRatio);
Box2l guiEncodeRatioBox(FLOAT fR0, FLOAT fR1, FLOAT fR2, FLOAT fR3);
// A box of about the size centred in the node's absolute box (null: the
// main dock target, else the main work panel, else the root). An odd
// remainder makes it one larger.
Box2l guiCenterRect(SLONG slWidth, SLONG slHeight, CGuiNode *pgn);
// Rows first, translation in the last column.
Matrix44f guiMakeOrthoProjection(FLOAT fLeft, FLOAT fRight, FLOAT fA, FLOAT fB, FLOAT fNear, FLOAT fFar);
