#pragma once
// The GUI module's upward hooks: every place where the GUI (gui/**) calls into
// the Installer above it. Inside the GUI, and down into the engine and the
// core, code calls code directly.
//
// One line per hook, naming who fills it (from the start function of the
// service or module that owns its target) and the neutral result; an empty
// hook is a code guard at the call and gives that result.
//
// None yet.
