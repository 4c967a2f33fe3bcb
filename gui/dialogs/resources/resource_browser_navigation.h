#pragma once
// Where the resource browser goes and where it has been: path changes,
// moving up, to the root, to a file or into it, the back-and-forward
// history, the recently visited locations and the favourites. The
// operations are members of CResourceBrowserControl; history and favourites
// live in the browser preferences that every browser shares.

class CResourceBrowserPreferences;

// The shared browser preferences with what a profile's file may hold out of
// range brought back: limits below 1 become 1, lists longer than their
// limits lose their oldest entries, and a history position outside the
// history reads as its last entry (-1 when it is empty). Null while the
// GUI's preferences are not loaded.
CResourceBrowserPreferences *guiGetSaneBrowserPreferences(void);
