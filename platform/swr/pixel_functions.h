#pragma once
// The rasterizer's pixel functions: each shades the pixel that the
// rasterizer's state describes (ras_rs) and takes no arguments.

// General and GUI drawing: depth test, texture, colour, alpha test, blend.
void rasPixelDefault(void);
// Shadow-map depth behind a texture mask (alpha of at least 128 writes).
void rasPixelDepthMasked(void);
// Shadow-map depth: the nearer of stored and new.
void rasPixelDepthMin(void);
// Light-map bakers: one texel lit from the world position and normal that
// arrive as attributes 2 and 1, with the constants the bakers load.
void rasPixelBakeDirectional(void);
void rasPixelBakeOcclusion(void);
void rasPixelBakePointLight(void);
