#include "engine/sound/sound_file_types.h"

// Neutral until the sound file handlers exist.
void sndRegisterWaveLoader(void) {}
// Neutral until the sound file handlers exist.
void sndRegisterMP3Loader(void) {}
