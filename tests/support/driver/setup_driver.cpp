#include "tests/support/driver/setup_driver.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/handles/handles.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/controls/basic/label_control.h"
#include "gui/dialogs/common/message_box.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "installer/dialogs/installer_dialog.h"
#include "installer/installer_instance.h"
#include "os/os_events.h"
#include "os/os_file.h"
#include "os/os_window.h"
#include "platform/window/window.h"

namespace {
// A wait for this run's own progress that takes this much of the driving
// thread's processor time means the run went another way. Processor time,
// not time on the clock: on a busy machine the run and its wait slow alike.
constexpr std::chrono::seconds WAIT_LIMIT(30);
constexpr int EXIT_GAVE_UP = 3;
// Idle passes a new page or box gets before it counts as shown: the first
// ones may still carry layout and painting of the new controls.
constexpr int SETTLE_IDLES = 3;

// Set-1 scan codes of the keys a script names.
constexpr SLONG SC_ALT = 0x38, SC_CTRL = 0x1D, SC_SHIFT = 0x2A;
// A letter key without a shortcut of its own carries typed characters.
constexpr SLONG SC_TYPING = 0x1E;

struct NamedKey {
  const char *nk_strName;
  SLONG nk_slScanCode;
};
// clang-format off
const NamedKey NAMED_KEYS[] = {
    {"Escape", 0x01}, {"Enter", 0x1C}, {"Tab", 0x0F}, {"Space", 0x39}, {"Backspace", 0x0E},
    {"Delete", 0x153}, {"Home", 0x147}, {"End", 0x14F}, {"Up", 0x148}, {"Down", 0x150},
    {"Left", 0x14B}, {"Right", 0x14D},
};
// clang-format on
const char *const LETTER_ROWS[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr SLONG LETTER_ROW_STARTS[] = {0x10, 0x1E, 0x2C};

// The set-1 code of a key name ("Enter", "N", "7"); -1 when unknown.
SLONG KeyCode(const std::string &strName) {
  for (const NamedKey &nk : NAMED_KEYS) {
    if (strcasecmp(nk.nk_strName, strName.c_str()) == 0) return nk.nk_slScanCode;
  }
  if (strName.size() != 1) return -1;
  const char ch = char(std::toupper(static_cast<unsigned char>(strName[0])));
  if (ch >= '1' && ch <= '9') return 0x02 + (ch - '1');
  if (ch == '0') return 0x0B;
  for (int iRow = 0; iRow < 3; iRow++) {
    const char *pch = std::strchr(LETTER_ROWS[iRow], ch);
    if (pch != nullptr && ch != 0) return LETTER_ROW_STARTS[iRow] + SLONG(pch - LETTER_ROWS[iRow]);
  }
  return -1;
}

struct DriverState {
  std::string ds_strProcess;
  std::string ds_strResultFile;
  std::string ds_strPictureFolder;
  std::vector<std::string> ds_astrScript;
  size_t ds_iNext = 0;
  bool ds_bWaiting = false;
  std::chrono::nanoseconds ds_nsWaitStart{0};  // the thread's processor time
  int ds_fdOwner = -1;                         // the process that drives the run (the test), or -1
  bool ds_bOwnerGone = false;
  // Boxes seen when the line before the current one was done: a box its
  // key brought up may show before the wait's first look.
  size_t ds_ctBoxesAtWait = 0;
  std::vector<std::string> ds_astrSeen;  // the result's lines after the first
  const void *ds_pvPage = nullptr;       // the current dialog, as last seen
  std::string ds_strPage;
  int ds_ctPageIdles = 0;
  int ds_ctPages = 0;
  std::set<ULONG> ds_setBoxes;  // weak handles of the boxes already noted
  std::vector<std::string> ds_astrBoxTexts;
  int ds_ctBoxIdles = 0;
  bool ds_bFinished = false;
};

DriverState &State(void) {
  static DriverState ds;
  return ds;
}

std::string Trimmed(const std::string &str) {
  const size_t iFirst = str.find_first_not_of(" \t\r\n");
  if (iFirst == std::string::npos) return std::string();
  const size_t iLast = str.find_last_not_of(" \t\r\n");
  return str.substr(iFirst, iLast - iFirst + 1);
}

std::string OneLine(std::string str) {
  std::string strOut;
  for (char ch : Trimmed(str)) {
    if (ch == '\n') {
      strOut += " | ";
    } else if (ch != '\r') {
      strOut += ch;
    }
  }
  return strOut;
}

void WriteResult(SLONG slExitCode, const std::string &strLastLine) {
  DriverState &ds = State();
  if (ds.ds_bFinished) return;
  ds.ds_bFinished = true;
  if (ds.ds_strResultFile.empty()) return;
  std::string strBlock = "process " + ds.ds_strProcess + " " + std::to_string(slExitCode) + "\n";
  for (const std::string &strLine : ds.ds_astrSeen) strBlock += strLine + "\n";
  if (!strLastLine.empty()) strBlock += strLastLine + "\n";
  // One write, so that blocks of processes that end together stay whole.
  const int fd = open(ds.ds_strResultFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const ssize_t ct = write(fd, strBlock.data(), strBlock.size());
  (void)ct;
  close(fd);
}

// A fatal error ends the process through exit(1) without returning to main.
void WriteResultAtExit(void) { WriteResult(1, "ended by exit"); }

[[noreturn]] void GiveUp(const std::string &strCommand) {
  WriteResult(EXIT_GAVE_UP, "gave up: " + strCommand);
  std::fflush(nullptr);
  _exit(EXIT_GAVE_UP);
}

ULONG MainWindowID(void) {
  COSWindow *pwnd = wndGetMainWindow();
  return pwnd != nullptr ? osWindowID(pwnd->Native()) : 0;
}

void PushKey(SLONG slScanCode, bool bDown, const char *strText = nullptr) {
  OsEvent oe;
  oe.oe_eType = bDown ? OSE_KEY_DOWN : OSE_KEY_UP;
  oe.oe_slScanCode = slScanCode;
  oe.oe_ulWindowID = MainWindowID();
  osEventPush(oe);
  if (strText == nullptr) return;
  OsEvent oeText;
  oeText.oe_eType = OSE_TEXT;
  oeText.oe_ulWindowID = oe.oe_ulWindowID;
  std::strncpy(oeText.oe_achText, strText, OS_EVENT_TEXT_SIZE - 1);
  osEventPush(oeText);
}

// "Alt+N": the modifiers go down first and up last.
void PressChord(const std::string &strChord) {
  std::vector<SLONG> aslModifiers;
  std::string strRest = strChord;
  for (;;) {
    const size_t iPlus = strRest.find('+');
    if (iPlus == std::string::npos || iPlus + 1 == strRest.size()) break;
    const std::string strModifier = strRest.substr(0, iPlus);
    strRest = strRest.substr(iPlus + 1);
    if (strcasecmp(strModifier.c_str(), "Alt") == 0) aslModifiers.push_back(SC_ALT);
    if (strcasecmp(strModifier.c_str(), "Ctrl") == 0) aslModifiers.push_back(SC_CTRL);
    if (strcasecmp(strModifier.c_str(), "Shift") == 0) aslModifiers.push_back(SC_SHIFT);
  }
  const SLONG slKey = KeyCode(strRest);
  if (slKey < 0) GiveUp("key " + strChord + " (unknown key)");
  for (SLONG sl : aslModifiers) PushKey(sl, true);
  PushKey(slKey, true);
  PushKey(slKey, false);
  for (auto it = aslModifiers.rbegin(); it != aslModifiers.rend(); ++it) PushKey(*it, false);
}

// Each UTF-8 character as the text of one key press.
void TypeText(const std::string &strText) {
  for (size_t i = 0; i < strText.size();) {
    size_t ct = 1;
    while (i + ct < strText.size() && (static_cast<unsigned char>(strText[i + ct]) & 0xC0) == 0x80) ct++;
    const std::string strChar = strText.substr(i, ct);
    PushKey(SC_TYPING, true, strChar.c_str());
    PushKey(SC_TYPING, false);
    i += ct;
  }
}

void PushText(const std::string &strText) {
  OsEvent oe;
  oe.oe_eType = OSE_TEXT;
  oe.oe_ulWindowID = MainWindowID();
  std::strncpy(oe.oe_achText, strText.c_str(), OS_EVENT_TEXT_SIZE - 1);
  osEventPush(oe);
}

void Note(const std::string &strPath) {
  // Opening a pipe waits for its reader.
  const int fd = open(strPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) GiveUp("note " + strPath);
  const ssize_t ct = write(fd, "here\n", 5);
  (void)ct;
  close(fd);
}

void Click(SLONG x, SLONG y) {
  OsEvent oe;
  oe.oe_ulWindowID = MainWindowID();
  oe.oe_slX = x;
  oe.oe_slY = y;
  oe.oe_eType = OSE_MOUSE_MOVE;
  osEventPush(oe);
  oe.oe_slButton = OSB_LEFT;
  oe.oe_slClicks = 1;
  oe.oe_eType = OSE_MOUSE_DOWN;
  osEventPush(oe);
  oe.oe_eType = OSE_MOUSE_UP;
  osEventPush(oe);
}

// Ends the process and returns once it is gone (a zombie counts as gone:
// it owns no window and no executable any more). SIGKILL always ends it, so
// the wait has no limit of its own: ctest's ends a process stuck in the
// kernel.
void KillProcess(const std::string &strPidFile) {
  std::ifstream ifs(strPidFile);
  long lPid = 0;
  if (!(ifs >> lPid) || lPid <= 0) GiveUp("kill " + strPidFile + " (no process id)");
  const int fdProcess = int(syscall(SYS_pidfd_open, pid_t(lPid), 0));
  kill(pid_t(lPid), SIGKILL);
  if (fdProcess < 0) return;  // already gone
  pollfd pfd = {fdProcess, POLLIN, 0};
  int iReady;
  while ((iReady = poll(&pfd, 1, -1)) < 0 && errno == EINTR) {}
  close(fdProcess);
  if (iReady != 1) GiveUp("kill " + strPidFile);
}

// A kill armed at a named change of the disk: the OS layer tells of every
// change right after it made it, so the process ends there, before its next
// step, however busy the machine is.
struct KillPoint {
  INDEX kp_iChange;  // OFD_MADE or OFD_GONE
  std::filesystem::path kp_pth;
  bool kp_bPause = false;  // stops the process instead of killing it
};
struct KillPoints {
  std::mutex kps_mx;  // the hook runs on whatever thread made the change
  std::vector<KillPoint> kps_a;
};
// Never destroyed: a change made as the process exits still finds it.
KillPoints &ArmedKills(void) {
  static KillPoints *_pkps = new KillPoints;
  return *_pkps;
}

// Without a trailing separator and without "." or "..", so that a folder
// named with or without its last "/" is the same name.
std::filesystem::path Normal(const std::filesystem::path &pth) {
  std::filesystem::path pthNormal = pth.lexically_normal();
  if (!pthNormal.has_filename() && pthNormal.has_parent_path() && pthNormal != pthNormal.root_path()) {
    pthNormal = pthNormal.parent_path();
  }
  return pthNormal;
}

// The same name: spelled alike, or the same name in the same folder reached
// another way (through a link among the folders).
bool SameName(const std::filesystem::path &pthA, const std::filesystem::path &pthB) {
  if (pthA == pthB) return true;
  if (pthA.filename() != pthB.filename()) return false;
  struct stat stA, stB;
  return stat(pthA.parent_path().c_str(), &stA) == 0 && stat(pthB.parent_path().c_str(), &stB) == 0 &&
         stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

// Where a pause tells the test this process's id.
std::string &PauseNote(void) {
  static std::string *_pstr = new std::string;
  return *_pstr;
}

// Tells the test, then stops until the test lets the process go on.
void PauseHere(void) {
  const int fd = open(PauseNote().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    const std::string str = std::to_string(getpid()) + "\n";
    const ssize_t ct = write(fd, str.data(), str.size());
    (void)ct;
    close(fd);
  }
  raise(SIGSTOP);
}

void KillAtPoint(INDEX iChange, const char *strPath) {
  const std::filesystem::path pth = Normal(strPath);
  KillPoints &kps = ArmedKills();
  bool bPause = false;
  {
    const std::lock_guard<std::mutex> lock(kps.kps_mx);
    for (KillPoint &kp : kps.kps_a) {
      if (kp.kp_iChange != iChange || !SameName(kp.kp_pth, pth)) continue;
      if (!kp.kp_bPause) kill(getpid(), SIGKILL);
      // Once: the process goes on from there.
      kp.kp_iChange = -1;
      bPause = true;
    }
  }
  if (bPause) PauseHere();
}

void ArmKill(INDEX iChange, const std::string &strPath, bool bPause = false) {
  {
    KillPoints &kps = ArmedKills();
    const std::lock_guard<std::mutex> lock(kps.kps_mx);
    kps.kps_a.push_back({iChange, Normal(strPath), bPause});
  }
  os_pfFileDone = &KillAtPoint;
}

// "killed-when-gone" and "killed-when-moved": the process ends the moment
// the name is deleted or renamed away. A file that must be there already
// and is not has gone before.
void KillWhenGone(const std::string &strPath, bool bMayComeLater) {
  if (!bMayComeLater && access(strPath.c_str(), F_OK) != 0) kill(getpid(), SIGKILL);
  ArmKill(OFD_GONE, strPath);
}

// The process ends the moment the file (or folder) is made; one that is
// there already was made before.
void KillWhenMade(const std::string &strPath) {
  if (access(strPath.c_str(), F_OK) == 0) kill(getpid(), SIGKILL);
  ArmKill(OFD_MADE, strPath);
}

void SavePicture(const std::string &strPage) {
  DriverState &ds = State();
  COSWindow *pwnd = wndGetMainWindow();
  if (ds.ds_strPictureFolder.empty() || pwnd == nullptr) return;
  const bool bComposed = pwnd->wnd_aulComposed.Count() > 0;
  ULONG *pul = bComposed ? &pwnd->wnd_aulComposed[0] : nullptr;
  const SLONG w = bComposed ? pwnd->wnd_slComposedWidth : pwnd->wnd_slFrameWidth;
  const SLONG h = bComposed ? pwnd->wnd_slComposedHeight : pwnd->wnd_slFrameHeight;
  if (!bComposed && pwnd->wnd_aulFrame.Count() > 0) pul = &pwnd->wnd_aulFrame[0];
  if (pul == nullptr || w <= 0 || h <= 0) return;
  char achNumber[8];
  std::snprintf(achNumber, sizeof(achNumber), "%02d", ds.ds_ctPages);
  const std::string strPath = ds.ds_strPictureFolder + "/" + achNumber + "-" + strPage + ".bmp";
  SDL_Surface *psur = SDL_CreateRGBSurfaceWithFormatFrom(pul, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (psur == nullptr) return;
  SDL_SaveBMP(psur, strPath.c_str());
  SDL_FreeSurface(psur);
}

// The captions of the labels under the node, in the order of the tree.
void FindLabelTexts(CGuiNode *pgn, std::vector<std::string> &astrTexts) {
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    if (guiIsObjectOfType(apgn[i], mdGetType<CLabelControl>())) {
      const std::string str = OneLine(static_cast<CLabelControl *>(apgn[i])->GetCaption().Text());
      if (!str.empty()) astrTexts.push_back(str);
    }
    FindLabelTexts(apgn[i], astrTexts);
  }
}

// Notes what the page's labels say, once it has settled.
void NotePageTexts(CInstallerDialog *pdlg) {
  DriverState &ds = State();
  CGuiNode *pgnHost = pdlg->GetHostNode();
  if (pgnHost == nullptr) return;
  std::vector<std::string> astrTexts;
  FindLabelTexts(pgnHost, astrTexts);
  for (const std::string &str : astrTexts) ds.ds_astrSeen.push_back("says " + ds.ds_strPage + "\t" + str);
}

// Notes a page the first time it is the current dialog.
void NotePage(void) {
  DriverState &ds = State();
  CInstallerInstance *pins = insGetInstance();
  CInstallerDialog *pdlg = pins != nullptr ? pins->GetDialog() : nullptr;
  if (pdlg != ds.ds_pvPage) {
    ds.ds_pvPage = pdlg;
    ds.ds_strPage = pdlg != nullptr ? pdlg->dlg_strName.Text() : "";
    ds.ds_ctPageIdles = 0;
    if (pdlg != nullptr) {
      ds.ds_ctPages++;
      const CString strTitle = pins->ExpandShownText(pins->GetSetting(pdlg->dlg_strName + ".Title"));
      ds.ds_astrSeen.push_back("page " + ds.ds_strPage + "\t" + OneLine(strTitle.Text()));
    }
  }
  if (pdlg == nullptr) return;
  if (++ds.ds_ctPageIdles == SETTLE_IDLES) {
    SavePicture(ds.ds_strPage);
    NotePageTexts(pdlg);
  }
}

void FindBoxes(CGuiNode *pgn, std::vector<std::pair<ULONG, std::string>> &aBoxes) {
  IDialogAugment *pda = guiGetDialogAugment(pgn);
  if (pda != nullptr) {
    CDialog *pdlg = static_cast<CDialogAugment *>(guiGetObjectImpl(pda))->da_pdlgDialog.Get();
    CMessageBoxDlg *pmb = dynamic_cast<CMessageBoxDlg *>(pdlg);
    if (pmb != nullptr) aBoxes.emplace_back(hdlPointerToHandle(pgn), pmb->mbd_strText.Text());
  }
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) FindBoxes(apgn[i], aBoxes);
}

// Notes every message box the first time it shows; keeps the texts of the
// ones on the screen now.
void NoteBoxes(void) {
  DriverState &ds = State();
  std::vector<std::pair<ULONG, std::string>> aBoxes;
  if (guiGetRootNode() != nullptr) FindBoxes(guiGetRootNode(), aBoxes);
  ds.ds_astrBoxTexts.clear();
  for (const auto &box : aBoxes) {
    ds.ds_astrBoxTexts.push_back(box.second);
    if (ds.ds_setBoxes.insert(box.first).second) {
      ds.ds_ctBoxIdles = 0;
      ds.ds_astrSeen.push_back("box " + OneLine(box.second));
    }
  }
  ds.ds_ctBoxIdles++;
}

bool BoxShows(const std::string &strText) {
  const DriverState &ds = State();
  if (ds.ds_ctBoxIdles < SETTLE_IDLES) return false;
  for (const std::string &str : ds.ds_astrBoxTexts) {
    if (str.find(strText) != std::string::npos) return true;
  }
  return false;
}

// "write 28", "create 30", "folder 30": from now on every file write (or
// every opening of a file for writing, or every folder made) fails with that
// error number, as on a full disk or a read-only folder; "none" ends it.
INDEX s_iFaultPoint = -1;
SLONG s_slFaultError = 0;
SLONG InjectFault(INDEX iPoint) { return iPoint == s_iFaultPoint ? s_slFaultError : 0; }

// A fault armed to start the moment a file is made.
struct FaultWhenMade {
  std::mutex fwm_mx;
  std::filesystem::path fwm_pth;
  INDEX fwm_iPoint = -1;
  SLONG fwm_slError = 0;
};
FaultWhenMade &ArmedFault(void) {
  static FaultWhenMade *_pfwm = new FaultWhenMade;
  return *_pfwm;
}

void StartFaultAt(INDEX iChange, const char *strPath) {
  FaultWhenMade &fwm = ArmedFault();
  const std::lock_guard<std::mutex> lock(fwm.fwm_mx);
  if (iChange != OFD_MADE || fwm.fwm_iPoint < 0 || !SameName(fwm.fwm_pth, Normal(strPath))) return;
  s_iFaultPoint = fwm.fwm_iPoint;
  s_slFaultError = fwm.fwm_slError;
  fwm.fwm_iPoint = -1;
  os_pfFileFault = &InjectFault;
}

// The point and the error number of a fault.
bool FaultOf(std::istringstream &iss, const std::string &strArgument, INDEX &iPoint, SLONG &slError) {
  std::string strPoint;
  iss >> strPoint >> slError;
  const std::pair<const char *, INDEX> aPoints[] = {
      {"write", OFF_WRITE}, {"create", OFF_CREATE}, {"folder", OFF_MAKE_FOLDER}};
  iPoint = -1;
  for (const auto &point : aPoints) {
    if (strPoint == point.first) iPoint = point.second;
  }
  if (iPoint < 0) GiveUp("fault " + strArgument + " (unknown point)");
  if (slError <= 0) GiveUp("fault " + strArgument + " (no error number)");
  return iPoint >= 0 && slError > 0;
}

void SetFaultWhenMade(const std::string &strArgument) {
  std::istringstream iss(strArgument);
  INDEX iPoint = -1;
  SLONG slError = 0;
  if (!FaultOf(iss, strArgument, iPoint, slError)) return;
  std::string strPath;
  std::getline(iss >> std::ws, strPath);
  if (strPath.empty()) GiveUp("fault-when-made " + strArgument + " (no file)");
  // Kill points and this share the hook: the kill points are never armed
  // in the same run.
  FaultWhenMade &fwm = ArmedFault();
  const std::lock_guard<std::mutex> lock(fwm.fwm_mx);
  fwm.fwm_pth = Normal(strPath);
  fwm.fwm_iPoint = iPoint;
  fwm.fwm_slError = slError;
  os_pfFileDone = &StartFaultAt;
}

void SetFault(const std::string &strArgument) {
  std::istringstream iss(strArgument);
  std::string strPoint;
  SLONG slError = 0;
  iss >> strPoint >> slError;
  if (strPoint == "none") {
    os_pfFileFault = nullptr;
    return;
  }
  const std::pair<const char *, INDEX> aPoints[] = {
      {"write", OFF_WRITE}, {"create", OFF_CREATE}, {"folder", OFF_MAKE_FOLDER}};
  s_iFaultPoint = -1;
  for (const auto &point : aPoints) {
    if (strPoint == point.first) s_iFaultPoint = point.second;
  }
  if (s_iFaultPoint < 0) GiveUp("fault " + strArgument + " (unknown point)");
  if (slError <= 0) GiveUp("fault " + strArgument + " (no error number)");
  s_slFaultError = slError;
  os_pfFileFault = &InjectFault;
}

// "key-at-change N KEY PATH": once a file whose path holds PATH is made,
// the Nth change the OS layer reports from there on (0: the making itself)
// presses KEY right then, in the middle of what the run is doing; the result
// notes "keyed" when it did.
struct KeyAtChange {
  std::string kac_strPath;
  std::string kac_strChord;
  int kac_iWanted = 0;
  int kac_iSeen = -1;  // changes since the path was made; -1 before
  bool kac_bArmed = false;
};
KeyAtChange &KeyAtChangeState(void) {
  static KeyAtChange kac;
  return kac;
}

void OnChangeForKey(INDEX iChange, const char *strPath) {
  KeyAtChange &kac = KeyAtChangeState();
  if (!kac.kac_bArmed) return;
  if (kac.kac_iSeen >= 0) {
    kac.kac_iSeen++;
  } else if (iChange == OFD_MADE && std::string(strPath).find(kac.kac_strPath) != std::string::npos) {
    kac.kac_iSeen = 0;
  }
  if (kac.kac_iSeen != kac.kac_iWanted) return;
  kac.kac_bArmed = false;
  PressChord(kac.kac_strChord);
  State().ds_astrSeen.push_back("keyed");
}

void KeyAtChangeFrom(const std::string &strArgument) {
  std::istringstream iss(strArgument);
  KeyAtChange &kac = KeyAtChangeState();
  kac.kac_iWanted = -1;
  iss >> kac.kac_iWanted >> kac.kac_strChord;
  std::getline(iss >> std::ws, kac.kac_strPath);
  if (kac.kac_iWanted < 0 || kac.kac_strChord.empty() || kac.kac_strPath.empty()) {
    GiveUp("key-at-change " + strArgument);
  }
  kac.kac_iSeen = -1;
  kac.kac_bArmed = true;
  os_pfFileDone = &OnChangeForKey;
}

// Runs the current command; true when it is done and the next may follow.
bool RunCommand(const std::string &strLine) {
  const size_t iSpace = strLine.find(' ');
  const std::string strVerb = strLine.substr(0, iSpace);
  const std::string strArgument = iSpace == std::string::npos ? std::string() : Trimmed(strLine.substr(iSpace + 1));
  const DriverState &ds = State();
  if (strVerb == "page") return ds.ds_strPage == strArgument && ds.ds_ctPageIdles >= SETTLE_IDLES;
  if (strVerb == "box") return BoxShows(strArgument);
  if (strVerb == "file") return access(strArgument.c_str(), F_OK) == 0;
  if (strVerb == "key") {
    PressChord(strArgument);
  } else if (strVerb == "type") {
    TypeText(strArgument);
  } else if (strVerb == "click") {
    SLONG x = -1, y = -1;
    std::istringstream iss(strArgument);
    if (!(iss >> x >> y)) GiveUp(strLine + " (no point)");
    Click(x, y);
  } else if (strVerb == "text") {
    PushText(strArgument);
  } else if (strVerb == "key-at-change") {
    KeyAtChangeFrom(strArgument);
  } else if (strVerb == "note") {
    Note(strArgument);
  } else if (strVerb == "fault") {
    SetFault(strArgument);
  } else if (strVerb == "killed-when-gone") {
    KillWhenGone(strArgument, false);
  } else if (strVerb == "killed-when-made") {
    KillWhenMade(strArgument);
  } else if (strVerb == "killed-when-moved") {
    KillWhenGone(strArgument, true);
  } else if (strVerb == "fault-when-made") {
    SetFaultWhenMade(strArgument);
  } else if (strVerb == "pause-note") {
    PauseNote() = strArgument;
  } else if (strVerb == "paused-when-gone") {
    ArmKill(OFD_GONE, strArgument, true);
  } else if (strVerb == "paused-when-made") {
    ArmKill(OFD_MADE, strArgument, true);
  } else if (strVerb == "kill") {
    KillProcess(strArgument);
  } else if (strVerb == "quit") {
    WriteResult(0, "");
    std::_Exit(0);
  } else {
    GiveUp(strLine + " (unknown command)");
  }
  return true;
}

std::chrono::nanoseconds ThreadTime(void) {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

bool OwnerLives(void) {
  const DriverState &ds = State();
  if (ds.ds_bOwnerGone) return false;
  if (ds.ds_fdOwner < 0) return true;
  pollfd pfd = {ds.ds_fdOwner, POLLIN, 0};
  return poll(&pfd, 1, 0) == 0;
}

// The process that drives the run: this one's parent, or for a process the
// run starts (the uninstaller's copy), the one that drove the first.
void FindOwner(void) {
  const char *strOwner = std::getenv("QUORVEL_DRIVER_OWNER");
  const pid_t pidOwner = strOwner != nullptr ? pid_t(std::atol(strOwner)) : getppid();
  if (strOwner == nullptr) setenv("QUORVEL_DRIVER_OWNER", std::to_string(pidOwner).c_str(), 1);
  if (pidOwner <= 1) return;  // started by nobody who waits for it
  DriverState &ds = State();
  ds.ds_fdOwner = int(syscall(SYS_pidfd_open, pidOwner, 0));
  ds.ds_bOwnerGone = ds.ds_fdOwner < 0;
}

void OnIdle(void *) {
  DriverState &ds = State();
  if (ds.ds_bFinished) return;
  NotePage();
  NoteBoxes();
  if (ds.ds_iNext >= ds.ds_astrScript.size()) return;
  const std::string &strLine = ds.ds_astrScript[ds.ds_iNext];
  if (!ds.ds_bWaiting) {
    ds.ds_bWaiting = true;
    ds.ds_nsWaitStart = ThreadTime();
  }
  if (RunCommand(strLine)) {
    ds.ds_iNext++;
    ds.ds_bWaiting = false;
    ds.ds_ctBoxesAtWait = ds.ds_setBoxes.size();
  } else if (strLine.rfind("file ", 0) == 0) {
    // Another process makes the file, or kills this one, as slowly as the
    // machine lets it; a box that shows meanwhile means the run went
    // another way.
    if (!OwnerLives()) GiveUp(strLine + " (the driving process ended)");
    if (ds.ds_setBoxes.size() > ds.ds_ctBoxesAtWait) GiveUp(strLine + " (a box showed)");
  } else if (ThreadTime() - ds.ds_nsWaitStart > WAIT_LIMIT) {
    GiveUp(strLine);
  }
  // Idle passes go on while the script has work left, also when no input
  // or timer would wake the loop.
  if (ds.ds_iNext < ds.ds_astrScript.size()) guiWakeMessageLoop();
}

std::string Environment(const char *strName) {
  const char *str = std::getenv(strName);
  return str != nullptr ? str : "";
}
}  // namespace

void drvStart(void) {
  DriverState &ds = State();
  ds.ds_strResultFile = Environment("QUORVEL_DRIVER_RESULT");
  ds.ds_strPictureFolder = Environment("QUORVEL_DRIVER_PICTURES");
  const std::string strScript = Environment("QUORVEL_DRIVER_SCRIPT");
  if (ds.ds_strResultFile.empty() && strScript.empty() && ds.ds_strPictureFolder.empty()) return;
  std::error_code ec;
  ds.ds_strProcess = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
  if (!strScript.empty()) {
    std::ifstream ifs(strScript);
    std::string strLine;
    while (std::getline(ifs, strLine)) {
      strLine = Trimmed(strLine);
      if (!strLine.empty() && strLine[0] != '#') ds.ds_astrScript.push_back(strLine);
    }
  }
  if (!ds.ds_strPictureFolder.empty()) std::filesystem::create_directories(ds.ds_strPictureFolder, ec);
  FindOwner();
  guiAddIdleCallback(&OnIdle, nullptr);
  std::atexit(&WriteResultAtExit);
}

void drvFinish(SLONG slExitCode) {
  const DriverState &ds = State();
  const std::string strLeft = ds.ds_iNext < ds.ds_astrScript.size() ? "left at: " + ds.ds_astrScript[ds.ds_iNext] : "";
  WriteResult(slExitCode, strLeft);
}
