#pragma once
// The X protocol library, opened at run time as SDL opens its own: a system
// without X runs the program all the same. Only its header is needed to
// build.

#include <xcb/xcb.h>

// The library's calls that the program makes, as pointers of their own types.
#define OS_XCB_CALLS(X)                   \
  X(xcb_connect)                          \
  X(xcb_connection_has_error)             \
  X(xcb_disconnect)                       \
  X(xcb_get_setup)                        \
  X(xcb_setup_roots_iterator)             \
  X(xcb_screen_next)                      \
  X(xcb_get_file_descriptor)              \
  X(xcb_flush)                            \
  X(xcb_poll_for_event)                   \
  X(xcb_request_check)                    \
  X(xcb_intern_atom)                      \
  X(xcb_intern_atom_reply)                \
  X(xcb_get_property)                     \
  X(xcb_get_property_reply)               \
  X(xcb_get_property_value)               \
  X(xcb_get_property_value_length)        \
  X(xcb_change_window_attributes_checked) \
  X(xcb_query_tree)                       \
  X(xcb_query_tree_reply)                 \
  X(xcb_query_tree_children)              \
  X(xcb_query_tree_children_length)       \
  X(xcb_get_window_attributes)            \
  X(xcb_get_window_attributes_reply)      \
  X(xcb_get_geometry)                     \
  X(xcb_get_geometry_reply)               \
  X(xcb_get_input_focus)                  \
  X(xcb_get_input_focus_reply)            \
  X(xcb_set_input_focus_checked)

struct OsXcb {
#define OS_XCB_POINTER(name) decltype(&::name) name = nullptr;
  OS_XCB_CALLS(OS_XCB_POINTER)
#undef OS_XCB_POINTER
  void *ox_pvLibrary = nullptr;

  // Opens the library; FALSE, with nothing open, when it or one of its calls
  // is missing.
  bool Load(void);
  // Closes it again; the calls are not to be made after.
  void Unload(void);
};
