#pragma once
// Core options: a free text such as "nozips attachedzip norootdir" handed to
// the run by its caller. An option is set when its name occurs anywhere in
// the text, ASCII case ignored.
//
//   "nozips"       the root folder's group files are not mounted
//   "attachedzip"  the executable itself is mounted as an archive
//   "norootdir"    the file system gets no root folder on disk
//   "notimer"      the timer skips measuring the processor clock, and the
//                  run writes no closing time stamp

#include "core/types.h"

// Keeps the caller's text (not a copy: it must stay valid for the whole run).
void corSetOptions(const CHAR *strOptions);
BOOL corIsOptionSet(const CHAR *strName);
