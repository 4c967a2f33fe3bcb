#include "platform/textures/texture_report.h"

// Neutral until the texture content reports exist.
void texReportContent(CBaseTexture *) {}
