#pragma once
// The resource thumbnails' preferences ("Gui/Thumbnails" of "DovuvaDUZ").

#include "core/meta/types/type_variable.h"
#include "gui/core/settings/preferences.h"

// One megabyte of the memory settings.
constexpr ULONG TBN_MEGABYTE = 1048576;

class CThumbnailsPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  BOOL tbnp_bUseThumbnails = TRUE;     // 0: no thumbnail is given
  PIX tbnp_pixThumbSize = 128;         // the larger side a thumbnail aims at
  BOOL tbnp_bAutoCache = FALSE;        // 0: thumbnails are only found, never made or renewed
  ULONG tbnp_ulMaxCachedMemory = 32;   // MB of thumbnail textures before folders are dropped
  ULONG tbnp_ctMegsToFreeStock = 128;  // MB of images loaded between frees of the stock

  ~CThumbnailsPreferences(void) override;
  // A reset keeps the current values.
  void SetDefaults(void) override;
};

// Registers the preference section (GUI start-up).
void guiRegisterThumbnailsPreferences(void);
// The current profile's object; null while the GUI's preferences are not
// loaded.
CThumbnailsPreferences *guiGetThumbnailsPreferences(void);
