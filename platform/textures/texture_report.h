#pragma once
// How textures describe themselves: the browser's one-line description, the
// row of the usage statistics, and the report on the content of a texture
// just read, which warns about content that wastes memory or looks wrong.

#include "core/resources/resource.h"

class CBaseTexture;
class CTexture;

// "%1x%2 (%3 KB)" and the texture's traits.
CString texGetDescription(CTexture *ptex);
// The row of "TextureRelated.csv".
void texGetUsageInfo(CTexture *ptex, CResourceUsageInfo &rui);
// Runs the one check that tex_iReportAnomalies selects.
void texReportContent(CBaseTexture *ptex, const CString &strName);
