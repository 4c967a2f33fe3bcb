#pragma once
// Choosing a folder for the folder page: the installer's own modal dialog
// "Destination folder" over the main work panel, starting at a folder and
// answering the folder the user selected.

#include "core/strings/wstring.h"
#include "core/types.h"

class COSWindow;

// The chooser in force: the installer's dialog; tests put another in its
// place (and back).
typedef BOOL (*InsFolderChooser)(CWString &wstrFolder, const CHAR *strTitle);
extern InsFolderChooser ins_pfChooseFolder;

// Shows the chooser starting at the native folder; TRUE when the user picked
// one, which then replaces the folder.
BOOL insBrowseForFolder(COSWindow *pwndOwner, CWString &wstrFolder, const CHAR *strTitle);
// The installer's dialog, the chooser by default.
BOOL insRunFolderChooser(CWString &wstrFolder, const CHAR *strTitle);
