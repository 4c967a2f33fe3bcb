#pragma once
// Vertex and index buffers kept as resources: their bytes in memory,
// mirrored into a geometry buffer of the graphics API, stored in metadata
// files, uploaded on the main thread after loading, read back before the
// graphics API stops and uploaded again after it starts.

#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/main_thread_queue.h"
#include "core/resources/resource.h"
#include "platform/gfx/gfx_types.h"

class CVertexBuffer : public CResource {
public:
  MD_DECLARE_TYPE()
  // GFX_SYSTEM, GFX_STATIC or GFX_NOREAD, with GFX_INDEX16 or GFX_INDEX32
  // for index buffers.
  GfxBufferType vb_eType = GFX_STATIC;
  CStaticArray<UBYTE> vb_aubContent;
  ULONG vb_ulBuffer = 0;      // the API buffer; 0 = none
  BOOL vb_bNotOwned = FALSE;  // the API buffer is someone else's

  // Joins the list of vertex buffers.
  CVertexBuffer(void);
  // Releases the buffer and leaves the list.
  ~CVertexBuffer() override;

  void SetContent(GfxBufferType eType, SLONG slLength, const void *pvSource);
  // Writes the content into the API buffer, or makes a new one when size or
  // type differ; a length of 0 means the whole content. Without edit data
  // the content goes afterwards.
  void Upload(SLONG slLength, SLONG slOffset);
  // The API buffer's bytes as the content, when forced or when there is
  // none.
  void ReadBack(BOOL bForce);
  // Deletes an owned API buffer and frees the content.
  void ReleaseBuffer(void);
  // Deletes an owned API buffer and forgets it; the content stays.
  void ReleaseAPIBuffer(void);
};

// Uploads its resource on the main thread.
class CVertexBufferUploadTask : public CResourceTask {
public:
  MD_DECLARE_TYPE()
  void Execute(CResource *pres) override;
};

// Every live vertex buffer, in no particular order.
CStaticStackArray<CVertexBuffer *> &gfxGetVertexBufferList(void);

// After the graphics API started: every listed buffer gets its API copy.
void gfxUploadAllVertexBuffers(void);
// Before the graphics API stops: every listed buffer reads its API copy
// back and releases it.
void gfxReleaseAllVertexBuffers(void);
