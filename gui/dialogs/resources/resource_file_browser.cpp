/*
 * Shows a modal dialog around a resource browser and turns what the user typed or selected into
 * pairs of file and resource. The entry function at the end fills the dialog's fields, builds it,
 * runs it and collects the results. In between, browser events keep the name box and the mask list
 * in step with the browser, while accepting goes through one evaluation of the name box that
 * either sets a result or moves or filters the browser and keeps the dialog open. The browser's
 * state is stored under the caller's identifier, so a later dialog can start from it.
 */
#include "gui/dialogs/resources/resource_file_browser.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/meta/types/declare.h"
#include "core/objects/ptr.h"
#include "core/paths/paths.h"
#include "core/text/compare.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/lists/list_control.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/settings/preferences.h"
#include "gui/core/settings/user_profiles.h"
#include "gui/dialogs/resources/file_type_filters.h"
#include "gui/dialogs/resources/resource_browse_items.h"
#include "gui/dialogs/resources/resource_browser_control.h"
#include "gui/dialogs/resources/resource_browser_paths.h"
#include "gui/dialogs/resources/resource_path.h"
#include "gui/dialogs/common/tool_dialogs.h"

namespace {

const char *const CUSTOM_MASK_MEMBER = "Custom resource mask";

const char *AcceptCaptionOf(SLONG slMode) {
  switch (slMode) {
    case FBM_OPEN:
    case FBM_OPENMANY: return "Open";
    case FBM_SAVE: return "Save";
    case FBM_CONVERT:
    case FBM_CONVERTMANY: return "Convert";
    case FBM_PICKFOLDER: return "Select";
  }
  return "";
}

BOOL Contains(const CString &str, const char *strPart) { return std::strstr(str.Text(), strPart) != nullptr; }

// The browser's paths that are files or resources, as pairs.
void FilePairsOf(const CStaticStackArray<CString> &astrPaths, CStaticStackArray<CResourcePath> &arp) {
  for (INDEX i = 0; i < astrPaths.Count(); i++) {
    // TRUE here means a place the browser can open, not a file that exists, so this drops folders,
    // custom directories and "file|" containers and keeps plain files and single resources.
    if (guiResourcePathExists(astrPaths[i].Text())) continue;
    CString strFile, strResource;
    strSplitAtBar(astrPaths[i].Text(), strFile, strResource);
    arp.Push() = CResourcePath(strFile.Text(), strResource.Text());
  }
}

// The extension of the first file mask that has one ("*.tex" gives ".tex"),
// through the filters in order; empty when none has.
CString FirstMaskExtension(const ResourceFilter &rf) {
  // Only rm_strMasks is searched, not rm_strExtensions. For "*.*;a*.tga;*.tex" the first mask is
  // skipped as a wildcard, the second because it does not begin with "*", and the third gives
  // ".tex".
  for (INDEX iFilter = 0; iFilter < rf.Count(); iFilter++) {
    const CStaticStackArray<CString> astrMasks = guiSplitMaskList(rf[iFilter].rm_strMasks.Text());
    for (INDEX i = 0; i < astrMasks.Count(); i++) {
      const CString &strMask = astrMasks[i];
      if (strMask == "*.*" || strMask.CharAt(0) != '*') continue;
      return CString(strMask.Text() + 1);
    }
  }
  return CString();
}
}  // namespace

CFileBrowserDlg::~CFileBrowserDlg(void) {}

BOOL CFileBrowserDlg::BuildContents(void) {
  const char *strBrowserStyle = fbd_bFullBrowser ? "Control.ResourceBrowseList" : "Control.ResourceBrowseListSystem";
  CBaseControl *pbcBrowser =
      CreateNode(Id(strBrowserStyle), {0, 0, 300000, guiFarEdgeCode(44)}, Id("@@ Resource browser control @@"));
  fbd_prbcBrowser = dynamic_cast<CResourceBrowserControl *>(pbcBrowser);
  // The rest of this method uses the browser without testing it, so the build stops here. The
  // other controls may be missing; the methods that use the name box or the mask list test for
  // that.
  if (CODEGUARD_FAILS(fbd_prbcBrowser != nullptr)) return FALSE;
  fbd_prbcBrowser->SetMultiSelection(fbd_bMultiSelect);

  fbd_pbcName = CreateControl("Control.TextBox_Labeled_SL", "@@ File browser file selection text control @@",
                              {2, guiFarEdgeCode(43), guiFarEdgeCode(82), guiFarEdgeCode(23)},
                              fbd_iMode == FBM_PICKFOLDER ? "Directory:" : "File name:", nullptr, nullptr);
  if (fbd_pbcName != nullptr) guiSetEditText(fbd_pbcName, "");
  fbd_pbcMasks = CreateControl("Control.DropDown", "@@ File browser file mask drop down control @@",
                               {2, guiFarEdgeCode(21), guiFarEdgeCode(82), guiFarEdgeCode(1)}, nullptr, "Value change",
                               static_cast<DialogEventCallback>(&CFileBrowserDlg::OnMaskChosen));
  fbd_pbcAccept = CreateControl("Control.Button", "@@ File browser open button @@",
                                {guiFarEdgeCode(80), guiFarEdgeCode(43), guiFarEdgeCode(2), guiFarEdgeCode(23)},
                                AcceptCaptionOf(fbd_iMode), "Execute event",
                                static_cast<DialogEventCallback>(&CFileBrowserDlg::OnAcceptButton));
  fbd_pbcCancel =
      CreateControl("Control.Button", "@@ File browser cancel button @@",
                    {guiFarEdgeCode(80), guiFarEdgeCode(21), guiFarEdgeCode(2), guiFarEdgeCode(1)}, "Cancel",
                    "Execute event", static_cast<DialogEventCallback>(&CFileBrowserDlg::OnCancelButton));

  const struct {
    const char *strEvent;
    DialogEventCallback pfCallback;
  } aevent[] = {
      {"Selection changed", static_cast<DialogEventCallback>(&CFileBrowserDlg::OnSelectionOrFocusChanged)},
      {"Focus changed", static_cast<DialogEventCallback>(&CFileBrowserDlg::OnSelectionOrFocusChanged)},
      {"Event.Activate", static_cast<DialogEventCallback>(&CFileBrowserDlg::OnBrowserActivated)},
      {"Event.Deactivate", static_cast<DialogEventCallback>(&CFileBrowserDlg::OnBrowserDeactivated)},
      {"Resource filter set", static_cast<DialogEventCallback>(&CFileBrowserDlg::OnResourceFilterSet)},
      {"File execute event", static_cast<DialogEventCallback>(&CFileBrowserDlg::OnFileExecuted)},
  };
  // Connected before the browser gets its path or state below, so events raised by that loading
  // already reach the handlers.
  for (const auto &event : aevent) CreateSimpleEvent(fbd_prbcBrowser, Id(event.strEvent), event.pfCallback);

  fbd_prbcBrowser->SetUserText(fbd_strFolderName.Text());
  fbd_prbcBrowser->SetDirectoriesOnly(fbd_bDirectoriesOnly);
  if (fbd_bStartAtPath) {
    if (strGetFileExt(fbd_strPath.Text()) == ".module") {
      // A module opens as the container of its resources.
      CString strFile, strResource;
      strSplitAtBar(fbd_strPath.Text(), strFile, strResource);
      fbd_prbcBrowser->SetPath((strFile + "|").Text());
    } else {
      // The folder is opened first, then the file is looked for in it: "Data/Tex/a.tex" opens the
      // folder of "a.tex" and goes to that file.
      fbd_prbcBrowser->SetPath(strGetPath(fbd_strPath.Text()).Text());
      fbd_prbcBrowser->GoToFile(fbd_strPath.Text());
    }
  } else {
    // This is the state that StoreBrowserState saved under the same identifier.
    fbd_prbcBrowser->LoadState(guiFindBrowserInstanceData(fbd_idBrowser));
  }
  // The mask list takes its custom entry from the browser, so the path or state has to be in place
  // before it is filled. The filter comes last because it follows from the member selected here.
  FillMaskDropDown(TRUE);
  ApplySelectedFilter();
  guiSetFocusedControl(fbd_prbcBrowser);
  return TRUE;
}

// Rebuilds the list from the browser's custom mask and the caller's filters. Member identifiers
// are made from the filter's index, so the same identifier names the same filter after a rebuild
// as long as fbd_afFilters stays unchanged.
void CFileBrowserDlg::FillMaskDropDown(BOOL bReselect) {
  if (fbd_pbcMasks == nullptr || fbd_prbcBrowser == nullptr) return;
  const IDENT idCustom = Id(CUSTOM_MASK_MEMBER);
  // Read before the members are cleared, so that the user's choice can be restored below.
  const IDENT idOld = guiGetDropDownSelection(fbd_pbcMasks);
  guiClearDropDown(fbd_pbcMasks);
  const CString &strCustom = fbd_prbcBrowser->rbc_strCustomExtMask;
  const BOOL bCustom = !strCustom.IsEmpty();
  // The value -1 is no index into the filters, which marks this member as belonging to none of
  // them.
  if (bCustom) guiAddDropDownMember(fbd_pbcMasks, strCustom.Text(), -1, idCustom);
  for (INDEX i = 0; i < fbd_afFilters.Count(); i++) {
    const ResourceMask &rm = fbd_afFilters[i];
    CString strCaption;
    if (!rm.rm_strExtra.IsEmpty()) {
      strCaption = strPrintF("%1 (%2)", rm.rm_strDescription, rm.rm_strExtra);
    } else {
      // The semicolon appears only between two texts that are both present: "Textures", "*.tex"
      // and "*.tga" give "Textures (*.tex;*.tga)", while an empty second text gives "Textures
      // (*.tex)".
      const char *strJoin = !rm.rm_strMasks.IsEmpty() && !rm.rm_strExtensions.IsEmpty() ? ";" : "";
      strCaption = strPrintF("%1 (%2%3%4)", rm.rm_strDescription, rm.rm_strMasks, strJoin, rm.rm_strExtensions);
    }
    guiAddDropDownMember(fbd_pbcMasks, strCaption.Text(), i, Id(strPrintF("Member %1", i).Text()));
  }
  if (!bReselect) return;
  // A custom mask wins over the earlier choice. If the earlier choice was a custom mask that is
  // now gone, its identifier has no member any more, and the first filter is taken instead.
  if (bCustom) {
    guiSetDropDownSelection(fbd_pbcMasks, idCustom);
  } else if (idOld != IDENT() && idOld != idCustom) {
    guiSetDropDownSelection(fbd_pbcMasks, idOld);
  } else if (fbd_afFilters.Count() > 0) {
    guiSetDropDownSelection(fbd_pbcMasks, Id("Member 0"));
  }
}

void CFileBrowserDlg::ApplySelectedFilter(void) {
  if (fbd_pbcMasks == nullptr || fbd_prbcBrowser == nullptr) return;
  const IDENT idSelected = guiGetDropDownSelection(fbd_pbcMasks);
  // No member chosen, or the custom mask: the browser keeps its filter.
  if (idSelected == IDENT() || idSelected == Id(CUSTOM_MASK_MEMBER)) return;
  // The value is the filter's index, stored with the member when the list was filled.
  const INDEX iFilter = guiGetDropDownMemberValue(fbd_pbcMasks, idSelected);
  if (iFilter < 0 || iFilter >= fbd_afFilters.Count()) return;
  fbd_prbcBrowser->SetExtensionMasks(fbd_afFilters[iFilter]);
}

// Writes into the name box what EvaluateName will later read from it: the folder when only
// directories are picked, otherwise the name of a single file.
void CFileBrowserDlg::ShowSelection(void) {
  if (fbd_pbcName == nullptr || fbd_prbcBrowser == nullptr) return;
  CString strValue;
  if (fbd_bDirectoriesOnly) {
    strValue = fbd_prbcBrowser->rbc_strPath;
    // At the top the box stays empty, and the user text is not added. Elsewhere it is added as one
    // more folder: "$/home/" with "x" becomes "$/home/x/".
    if (guiIsResourceRootPath(strValue.Text())) {
      strValue = "";
    } else if (!fbd_prbcBrowser->rbc_strUserText.IsEmpty()) {
      strValue += fbd_prbcBrowser->rbc_strUserText.Text();
      strValue += "/";
    }
    // Only disk paths have a display form to convert to here; a custom tree path is shown as it
    // is.
    if (guiGetResourcePathKind(strValue.Text()) == RPK_DISK) strValue = guiGetResourcePathDisplayPath(strValue.Text());
  } else {
    CStaticStackArray<CListControlItem *> aplciSelected;
    fbd_prbcBrowser->GetSelectedItems(aplciSelected, FALSE);
    CListControlItem *plciFocused = fbd_prbcBrowser->GetFocusedItem();
    // With two or more rows selected the box is left empty, since EvaluateName then takes the
    // selection itself. With one or none the focused row counts, even if it is not selected. The
    // cast below relies on the browser's rows being CResourceBrowseItem objects.
    if (aplciSelected.Count() <= 1 && plciFocused != nullptr) {
      const CString &strPath = static_cast<CResourceBrowseItem *>(plciFocused)->rbi_strPath;
      // Folders leave the box empty.
      if (!guiResourcePathExists(strPath.Text())) strValue = guiGetResourcePathName(strPath.Text());
    }
  }
  guiSetEditText(fbd_pbcName, strValue);
}

// The order of the tests decides the meaning of the text: folder picking, then a mask, then a
// multiple selection, then a bare name in the current list, and last a path. fbd_strResult is
// written only on the ways that return TRUE. FALSE keeps the dialog open, though the browser may
// have been filtered or moved by then.
BOOL CFileBrowserDlg::EvaluateName(void) {
  if (fbd_pbcName == nullptr || fbd_prbcBrowser == nullptr) return FALSE;
  CString strName = guiGetEditControlText(fbd_pbcName);
  strReplaceAllExact(strName, "\\", "/");
  // Noted before the doubled slashes are collapsed, because a leading pair has a meaning of its
  // own. "\\srv\\a" typed with doubled separators becomes "//srv//a", then "/srv/a", and gets its
  // first slash back as "//srv/a".
  const BOOL bNetworkName = strName.CharAt(0) == '/' && strName.CharAt(1) == '/';
  while (Contains(strName, "//")) strReplaceAllExact(strName, "//", "/");
  if (bNetworkName) strName = "/" + strName;

  if (fbd_bDirectoriesOnly) {
    // "/home/x" becomes "/home/x/" here and "$/home/x/" below. Whether the folder exists is not
    // tested.
    if (!strName.IsEmpty() && !strHasSuffix(strName.Text(), "/")) strName += "/";
    // A native absolute path names a folder of the disk.
    if (strName.CharAt(0) == '/') strName = "$" + strName;
    fbd_strResult = strName;
    return TRUE;
  }
  // Tested before the selection, so a typed mask filters the list even while several rows are
  // selected.
  if (Contains(strName, "*")) {
    fbd_prbcBrowser->SetResourceFilter(strName.Text());
    return FALSE;
  }
  CStaticStackArray<CString> astrSelected;
  fbd_prbcBrowser->GetSelectedPaths(astrSelected);
  CStaticStackArray<CResourcePath> arpSelected;
  FilePairsOf(astrSelected, arpSelected);
  // Folders were left out of the pairs, so a file and a folder selected together do not count as
  // two. The typed text is ignored here, and the empty result string tells AppendResults to use
  // the stored selection. Saving needs one name, so it refuses.
  if (arpSelected.Count() >= 2) {
    if (fbd_bSaveMode) return FALSE;
    fbd_strResult = "";
    fbd_arpSelection = arpSelected;
    return TRUE;
  }
  // From here on the name itself decides, so an empty box has nothing to accept.
  if (strName.IsEmpty()) return FALSE;

  const CString strPath = fbd_prbcBrowser->rbc_strPath;
  const ResourcePathKind rpk = guiGetResourcePathKind(strPath.Text());
  const BOOL bSlash = Contains(strName, "/");
  const BOOL bDot = Contains(strName, ".");
  const BOOL bBar = Contains(strName, "|");

  // Without a slash the name is relative to what the browser shows. Saving appends it to the
  // current folder, so "a.tex" in "Tex/" gives "Tex/a.tex"; opening has to find it among the rows.
  if (!bSlash) {
    if (fbd_bSaveMode) {
      // "." and ".." name folders, never a file to save into.
      if (rpk != RPK_DISK || bBar || !strIsValidFileName(strName.Text()) || strName == "." || strName == "..") {
        return FALSE;
      }
      fbd_strResult = strPath + strName;
      return TRUE;
    }
    CStaticStackArray<CString> astrAll;
    // Searches all rows, not just the selected ones, since the name may have been typed by hand.
    fbd_prbcBrowser->GetAllPaths(astrAll);
    CStaticStackArray<CResourcePath> arpAll;
    FilePairsOf(astrAll, arpAll);
    for (INDEX i = 0; i < arpAll.Count(); i++) {
      const CString &strFile = arpAll[i].rp_strFileName;
      const CString &strResource = arpAll[i].rp_strName;
      const CString strShown = strJoinAtBar(strGetFileNameExt(strFile.Text()).Text(), strResource.Text());
      // A name with both a dot and a bar may match a resource row in full or only the row of its
      // file. With the row "Tex/a.module" shown, typing "a.module|b" matches by the file part and
      // gives "Tex/a.module|b". If the file cannot be found, the browser opens it as a container
      // instead and the dialog stays open.
      if (bDot && bBar) {
        CString strTypedFile, strTypedResource;
        strSplitAtBar(strName.Text(), strTypedFile, strTypedResource);
        if (strShown != strName && strShown != strTypedFile) continue;
        const CString strFull = strJoinAtBar(strFile.Text(), strTypedResource.Text());
        if (filFileExists(strFile.Text())) {
          fbd_strResult = strFull;
          return TRUE;
        }
        fbd_prbcBrowser->SetPath((strFile + "|").Text());
        fbd_prbcBrowser->GoToFile(strFull.Text());
        return FALSE;
      }
      // A name with a dot but no bar has to equal the shown name, extension included.
      if (bDot) {
        if (strShown == strName && filFileExists(strFile.Text())) {
          fbd_strResult = strJoinAtBar(strFile.Text(), strResource.Text());
          return TRUE;
        }
        continue;
      }
      // Without a dot the comparison uses the resource's name, or the file's name without its
      // extension. "a" therefore matches both "a.tex" and "a.tga", and the row that comes first
      // wins.
      const CString strShort = !strResource.IsEmpty() ? strResource : strGetFileName(strFile.Text());
      if (strShort == strName) {
        fbd_strResult = strJoinAtBar(strFile.Text(), strResource.Text());
        return TRUE;
      }
    }
    return FALSE;
  }

  // Only the part before the bar is tested, so the resource inside the file is taken as typed.
  // When saving, or when there is no such file, the path goes on through the tests below.
  if (bBar) {
    CString strFile, strResource;
    strSplitAtBar(strName.Text(), strFile, strResource);
    if (filFileExists(strFile.Text()) && !fbd_bSaveMode) {
      fbd_strResult = strName;
      return TRUE;
    }
  } else if (!filFileExistsOnDisk(strGetPath(strName.Text()).Text())) {
    // Not a folder of the root: a native path, "/home/x" being "$/home/x".
    strName = filNativeToVirtualPath(strName.Text());
  }
  // This comes before the two accepting tests, so typing an existing folder opens it, in save mode
  // as well, instead of returning it as a file.
  if (guiResourcePathExists(strName.Text())) {
    fbd_prbcBrowser->SetPath(strName.Text());
    return FALSE;
  }
  // The file need not exist yet, but it has to lie on the disk; a custom tree path cannot be saved
  // to.
  if (fbd_bSaveMode && guiGetResourcePathKind(strName.Text()) == RPK_DISK) {
    fbd_strResult = strName;
    return TRUE;
  }
  if (!fbd_bSaveMode && filFileExists(strName.Text())) {
    fbd_strResult = strName;
    return TRUE;
  }
  // Nothing could be accepted, so the browser goes to the named folder and looks for the file
  // there.
  fbd_prbcBrowser->SetPath(strGetPath(strName.Text()).Text());
  fbd_prbcBrowser->GoToFile(strName.Text());
  return FALSE;
}

// Hands over the state under the browser's identifier, where BuildContents looks for it. Writing
// the profile is a separate step, which callers do after this one so that it includes the new
// state.
void CFileBrowserDlg::StoreBrowserState(void) {
  if (fbd_prbcBrowser == nullptr) return;
  CResourceBrowserInstanceData rbid;
  rbid.rbid_idBrowserID = fbd_idBrowser;
  fbd_prbcBrowser->SaveState(&rbid);
  guiSetBrowserInstanceData(rbid);
}

// The name is evaluated first because that may move or filter the browser. The state is then
// stored even if the name was refused, so it reflects the place the user has reached.
BOOL CFileBrowserDlg::OnAccept(void) {
  const BOOL bAccept = EvaluateName();
  StoreBrowserState();
  guiSaveCurrentProfilePreferences();
  fbd_bAccepted = bAccept;
  return bAccept;
}

BOOL CFileBrowserDlg::OnReject(void) {
  fbd_bAccepted = FALSE;
  StoreBrowserState();
  guiSaveCurrentProfilePreferences();
  return TRUE;
}

ULONG CFileBrowserDlg::OnSelectionOrFocusChanged(CGuiObject *) {
  ShowSelection();
  return 1;
}

// Enter goes to the list while it is active, not to the dialog.
ULONG CFileBrowserDlg::OnBrowserActivated(CGuiObject *) {
  dlg_pdiImplementation->di_ulFlags &= ~ULONG(DIF_ENABLED_ACCEPT);
  return 1;
}

ULONG CFileBrowserDlg::OnBrowserDeactivated(CGuiObject *) {
  dlg_pdiImplementation->di_ulFlags |= DIF_ENABLED_ACCEPT;
  return 1;
}

ULONG CFileBrowserDlg::OnResourceFilterSet(CGuiObject *) {
  // The browser's custom mask may have changed, so the list is rebuilt to show it as the selected
  // member.
  FillMaskDropDown(TRUE);
  StoreBrowserState();
  return 1;
}

// Executing a row accepts like OnAccept but has to ask for the close itself. If the name is
// refused, for instance because it led into a folder, this handler stores nothing.
ULONG CFileBrowserDlg::OnFileExecuted(CGuiObject *) {
  if (!EvaluateName()) return 1;
  fbd_bAccepted = TRUE;
  StoreBrowserState();
  guiSaveCurrentProfilePreferences();
  RequestClose();
  return 1;
}

ULONG CFileBrowserDlg::OnMaskChosen(CGuiObject *) {
  ApplySelectedFilter();
  return 1;
}

ULONG CFileBrowserDlg::OnAcceptButton(CGuiObject *) { return Accept(); }
ULONG CFileBrowserDlg::OnCancelButton(CGuiObject *) { return Reject(); }

void CFileBrowserDlg::AppendResults(CStaticStackArray<CResourcePath> &arpResults) {
  // An empty result string means that EvaluateName accepted several rows, which it kept in
  // fbd_arpSelection.
  if (fbd_strResult.IsEmpty()) {
    for (INDEX i = 0; i < fbd_arpSelection.Count(); i++) arpResults.Push() = fbd_arpSelection[i];
    return;
  }
  CString strResult = fbd_strResult;
  // A typed name without extension gets the first one the filters offer;
  // only the name counts, so a folder with a dot does not stop it, and a
  // folder has no name to get one.
  CString strFile, strResource;
  strSplitAtBar(strResult.Text(), strFile, strResource);
  // With ".tex" as the first extension, "Tex.d/a|b" becomes "Tex.d/a.tex|b", while "Tex/a.tga" and
  // "Tex/" stay as they are.
  if (!strHasSuffix(strFile.Text(), "/") && !Contains(strGetFileNameExt(strFile.Text()), ".")) {
    strResult = strJoinAtBar((strFile + FirstMaskExtension(fbd_afFilters)).Text(), strResource.Text());
  }
  // Split again because the file part may just have gained an extension.
  strSplitAtBar(strResult.Text(), strFile, strResource);
  arpResults.Push() = CResourcePath(strFile.Text(), strResource.Text());
}

BOOL guiBrowseForResourceFile(const char *strCaption, IDENT idBrowser, SLONG slMode, const CString &strInitialPath,
                              const ResourceFilter &rfFilters, CStaticStackArray<CResourcePath> &arpResults,
                              BOOL bStartAtPath, BOOL bFullBrowser, BOOL bDirectoriesOnly, FLOAT fWidth,
                              FLOAT fHeight) {
  CString strPath = strInitialPath;
  CString strFolderName;
  if (slMode == FBM_PICKFOLDER) {
    // The path is divided into its parent and its last name: "Data/Tex/" loses its slash, gives
    // "Tex" as the folder name and leaves "Data/" as the path.
    if (strHasSuffix(strPath.Text(), "/")) strPath = strLeft(strPath.Text(), strPath.Length() - 1);
    strFolderName = guiGetResourcePathName(strPath.Text());
    strPath = strLeft(strPath.Text(), strPath.Length() - strFolderName.Length());
  }
  // Held until the function returns, since the accepted flag and the results are read from the
  // dialog after the modal loop has ended.
  Ptr<CFileBrowserDlg> pfbd(new (mdGetType<CFileBrowserDlg>()) CFileBrowserDlg);
  // BuildContents reads these fields, so they have to be set before the host is created.
  pfbd->fbd_iMode = slMode;
  pfbd->fbd_afFilters = rfFilters;
  pfbd->fbd_idBrowser = idBrowser;
  pfbd->fbd_strPath = strPath;
  pfbd->fbd_strFolderName = strFolderName;
  pfbd->fbd_bStartAtPath = bStartAtPath;
  pfbd->fbd_bFullBrowser = bFullBrowser;
  pfbd->fbd_bDirectoriesOnly = bDirectoriesOnly;
  pfbd->fbd_bSaveMode = slMode == FBM_SAVE;
  pfbd->fbd_bMultiSelect = slMode == FBM_OPENMANY || slMode == FBM_CONVERTMANY;
  const Box2l box = guiCenterRect(SLONG(fWidth), SLONG(fHeight), nullptr);
  if (pfbd->CreateHost(box, strCaption, IDENT(), GUI_TOOL_HOST_STYLE, Id("Panel.Base"), nullptr) == nullptr) {
    return FALSE;
  }
  pfbd->ActivateHost();
  pfbd->fbd_bAccepted = FALSE;
  pfbd->DoModal();
  // Only this flag decides; the results are appended after it, so a cancelled dialog leaves the
  // caller's array untouched.
  if (!pfbd->fbd_bAccepted) return FALSE;
  pfbd->AppendResults(arpResults);
  return TRUE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CFileBrowserDlg, CDialog, 3)
  MD_END_CLASS()
}
