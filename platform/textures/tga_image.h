#pragma once
// TGA images: true-colour files (uncompressed or run-length, 24 or 32 bits,
// any origin corner) read into 32-bit pixels 0xAARRGGBB, rows from the top.

#include "core/containers/static_array.h"
#include "core/types.h"

class CStream;

// Reads the file at the virtual path; the pixels come from the raw engine
// heap (memFreeRaw). Throws a file exception naming the file when it is
// not a TGA this reader takes or its data are damaged.
ULONG *imgLoadTGA(const char *strFileName, INDEX &iWidth, INDEX &iHeight, BOOL &bHasAlpha);
// The same read into the top level of a 32-bit mip chain: the array is made
// anew for the whole chain, the levels below the image left to be built.
void imgLoadTGAChain(const char *strFileName, INDEX &iWidth, INDEX &iHeight, BOOL &bHasAlpha,
                     CStaticArray<UBYTE> &aubChain);
// Copies an image with an orientation change: 0 as is, 1 each row mirrored,
// 2 rows upside down, 3 turned by 180 degrees. Source and destination may
// be the same buffer.
void imgFlipImage(const ULONG *pulSource, ULONG *pulDestination, INDEX iWidth, INDEX iHeight, INDEX iMode);
// Whether the stream starts like an uncompressed TGA (no ID, no colour
// map, type 2 or 3); the stream does not move.
BOOL imgRecognizeTGA(CStream &strm);
