#pragma once
// Drives the installer as a user would, for the end-to-end tests and the
// headless demo. The script named by QUORVEL_DRIVER_SCRIPT is played from
// the GUI's idle, one command a line:
//
//   page <name>      waits until the dialog of that name is the current one
//   box <text>       waits until a message box whose text holds <text> shows
//   key <chord>      presses a key, e.g. "Enter", "Escape", "Alt+N", "Y"
//   type <text>      types the text (the rest of the line) into the focus
//   click <x> <y>    clicks the left button at a point of the window
//   kill <pid file>  ends the process whose id the file holds (SIGKILL), and
//                    waits until it is gone
//   text <text>      the text as one text event without any key, as an
//                    input method or a typing tool delivers it
//   note <path>      writes a line to the file (a pipe the test reads tells
//                    it that the run got here)
//   file <path>      waits until the file exists (or this process is killed)
//   killed-when-gone <path>  from now on, the moment the file is deleted
//                    or renamed away, this process is killed (SIGKILL)
//   killed-when-moved <path>  the same for a file that need not exist yet,
//                    such as a temporary one renamed into place
//   killed-when-made <path>  from now on, the moment the file (or folder)
//                    is made, also in folders that do not exist yet
//                    The three kill at the change itself, inside the process,
//                    before it starts its next step: the OS layer tells of
//                    every change it makes (osFileDone). Changes made by
//                    other processes, or not through the OS layer, are not
//                    seen.
//   pause-note <path>  where a pause below writes this process's id, as a
//                    line (a pipe the test reads)
//   paused-when-gone <path>, paused-when-made <path>  from now on, the first
//                    time the file is deleted or renamed away (or made), this
//                    process writes its id to the pause note and stops
//                    (SIGSTOP) at the change, until the test continues it
//                    (SIGCONT)
//   fault <point> <errno>  from now on every file write ("write") or every
//                    opening of a file for writing ("create") fails with the
//                    error number, as on a full disk or a read-only folder;
//                    "fault none" ends it
//   fault-when-made <point> <errno> <path>  the same fault, from the moment
//                    the file is made on (not in a run with kill points)
//   quit             writes the result and ends this process at once, with
//                    exit code 0 and no shut-down (the start-up benchmark)
//
// Empty lines and lines beginning with "#" are skipped. Input goes through
// the system's event queue (osEventPush), as real input does. A wait for a
// page or a box gives up after 30 seconds of the driving thread's processor
// time (not of the clock, so a busy machine slows the limit with the run): the
// process then ends with exit code 3. A wait for a file, which another
// process writes, gives up when a message box shows after the line before
// it was done (such as the same box again, brought up by the key that
// answered it), and else lasts as long as the process driving the run
// lives: the first process's parent, passed on to the processes the run
// starts in QUORVEL_DRIVER_OWNER.
//
// When the process ends, one block is appended to QUORVEL_DRIVER_RESULT:
//
//   process <executable name> <exit code>
//   page <name>\t<title>        for every page seen, in order
//   says <name>\t<text>         what each label of the page shows, once it
//                               has settled (lines joined by " | ")
//   box <text>                  for every message box seen (lines joined by " | ")
//   gave up: <command>          when a wait ran out
//
// With QUORVEL_DRIVER_PICTURES set to a folder, each page's composed frame
// is saved there as "<nn>-<name>.bmp", nn counting the pages from 01.

#include "core/types.h"

// Reads the environment and, when a script or a result file is named,
// arranges to drive the run. Before the application run starts.
void drvStart(void);
// Appends this process's block to the result file. After the run.
void drvFinish(SLONG slExitCode);
