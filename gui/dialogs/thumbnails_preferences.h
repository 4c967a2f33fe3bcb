#pragma once
// The resource thumbnails' preferences ("Gui/Thumbnails").

// Registers the preference section (GUI start-up).
void guiRegisterThumbnailsPreferences(void);
