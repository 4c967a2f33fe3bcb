/*
 * Checks how an installer instance turns its settings and a media list into pending install
 * actions. The tests write a MediaList.lst into the temporary tree, set the settings by name and
 * call BuildActionList, which fills the record's pending list. Listing then renders that list as
 * text, so one comparison covers the order, the classes and the paths together. No pending action
 * is carried out here. The last test only compares a hook pointer.
 */
#include "tests/installer/install_actions_fixture.h"

#include "core/files/virtual_paths.h"
#include "core/hooks.h"
#include "core/modules/executable_path.h"

#include <string>
#include <vector>

namespace {
class InstallActions : public InstallActionsFixture {
protected:
  // Every pending action as "class target" lines.
  std::vector<std::string> Listing(void) {
    std::vector<std::string> astr;
    CDynamicContainer<CInstallAction> &cia = Record().id_ciaPendingActions;
    // The order of the list is part of what is tested, so the lines are not sorted.
    for (INDEX i = 0; i < cia.Count(); i++) {
      CInstallAction *pia = cia[i];
      // Stays empty for an action of none of the classes below, so an unexpected action still
      // shows up as an empty line. The checks are separate ifs, not a chain: a later match would
      // replace the text of an earlier one.
      std::string str;
      if (auto *p = dynamic_cast<CInstallActionStoreLogFile *>(pia))
        str = std::string("log ") + p->ia_strDstFile.Text();
      if (auto *p = dynamic_cast<CInstallActionStoreDatFile *>(pia))
        str = std::string("dat ") + p->ia_strDstFile.Text();
      if (auto *p = dynamic_cast<CInstallActionCopyFile *>(pia)) {
        str = std::string("copy ") + p->ia_strSrcFile.Text() + " > " + p->ia_strDstFile.Text();
      }
      if (auto *p = dynamic_cast<CInstallActionCreateShortcut *>(pia)) {
        // The brackets hold options, description, and icon file with index, as in
        // "[+fast|Play|...Game.png,3]"; "|loc" follows only for a localized target.
        str = std::string("link ") + p->ia_strLinkFile.Text() + " > " + p->ia_strTargetFile.Text() + " [" +
              p->ia_strCmdOptions.Text() + "|" + p->ia_strDescription.Text() + "|" + p->ia_strIconFile.Text() + "," +
              std::to_string(p->ia_iIcon) + (p->ia_bLocalizedTarget ? "|loc" : "") + "]";
      }
      if (auto *p = dynamic_cast<CInstallActionSetRegKey *>(pia)) {
        str = std::string("reg ") + p->ia_strKey.Text() + " = " + p->ia_strValue.Text();
      }
      astr.push_back(str);
    }
    return astr;
  }
};
}  // namespace

TEST_F(InstallActions, ListFromTheSettings) {
  iaf_tree.WriteFile("MediaList.lst", "Bin/Game.exe\n");
  iaf_pins->SetSetting("SourceFolder", "$/src/");
  // With the root as Base, "$<Base>Game" has to expand to the same text as Dst(), once the final
  // "/" is added.
  iaf_pins->SetSetting("Base", iaf_tree.Root().c_str());
  // Not stored by a folder page: expanded, and given its final "/".
  iaf_pins->SetSetting("DestinationFolder", "$<Base>Game");
  iaf_pins->SetSetting("Shortcut00.LinkFile", "<Desktop>Game.desktop");
  iaf_pins->SetSetting("Shortcut00.TargetFile", "<DestinationFolder>Bin/Game.exe");
  iaf_pins->SetSetting("Shortcut00.CmdOptions", "+fast");
  iaf_pins->SetSetting("Shortcut00.Description", "Play");
  iaf_pins->SetSetting("Shortcut00.IconFile", "<DestinationFolder>Game.png");
  iaf_pins->SetSetting("Shortcut00.IconIndex", "3");
  // Entry 05 has no LinkFile and so yields no line below, while entry 99 after it still does:
  // neither gaps in the numbers nor an incomplete entry end the search.
  iaf_pins->SetSetting("Shortcut05.TargetFile", "dropped: no link file");
  iaf_pins->SetSetting("Shortcut99.LinkFile", "<Desktop>ReadMe.url");
  iaf_pins->SetSetting("Shortcut99.TargetFile", "https://example.org/");
  iaf_pins->SetSetting("Shortcut99.LocalizedTarget", "1");
  iaf_pins->SetSetting("RegKey00.Name", "HKEY_CURRENT_USER\\Software\\Game\\Version");
  iaf_pins->SetSetting("RegKey00.Value", "1.1");
  iaf_pins->SetSetting("RegKey07.Name", "HKEY_CURRENT_USER\\Software\\Game\\Path");
  // PathValue differs from Value: the expanded path goes into the registry in native form, which
  // is why the expected line uses strNativeDst.
  iaf_pins->SetSetting("RegKey07.PathValue", "<DestinationFolder>Bin/Game.exe");
  iaf_pins->BuildActionList();

  const std::string strDst = Dst();
  const std::string strNativeDst = filVirtualToNativePath(strDst.c_str()).Text();
  // The log comes first and the record last, with the uninstaller's copy, the listed files, the
  // shortcuts and the registry keys between them.
  const std::vector<std::string> astrExpected = {
      "log " + strDst + "Installation.log",
      "copy " + std::string(filGetExecutablePath().Text()) + " > " + strDst + "Bin/Uninstall.exe",
      "copy $/src/Bin/Game.exe > " + strDst + "Bin/Game.exe",
      "link " + V("Desktop/") + "Game.desktop > " + strDst + "Bin/Game.exe [+fast|Play|" + strDst + "Game.png,3]",
      "link " + V("Desktop/") + "ReadMe.url > https://example.org/ [||,0|loc]",
      "reg HKEY_CURRENT_USER\\Software\\Game\\Version = 1.1",
      "reg HKEY_CURRENT_USER\\Software\\Game\\Path = " + strNativeDst + "Bin/Game.exe",
      "dat " + strDst + "Installation.dat",
  };
  EXPECT_EQ(Listing(), astrExpected);
}

TEST_F(InstallActions, WithoutUninstallerAndSelfExtracting) {
  iaf_tree.WriteFile("MediaList.lst", "Bin/Game.exe\n");
  iaf_pins->SetSetting("SourceFolder", "$/src/");
  // SourceFolder is still set, yet the expected copy source is plain "Bin/Game.exe" without
  // "$/src/": this setting takes precedence over the folder.
  iaf_pins->SetSetting("SFXInstaller", "1");
  iaf_pins->SetSetting("DontCreateUninstaller", "1");
  iaf_pins->BuildActionList();
  // Besides the uninstaller's copy, the "dat" line is gone too: no record is stored when there is
  // no uninstaller.
  const std::vector<std::string> astrExpected = {
      "log " + Dst() + "Installation.log",
      // The payload comes from the archive mounted at the root.
      "copy Bin/Game.exe > " + Dst() + "Bin/Game.exe",
  };
  EXPECT_EQ(Listing(), astrExpected);
}

// The console's and scripts' media-list function reaches the reader once the
// installer module has started.
TEST_F(InstallActions, ModuleStartFillsTheMediaListHook) {
  EXPECT_EQ(stb_pfCreateCopyActionsFromFileList, &insCreateCopyActionsFromFileList);
}
