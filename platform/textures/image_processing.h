#pragma once
// Operations on plain 32-bit images (rows from the top, pixels 0xAARRGGBB):
// 24-bit conversion, the 2 x 2 box filter and mip chains, downsampling, the
// 3 x 3 blur and sharpen filter, edge dilation and bilinear resampling.

#include "core/types.h"

// The longest mip chain of any image or texture, in levels. A side of
// IMG_MAX_CHAIN_SIDE is the largest whose chain still ends at 1 x 1; chains
// of larger images stop after the last level all the same.
constexpr INDEX IMG_MAX_MIP_LEVELS = 16;
constexpr INDEX IMG_MAX_CHAIN_SIDE = INDEX(1) << (IMG_MAX_MIP_LEVELS - 1);

// 24-bit (blue, green, red) to 32-bit with alpha 255; from the last pixel
// to the first, so the destination may start at the source.
void imgRGBToARGB(const UBYTE *pubRGB, ULONG *pulARGB, INDEX ctPixels);
// Drops the alpha byte; from the first pixel, so the destination may start
// at the source.
void imgARGBToRGB(const ULONG *pulARGB, UBYTE *pubRGB, INDEX ctPixels);
// The next mip level of an image.
void imgHalveImage(const ULONG *pulSource, ULONG *pulDestination, INDEX iWidth, INDEX iHeight);
// Given level 0 of each face at the start of its chain, writes every lower
// level (IMG_MAX_MIP_LEVELS at most); a cube's six chains follow each other.
void imgMakeMipmaps(ULONG *pulChain, INDEX iWidth, INDEX iHeight, BOOL bCube);
// Texels of a whole mip chain of that size (IMG_MAX_MIP_LEVELS at most).
SQUAD imgMipChainTexels(INDEX iWidth, INDEX iHeight);
// Width / factor x height / factor pixels, each the rounded mean of its
// block; a factor below 2 copies.
void imgDownsample(const ULONG *pulSource, ULONG *pulDestination, INDEX iWidth, INDEX iHeight, INDEX iFactor);
// Blur (strength 1 to 6) or sharpen (-1 to -6); source and destination may
// be the same image. A pitch or row count of 0 means the width or height.
void imgFilter3x3(INDEX iStrength, const ULONG *pulSource, ULONG *pulDestination, INDEX iWidth, INDEX iHeight,
                  INDEX iPitch, INDEX ctRows);
// Grows pixels with alpha into neighbours of alpha 0, in place.
void imgDilate(ULONG *pulImage, INDEX iWidth, INDEX iHeight);
// Bilinear, tiling the source repeat times across the destination; both
// destination sides must be at least 2 and both repeats positive.
void imgResample(const ULONG *pulSource, ULONG *pulDestination, INDEX iSourceWidth, INDEX iSourceHeight, FLOAT fRepeatU,
                 FLOAT fRepeatV, INDEX iWidth, INDEX iHeight);
