#pragma once
// The engine's start-up and shut-down call into subsystems that fill these
// hooks from their static initialisers once they are built: the graphics
// and input layer, the script runtime, the renderer, sound and force
// feedback. A hook that is still empty is skipped and gives the neutral
// result (nothing registered, nothing started, force feedback unavailable).

#include "core/strings/string.h"
#include "core/types.h"

// The engine's own resource file types, in the order start-up registers
// them: script modules ("*.scm"), TGA images, wave sounds, MP3 sounds. The
// text documents' type belongs to the core and is registered between the
// images and the sounds.
extern void (*eng_pfRegisterScriptModuleFile)(void);
extern void (*eng_pfRegisterTGALoader)(void);
extern void (*eng_pfRegisterWaveLoader)(void);
extern void (*eng_pfRegisterMP3Loader)(void);

// The default material attributes (buoyancy density 1000, friction 0.707,
// rolling friction 0.1, bounce 0.5477).
extern void (*eng_pfInitDefaultMaterialAttributes)(void);
// The null input device "None" and the keyboard-and-mouse device.
extern void (*eng_pfCreateDefaultInputDevices)(void);
// Starts a graphics API (0: the built-in stub table, no device); throws a
// CException on failure.
extern void (*eng_pfStartGraphicsAPI)(SLONG slAPI);
// Starts a sound back end (0: the silent table); throws a CException on
// failure.
extern void (*eng_pfStartSound)(SLONG slBackEnd);

// Force feedback: starts the device (FALSE when it is not available; the
// out word is set to 0 by the caller), names the project file for the
// attached device (empty when none) and loads a project (FALSE on failure);
// the shut-down is harmless when it never started.
extern BOOL (*eng_pfStartForceFeedback)(void *&pvInstance, ULONG &ulOut);
extern CString (*eng_pfGetForceFeedbackProjectForDevice)(void);
extern BOOL (*eng_pfLoadForceFeedbackProject)(const CString &strProject);
extern void (*eng_pfShutdownForceFeedback)(void);
