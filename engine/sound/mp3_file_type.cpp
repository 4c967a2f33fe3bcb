#include "engine/sound/mp3_file_type.h"

// Neutral until the MP3 decoder exists.
void sndRegisterMP3Loader(void) {}
