#pragma once
// Wave and MP3 sounds as resource files.

// Create and register the wave ("*.wav", "*.xwv") and the MP3 ("*.mp3",
// "*.mp2") file handlers. Engine start-up calls each once.
void sndRegisterWaveLoader(void);
void sndRegisterMP3Loader(void);
