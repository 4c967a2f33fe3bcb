#include "os/os_box_focus.h"

#include "os/os_xcb.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Set on the root by a running window manager, naming a window of its own
// that carries the same property.
const char STR_WM_CHECK[] = "_NET_SUPPORTING_WM_CHECK";

// The box is drawn on an X server: SDL is not told to use another driver,
// and a display is named.
bool BoxGoesToX(void) {
  const char *strDriver = std::getenv("SDL_VIDEODRIVER");
  if (strDriver != nullptr && strDriver[0] != 0 && std::strcmp(strDriver, "x11") != 0) return false;
  const char *strDisplay = std::getenv("DISPLAY");
  return strDisplay != nullptr && strDisplay[0] != 0;
}
}  // namespace

// The watcher talks to the server through the X protocol library rather
// than through the classic X library, whose error handler is one for the
// whole process: a request that fails (the box gone before its focus
// arrives) comes back here as a value instead.

struct OsBoxFocus {
  OsXcb bf_x;
  std::string bf_strTitle;
  xcb_connection_t *bf_pc = nullptr;
  int bf_iScreen = 0;  // the display's screen
  xcb_window_t bf_winRoot = XCB_NONE;
  xcb_atom_t bf_atomWmCheck = XCB_NONE;
  xcb_atom_t bf_atomNetName = XCB_NONE;
  // Had the focus before the box took it; it gets the focus back after.
  xcb_window_t bf_winBefore = XCB_NONE;
  int bf_fdStop = -1;
  std::thread bf_th;

  xcb_atom_t Atom(const char *strName) {
    xcb_intern_atom_reply_t *pr = bf_x.xcb_intern_atom_reply(
        bf_pc, bf_x.xcb_intern_atom(bf_pc, 0, uint16_t(std::strlen(strName)), strName), nullptr);
    const xcb_atom_t atom = pr != nullptr ? pr->atom : XCB_NONE;
    std::free(pr);
    return atom;
  }

  // The property's bytes; empty when the window has none (or is gone).
  std::string Property(xcb_window_t win, xcb_atom_t atom) {
    if (atom == XCB_NONE) return "";
    xcb_get_property_reply_t *pr = bf_x.xcb_get_property_reply(
        bf_pc, bf_x.xcb_get_property(bf_pc, 0, win, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string str;
    if (pr != nullptr && pr->format == 8) {
      str.assign(static_cast<const char *>(bf_x.xcb_get_property_value(pr)),
                 size_t(bf_x.xcb_get_property_value_length(pr)));
    } else if (pr != nullptr && pr->format == 32 && bf_x.xcb_get_property_value_length(pr) >= 4) {
      str.assign(static_cast<const char *>(bf_x.xcb_get_property_value(pr)), 4);
    }
    std::free(pr);
    return str;
  }

  // A window manager runs: the root names a window that names itself (a
  // manager that ended leaves the root's property behind, naming a window
  // that is gone).
  bool WindowManagerRuns(void) {
    const std::string strCheck = Property(bf_winRoot, bf_atomWmCheck);
    if (strCheck.size() != 4) return false;
    xcb_window_t win = XCB_NONE;
    std::memcpy(&win, strCheck.data(), 4);
    return Property(win, bf_atomWmCheck) == strCheck;
  }

  // Gives the window the focus when it is the box, shown, and nobody else
  // hands out the focus; TRUE once it has it.
  bool Focus(xcb_window_t win) {
    xcb_get_window_attributes_reply_t *pr =
        bf_x.xcb_get_window_attributes_reply(bf_pc, bf_x.xcb_get_window_attributes(bf_pc, win), nullptr);
    const bool bShown = pr != nullptr && pr->map_state == XCB_MAP_STATE_VIEWABLE && !pr->override_redirect;
    std::free(pr);
    if (!bShown) return false;
    std::string strName = Property(win, bf_atomNetName);
    if (strName.empty()) strName = Property(win, XCB_ATOM_WM_NAME);
    if (strName != bf_strTitle || WindowManagerRuns()) return false;

    xcb_get_input_focus_reply_t *prFocus =
        bf_x.xcb_get_input_focus_reply(bf_pc, bf_x.xcb_get_input_focus(bf_pc), nullptr);
    const xcb_window_t winBefore = prFocus != nullptr ? prFocus->focus : XCB_NONE;
    std::free(prFocus);
    // Once the box goes, the keys follow the pointer again, as they did.
    xcb_generic_error_t *pe = bf_x.xcb_request_check(
        bf_pc, bf_x.xcb_set_input_focus_checked(bf_pc, XCB_INPUT_FOCUS_POINTER_ROOT, win, XCB_CURRENT_TIME));
    const bool bFocused = pe == nullptr;
    std::free(pe);
    if (bFocused && winBefore != XCB_NONE && winBefore != XCB_INPUT_FOCUS_POINTER_ROOT && winBefore != bf_winRoot) {
      bf_winBefore = winBefore;
    }
    return bFocused;
  }

  // Runs on the watcher's thread until the box has the focus, the stop
  // comes or the server goes. It sleeps in the wait for the server's news
  // of a window shown, so it costs nothing while the box is up.
  void Watch(void) {
    const xcb_setup_t *psu = bf_x.xcb_get_setup(bf_pc);
    xcb_screen_iterator_t it = bf_x.xcb_setup_roots_iterator(psu);
    for (int i = 0; i < bf_iScreen && it.rem > 1; i++) bf_x.xcb_screen_next(&it);
    if (it.rem == 0) return;
    bf_winRoot = it.data->root;
    bf_atomWmCheck = Atom(STR_WM_CHECK);
    bf_atomNetName = Atom("_NET_WM_NAME");
    // First the news, then the windows already there: a box shown in
    // between is in one or the other.
    const uint32_t ulMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t *pe = bf_x.xcb_request_check(
        bf_pc, bf_x.xcb_change_window_attributes_checked(bf_pc, bf_winRoot, XCB_CW_EVENT_MASK, &ulMask));
    if (pe != nullptr) {
      std::free(pe);
      return;
    }
    xcb_query_tree_reply_t *prTree = bf_x.xcb_query_tree_reply(bf_pc, bf_x.xcb_query_tree(bf_pc, bf_winRoot), nullptr);
    bool bDone = false;
    if (prTree != nullptr) {
      const xcb_window_t *awin = bf_x.xcb_query_tree_children(prTree);
      const int ct = bf_x.xcb_query_tree_children_length(prTree);
      for (int i = ct - 1; i >= 0 && !bDone; i--) bDone = Focus(awin[i]);
      std::free(prTree);
    }
    const int fdServer = bf_x.xcb_get_file_descriptor(bf_pc);
    while (!bDone && !bf_x.xcb_connection_has_error(bf_pc)) {
      // The news read along with the replies above wait in the queue.
      for (xcb_generic_event_t *pev; !bDone && (pev = bf_x.xcb_poll_for_event(bf_pc)) != nullptr; std::free(pev)) {
        if ((pev->response_type & 0x7F) == XCB_MAP_NOTIFY) {
          bDone = Focus(reinterpret_cast<xcb_map_notify_event_t *>(pev)->window);
        }
      }
      if (bDone) break;
      bf_x.xcb_flush(bf_pc);
      pollfd apfd[2] = {{fdServer, POLLIN, 0}, {bf_fdStop, POLLIN, 0}};
      if (poll(apfd, 2, -1) < 0 && errno != EINTR) break;
      if (apfd[1].revents != 0) break;
    }
  }
};

OsBoxFocus *osStartBoxFocus(const char *strTitle) {
  if (strTitle == nullptr || !BoxGoesToX()) return nullptr;
  OsBoxFocus *pbf = new OsBoxFocus;
  pbf->bf_strTitle = strTitle;
  if (!pbf->bf_x.Load()) {
    delete pbf;
    return nullptr;
  }
  pbf->bf_pc = pbf->bf_x.xcb_connect(nullptr, &pbf->bf_iScreen);
  pbf->bf_fdStop = eventfd(0, EFD_CLOEXEC);
  if (pbf->bf_x.xcb_connection_has_error(pbf->bf_pc) || pbf->bf_fdStop < 0) {
    osStopBoxFocus(pbf);
    return nullptr;
  }
  pbf->bf_th = std::thread([pbf] { pbf->Watch(); });
  return pbf;
}

void osStopBoxFocus(OsBoxFocus *pbf) {
  if (pbf == nullptr) return;
  if (pbf->bf_th.joinable()) {
    const uint64_t ulOne = 1;
    const bool bSignalled = write(pbf->bf_fdStop, &ulOne, sizeof(ulOne)) == ssize_t(sizeof(ulOne));
    (void)bSignalled;
    pbf->bf_th.join();
  }
  if (pbf->bf_pc != nullptr) {
    OsXcb &x = pbf->bf_x;
    // The window that had the focus before the box gets it back, unless
    // something else took it meanwhile (or the window is gone).
    if (pbf->bf_winBefore != XCB_NONE && !x.xcb_connection_has_error(pbf->bf_pc)) {
      xcb_get_input_focus_reply_t *pr =
          x.xcb_get_input_focus_reply(pbf->bf_pc, x.xcb_get_input_focus(pbf->bf_pc), nullptr);
      const bool bFree = pr != nullptr && (pr->focus == XCB_NONE || pr->focus == XCB_INPUT_FOCUS_POINTER_ROOT);
      std::free(pr);
      if (bFree) {
        std::free(
            x.xcb_request_check(pbf->bf_pc, x.xcb_set_input_focus_checked(pbf->bf_pc, XCB_INPUT_FOCUS_POINTER_ROOT,
                                                                          pbf->bf_winBefore, XCB_CURRENT_TIME)));
      }
    }
    x.xcb_disconnect(pbf->bf_pc);
  }
  if (pbf->bf_fdStop >= 0) close(pbf->bf_fdStop);
  pbf->bf_x.Unload();
  delete pbf;
}
