#include "engine/sound/movie_frame_conversion.h"

// Neutral until the movie frames exist: the destination stays as it was.
void movConvertYUVFrame(const void *, void *, PIX, PIX, GfxColorFormat, GfxColorFormat) {}
