#pragma once
// The sample installer's pictures, drawn by code from a seed: the same seed
// gives the same pixels.

#include <cstdint>

#include "tools/skin/skin_images.h"

// The tall picture down the left of the welcome and finishing pages, 163 x 330.
CSkinImage smpDrawLogo(uint32_t ulSeed);
// The picture in the pages' header, 48 x 48.
CSkinImage smpDrawSmallLogo(void);
// The start menu's background, 500 x 375; its buttons stand in the panel on
// the right (x 290 to 470, y 140 to 290).
CSkinImage smpDrawMenu(uint32_t ulSeed);
