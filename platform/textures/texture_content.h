#pragma once
// The stored content of base textures: its layouts (every face's mip chain
// in the content format, or those packed with zlib), building it from
// pixels, packing and unpacking it, the pixel buffer made from it, and
// bringing content of older class versions up to date.

#include "platform/textures/base_texture.h"

// The class version of base textures.
constexpr INDEX TEX_CLASS_VERSION = 9;

// Bytes of the unpacked content: one chain per face in the content format.
SQUAD texGetUnpackedSize(CBaseTexture *ptex);
// Bytes that packing compresses: the chains for block formats, else the top
// level of every face at 3 (RGB8) or 4 bytes per pixel.
SQUAD texGetPackingSourceSize(CBaseTexture *ptex);
// Pixels of the pixel buffer: one RGBA8 chain per face.
SQUAD texGetPixelBufferPixels(CBaseTexture *ptex);

// Replaces the content with the pixels' top levels (the next face starts
// width x height pixels further, or one RGBA8 chain further when
// bChainStride) and rebuilds the lower levels.
void texBuildContent(CBaseTexture *ptex, const ULONG *pulPixels, BOOL bChainStride);
// Takes an RGBA8 chain whose top level holds the pixels as the content of a
// one-face texture kept in a 32-bit format, and builds the levels below.
void texTakeChainContent(CBaseTexture *ptex, CStaticArray<UBYTE> &aubChain);
void texPackContent(CBaseTexture *ptex);
// Unpacks packed content into a buffer of texGetUnpackedSize bytes and
// rebuilds the mip levels; FALSE when the data do not inflate to the size
// the shape asks for (the buffer is then not whole).
BOOL texUnpackContent(CBaseTexture *ptex, UBYTE *pubDestination);
// The content as unpacked chains: the content itself, or the buffer that it
// was unpacked into (freed by the caller with memFreeRaw). Null when packed
// content could not be unpacked. Without bLowerLevels a buffer holds only
// every face's top level in its place, the levels below it left unbuilt.
const UBYTE *texGetUnpackedContent(CBaseTexture *ptex, UBYTE *&pubTemporary, BOOL bLowerLevels = TRUE);
// Frees what the file check kept inflated; whatever replaces or frees the
// content calls it.
void texDropInflatedContent(CBaseTexture *ptex);
// Builds the pixel buffer from the content.
void texLoadPixels(CBaseTexture *ptex);
// Brings content of an older read version to the current one.
void texMigrateContent(CBaseTexture *ptex);
// Throws a file exception naming the file when the stored content cannot
// hold what the texture's shape asks for; checked before anything of that
// size is allocated. Packed content of the current version that passes is
// kept inflated for the first upload.
void texCheckStoredContent(CBaseTexture *ptex, const CString &strFileName);
