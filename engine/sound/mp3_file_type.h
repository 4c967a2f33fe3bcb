#pragma once
// MP3 sounds as resource files.

// Creates and registers the MP3 ("*.mp3", "*.mp2") file handler. Engine
// start-up calls it once.
void sndRegisterMP3Loader(void);
