#include "gui/dialogs/thumbnails_preferences.h"

// Neutral until the thumbnails' preferences exist.
void guiRegisterThumbnailsPreferences(void) {}
