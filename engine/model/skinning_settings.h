#pragma once
// Settings of skinned models: whether the graphics device blends the bones
// of a vertex, and how many bones may weigh on one vertex.

#include "core/types.h"

extern BOOL mdl_bHardwareSkinning;
extern INDEX mdl_iMaxWeightsPerVertex;
