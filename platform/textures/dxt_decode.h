#pragma once
// Block-compressed (S3TC) textures: DXT1, DXT3 and DXT5 blocks back into
// 32-bit pixels 0xAARRGGBB, and asking the graphics API to compress.

#include "platform/gfx/gfx_types.h"

// One image (one mip level) of the given size in GFX_RGBc (DXT1),
// GFX_RGBcA (DXT3) or GFX_RGBAc (DXT5); other formats write nothing. The
// caller makes sure the blocks cover max(width, 4) x max(height, 4).
void imgDecodeDXT(const void *pvBlocks, ULONG *pulPixels, INDEX iWidth, INDEX iHeight, GfxColorFormat eFormat);
// (row length / 4) x (height / 4) blocks, rows of the given length.
void imgDecodeDXT1Blocks(const void *pvBlocks, ULONG *pulPixels, INDEX iRowLength, INDEX iHeight);
void imgDecodeDXT3Blocks(const void *pvBlocks, ULONG *pulPixels, INDEX iRowLength, INDEX iHeight);
void imgDecodeDXT5Blocks(const void *pvBlocks, ULONG *pulPixels, INDEX iRowLength, INDEX iHeight);
// FALSE below 4 x 4; otherwise the graphics API compresses the mip chain
// of the pixels into the blocks (where it can).
BOOL imgCompressDXT(const ULONG *pulPixels, void *pvBlocks, INDEX iWidth, INDEX iHeight, GfxColorFormat eFormat,
                    BOOL bFast);
