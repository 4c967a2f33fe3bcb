#include "engine/sound/sound_startup.h"

// Neutral until the sound library exists.
void sfxStartup(SLONG) {}
