#pragma once
// Reports on the content of textures as they are read.

class CBaseTexture;

// Looks at a texture's content for anomalies the settings ask about.
void texReportContent(CBaseTexture *ptex);
