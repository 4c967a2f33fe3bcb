/*
 * Keeps vertex and index bytes in memory and mirrors them into buffers of the graphics API. A
 * buffer enters the process-wide list in its constructor and leaves it in its destructor, and the
 * two walks over that list upload or release all buffers around a stop and start of the graphics
 * API. A buffer read from metadata gets its content first and then posts a task that runs Upload
 * on the main thread. The declarations at the end tie the read, assign and measure functions to
 * the class.
 */
#include "platform/gfx/vertex_buffers.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/meta/walk/clone.h"
#include "core/meta/types/declare.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_reader.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/walk/walker.h"
#include "core/resources/meta_read_position.h"
#include "core/errors/code_guard.h"
#include "platform/gfx/class_measuring.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/listed_walk.h"
#include "platform/gfx/stored_class_reading.h"
#include "platform/gfx/vertex_buffer_list.h"

CStaticStackArray<CVertexBuffer *> &gfxGetVertexBufferList(void) {
  static CStaticStackArray<CVertexBuffer *> apvb;
  return apvb;
}

std::mutex &gfxGetVertexBufferListMutex(void) {
  static std::mutex mx;
  return mx;
}

CVertexBuffer *gfxGetListedVertexBuffer(INDEX i) {
  // The count check and the read share one lock, so the list cannot shrink between them. The lock
  // ends with the return, and nothing here pins the buffer.
  std::lock_guard<std::mutex> lg(gfxGetVertexBufferListMutex());
  const CStaticStackArray<CVertexBuffer *> &apvb = gfxGetVertexBufferList();
  return i < apvb.Count() ? apvb[i] : nullptr;
}

CVertexBuffer::CVertexBuffer(void) {
  std::lock_guard<std::mutex> lg(gfxGetVertexBufferListMutex());
  CStaticStackArray<CVertexBuffer *> &apvb = gfxGetVertexBufferList();
  apvb.SetGrowStep(256);
  apvb.Push() = this;
}

namespace {
CListedWalkPins &Pins(void) {
  static CListedWalkPins lwp;
  return lwp;
}

// A walk's work on a buffer (the graphics layer, allocation) takes nothing
// below the list's level.
struct CNothingHeld {};

template <class F> void WalkBuffers(F fnVisit) {
  // The visitor gets the buffer alone; the two indices that the walk passes along are dropped.
  lwWalk(gfxGetVertexBufferListMutex(), gfxGetVertexBufferList(), Pins(), [] { return CNothingHeld(); },
         [&fnVisit](CVertexBuffer *pvb, INDEX, INDEX) { fnVisit(pvb); });
}
}  // namespace

// The buffer leaves the list before anything of it goes, waiting while a
// walk works on it.
CVertexBuffer::~CVertexBuffer() {
  lwUnlist(gfxGetVertexBufferListMutex(), gfxGetVertexBufferList(), Pins(), static_cast<const CVertexBuffer *>(this));
  ReleaseBuffer();
}

void CVertexBuffer::SetContent(GfxBufferType eType, SLONG slLength, const void *pvSource) {
  // The old content is freed before the copy, so pvSource must not point into this buffer's own
  // content. A length of 0 or less leaves the content empty but still sets the type. Nothing is
  // uploaded here.
  ReleaseBuffer();
  if (slLength > 0) {
    vb_aubContent.New(slLength);
    std::memcpy(vb_aubContent.sa_pArray, pvSource, size_t(slLength));
  }
  vb_eType = eType;
  vb_bNotOwned = FALSE;
}

void CVertexBuffer::Upload(SLONG slLength, SLONG slOffset) {
  const SLONG slSize = vb_aubContent.Count();
  // Empty content ends the call and leaves an existing API buffer as it is, so a buffer whose
  // content was dropped after its upload can be uploaded again without harm.
  if (slSize == 0) return;
  if (slLength == 0) slLength = slSize;
  // The sum is taken in SQUAD so that it cannot wrap. With 100 bytes of content, offset 60 and
  // length 40 pass and length 41 fails; length 0 with offset 60 fails too, as it became 100 above.
  if (CODEGUARD_FAILS(slLength > 0 && slOffset >= 0 && SQUAD(slOffset) + slLength <= slSize)) return;
  if (vb_ulBuffer != 0 && gfxGetBufferLength(vb_ulBuffer) == slSize &&
      gfxGetBufferType(vb_ulBuffer) == UBYTE(vb_eType)) {
    gfxWriteBuffer(vb_ulBuffer, vb_aubContent.sa_pArray + slOffset, slLength, slOffset);
  } else {
    // This drops the API buffer alone. ReleaseBuffer would also free the content that the next
    // line reads.
    ReleaseAPIBuffer();
    vb_ulBuffer = gfxCreateBuffer(slLength, UBYTE(vb_eType), vb_aubContent.sa_pArray);
  }
  // From here on the API buffer holds the only copy, and ReadBack(FALSE) can fetch it because the
  // content is empty.
  if (!md_bKeepEditData) vb_aubContent.Clear();
}

void CVertexBuffer::ReadBack(BOOL bForce) {
  if (vb_ulBuffer == 0 || (!bForce && vb_aubContent.Count() > 0)) return;
  const SLONG slSize = gfxGetBufferLength(vb_ulBuffer);
  const void *pv = gfxLockBuffer(vb_ulBuffer, GFX_READONLY, 0, 0);
  // A failed lock returns before the content is cleared, so the old bytes survive.
  if (pv == nullptr) return;
  vb_aubContent.Clear();
  vb_aubContent.New(slSize);
  if (slSize > 0) std::memcpy(vb_aubContent.sa_pArray, pv, size_t(slSize));
  gfxUnlockBuffer(vb_ulBuffer);
}

void CVertexBuffer::ReleaseAPIBuffer(void) {
  // Handle and flag are both reset below, so a second call does nothing and a buffer made later by
  // Upload counts as owned.
  if (vb_ulBuffer != 0 && !vb_bNotOwned) gfxReleaseBuffer(vb_ulBuffer);
  vb_ulBuffer = 0;
  vb_bNotOwned = FALSE;
}

void CVertexBuffer::ReleaseBuffer(void) {
  ReleaseAPIBuffer();
  vb_aubContent.Clear();
}

void CVertexBufferUploadTask::Execute(CResource *pres) { static_cast<CVertexBuffer *>(pres)->Upload(0, 0); }

// Each buffer is worked on outside the list's mutex, kept alive meanwhile.
void gfxUploadAllVertexBuffers(void) {
  WalkBuffers([](CVertexBuffer *pvb) { pvb->Upload(0, 0); });
}

void gfxReleaseAllVertexBuffers(void) {
  WalkBuffers([](CVertexBuffer *pvb) {
    // The bytes must be read back before the release, which would take the only copy of a buffer
    // without edit data. Content still in memory is kept and not read again.
    pvb->ReadBack(FALSE);
    pvb->ReleaseAPIBuffer();
  });
}

namespace {
// A void pointer has to go back to the type it came from, CObject, before the step down to
// CVertexBuffer; a direct cast would skip any pointer adjustment between the two.
CVertexBuffer *BufferOf(void *pvObject) { return static_cast<CVertexBuffer *>(static_cast<CObject *>(pvObject)); }

// The first version kept its values under names: a type byte, a size and
// that many bytes. The size is outside input: it must fit the bytes left.
void ReadFirstVersion(CVertexBuffer *pvb) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  UBYTE ubType = 0;
  mr.ReadRaw("Type", &ubType, 1);
  pvb->vb_eType = GfxBufferType(ubType);
  SLONG slSize = 0;
  mr.ReadInt("Size", slSize);
  if (slSize <= 0) return;
  // Checked before the allocation: a size of 500 with 200 bytes left throws and allocates nothing.
  if (slSize > mr.GetBytesLeft()) {
    throw QuorvelEngine::CFileException("Vertex buffer data is larger than its file.", mdGetReadStreamDescription());
  }
  pvb->vb_aubContent.New(slSize);
  mr.ReadRaw("Data", pvb->vb_aubContent.sa_pArray, slSize);
}

void VertexBufferRead(CMetaValueContext &mvc) {
  CDataType *pdtCurrent = mvc.mvc_pdtType;
  CDataType *pdtStored = gfxGetStoredClass(pdtCurrent);
  CVertexBuffer *pvb = BufferOf(mvc.mvc_pvValue);
  // The stored class may differ from the current one. Its base levels are read first, then its own
  // members in the form that its version calls for.
  gfxReadStoredBaseLevels(pdtStored, pdtCurrent, mvc.mvc_pvValue, mvc.mvc_ulMemberFlags);
  if (pdtStored->dt_slVersion < 2) {
    ReadFirstVersion(pvb);
  } else {
    gfxReadStoredOwnMembers(pdtStored, mvc.mvc_pvValue);
  }
  // Posted last, when the content is complete. Loading may run on another thread, so the upload is
  // not done here.
  resPostToMainThread(pvb, new (mdGetType<CVertexBufferUploadTask>()) CVertexBufferUploadTask);
}

// Copies never share an API buffer: the copy gets one of its own with the
// same bytes.
void VertexBufferAssign(CDataType *pdtDst, void *pvDst, CDataType *pdtSrc, const void *pvSrc, ULONG ulFlags) {
  // The general copy handles the declared members. The source may have dropped its content after
  // its upload, so the bytes for the new API buffer come from the source's API buffer below.
  mdCopyValueByKind(pdtDst, pvDst, pdtSrc, pvSrc, ulFlags);
  CVertexBuffer *pvbDst = BufferOf(pvDst);
  CVertexBuffer *pvbSrc = BufferOf(const_cast<void *>(pvSrc));
  if (pvbDst == pvbSrc || pvbSrc->vb_ulBuffer == 0) return;
  const SLONG slSize = gfxGetBufferLength(pvbSrc->vb_ulBuffer);
  const void *pv = gfxLockBuffer(pvbSrc->vb_ulBuffer, GFX_READONLY, 0, 0);
  if (pv == nullptr) return;
  pvbDst->vb_ulBuffer = gfxCreateBuffer(slSize, gfxGetBufferType(pvbSrc->vb_ulBuffer), pv);
  pvbDst->vb_bNotOwned = FALSE;
  gfxUnlockBuffer(pvbSrc->vb_ulBuffer);
}

// Memory use counts the API buffer's bytes as well.
void VertexBufferMeasure(CMetaValueContext &mvc) {
  gfxWalkClassMembers(mvc);
  const CVertexBuffer *pvb = BufferOf(mvc.mvc_pvValue);
  if (pvb->vb_ulBuffer != 0) mdAddWalkSize(gfxGetBufferLength(pvb->vb_ulBuffer));
}
}  // namespace

// Only the type and the content are declared as members. The API buffer's handle and ownership
// flag are not, which is why assigning and measuring need functions of their own.
MD_DECLARATIONS(Engine) {
  MD_ENUM(GfxBufferType, 0)
    MD_VALUE(GFX_SYSTEM, "System")
    MD_VALUE(GFX_STATIC, "Static")
    MD_VALUE(GFX_NOREAD, "No read")
  MD_END_ENUM()

  MD_CLASS(CVertexBuffer, CResource, 2)
    MD_MEMBER(GfxBufferType, vb_eType, 1, 0)
    MD_MEMBER(CStaticArray<UBYTE>, vb_aubContent, 2, 0)
    MD_OPERATION(MDF_READ, &VertexBufferRead)
    MD_OPERATION(MDF_SKIP, &gfxSkipStoredClass)
    MD_OPERATION(MDF_ASSIGN, &VertexBufferAssign)
    MD_OPERATION(MDF_MEASURE, &VertexBufferMeasure)
  MD_END_CLASS()

  MD_CLASS(CVertexBufferUploadTask, CResourceTask, 1)
  MD_END_CLASS()
}
