#pragma once
// The GUI's fonts by identifier ("Font.Default_Normal", ...): font instances
// registered by the GUI defaults and the installer, asked for by controls and
// the drawing primitives; and the user's font preferences (section
// "Skins/Custom/Fonts"), which decide how accelerator characters show.
// The registry has a mutex of its own, a leaf, so fonts may be looked up
// from any thread; the preferences belong to the GUI thread.

#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "gui/core/settings/preferences.h"

class CFont;
class CFontInstance;

class CGuiFontPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  BOOL fp_bHighlightAcclr = TRUE;
  BOOL fp_bUnderlineAcclr = FALSE;
  BOOL fp_bLargeFonts = FALSE;

  void SetDefaults(void) override;
};

// The newest instance registered under the identifier, or null.
CFontInstance *guiGetFont(IDENT idFont);
// A new instance of the font with default settings, which the caller may
// change; null (reported) without a font. A later registration of the same
// identifier hides this one.
CFontInstance *guiRegisterFont(IDENT idFont, const Ptr<CFont> &pfnt);
// Obtains the font of the file through the resource stock (loading it when
// needed) and registers it; null (reported) when the file gives no font.
CFontInstance *guiRegisterFontFile(IDENT idFont, const char *strFileName);
// How accelerator characters show. Without font preferences (the section
// not set up) the section's defaults answer: coloured, not underlined.
BOOL guiAreAcceleratorsHighlighted(void);
BOOL guiAreAcceleratorsUnderlined(void);
// Without font preferences a code-guard report and no change.
void guiSetAcceleratorsHighlighted(BOOL bHighlight);
void guiSetAcceleratorsUnderlined(BOOL bUnderline);
// The current font preferences, or null before the section was set up.
CGuiFontPreferences *guiGetFontPreferences(void);
