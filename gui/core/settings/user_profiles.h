#pragma once
// User profiles: a profile is a folder under the content folder's
// "Profiles/", and the name of the one in use is kept beside them in
// "CurrentProfile.txt" so the next run picks it again. Also the records with
// which the GUI preferences remember each resource browser's state.

#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"

enum BrowserViewStyle : SLONG {
  BVS_FILE = 0,
  BVS_THUMBNAILS_ONLY = 1,
  BVS_THUMBNAILS_DETAIL = 2,
  BVS_THUMBNAILS_MAX = 3,
};

class CExtendedPath {
public:
  CString ep_strVirtualDir;
  CString ep_strPhysicalPath;
};

class CResourceBrowserInstanceData {
public:
  IDENT rbid_idBrowserID;
  BrowserViewStyle rbid_vvsBrowserViewStyle = BVS_FILE;
  SLONG rbid_slIconWidth = 20;
  SLONG rbid_slIconHeight = 20;
  CExtendedPath rbid_epExtendedPath;
  CString rbid_strCustomExtMask;
};

template <> struct ContainerElementType<CResourceBrowserInstanceData> {
  static CDataType *Get(void) { return md_pdtTypeOf<CResourceBrowserInstanceData>; }
};

// The longest profile name the current-profile file may hold, in bytes.
constexpr INDEX GUI_MAX_PROFILE_NAME = 255;

CString guiGetCurrentProfileName(void);
// Content folder + "Profiles/"; empty without a content folder.
CString guiGetProfilesFolder(void);
// Profiles folder + name + "/"; empty for an empty name or profiles folder.
CString guiGetProfileFolder(const char *strProfile);
