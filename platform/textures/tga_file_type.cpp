/*
 * Turns a "*.tga" image into a resource file with a single texture. Recognition only peeks at the
 * first bytes; Load then has texLoadTGATexture decode the pixels, create the texture and queue its
 * upload, and wraps the result. The stream serves there just as the source of the file's name,
 * since the image reader opens that file itself.
 */
#include "platform/textures/tga_file_type.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_variable.h"
#include "core/paths/pattern_list.h"
#include "core/resources/resource_file.h"
#include "platform/textures/base_texture.h"
#include "platform/textures/texture_content.h"
#include "platform/textures/tga_image.h"
#include "platform/textures/texture_upload.h"

using QuorvelEngine::CException;
using QuorvelEngine::CFileException;

namespace {
// The sign test comes first because 0 & -1 is 0 and would pass; 64 & 63 gives 0, while 96 & 95
// leaves 64.
BOOL IsPow2(PIX pix) { return pix > 0 && (pix & (pix - 1)) == 0; }

// Run-length images: found by their name, as recognition proper looks for
// uncompressed ones only; without this they could never load.
BOOL IsRunLengthTGA(CStream &strm) {
  UBYTE aub[7] = {};
  if (strm.Peek(aub, 7) != 7) return FALSE;
  return aub[0] == 0 && aub[1] == 0 && aub[2] == 10 && aub[3] == 0 && aub[4] == 0 && aub[5] == 0 && aub[6] == 0;
}
}  // namespace

// Decided by name alone, so a file that passes still meets the exception in Save.
BOOL CTargaFileType::CanSave(CResourceFile *prf) { return prf != nullptr && MatchesName(prf->rf_strFileName); }

void CTargaFileType::Save(CResourceFile *) { throw QuorvelEngine::CSimpleException("Can't save tga files!"); }

BOOL CTargaFileType::MatchesName(const CString &strFileName) {
  return strMatchesPatternList(strFileName.Text(), "*.tga", ';');
}

BOOL CTargaFileType::Recognise(CStream &strm) { return imgRecognizeTGA(strm) || IsRunLengthTGA(strm); }

CResourceFile *CTargaFileType::Load(CStream &strm) {
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  try {
    Ptr<CTexture> ptex = texLoadTGATexture(strm);
    // Resolving may answer another object, so the file must receive the result and not the texture
    // first loaded.
    if (ptex->so_ulFlags & RSF_RESOLVE) ptex = static_cast<CTexture *>(static_cast<CResource *>(ptex->Resolve()));
    prf->AddResource(ptex, -1);
  } catch (const CFileException &ex) {
    // The new file is held by a plain pointer, so each handler deletes it before throwing on.
    memDeleteObject(prf);
    throw CFileException(ex);
  } catch (const CException &ex) {
    memDeleteObject(prf);
    // Other engine exceptions carry over their message and gain the stream's description as the
    // file name.
    throw CFileException(ex.GetMessage(), strm.GetDescription());
  }
  return prf;
}

// Works from the file name; the loaded texture and the platform index play no part.
void CTargaFileType::FinalizeFile(CResourceFile *prf, INDEX, const CString &strTargetName) {
  resCopyFileForFinalization(prf->rf_strFileName, strTargetName);
}

Ptr<CTexture> texLoadTGATexture(CStream &strm) {
  const CString strFileName = strm.GetDescription();
  INDEX iWidth = 0, iHeight = 0;
  BOOL bAlpha = FALSE;
  // Read straight into the top of the content's chain: both formats are
  // kept as 32-bit chains.
  CStaticArray<UBYTE> aubChain;
  imgLoadTGAChain(strFileName.Text(), iWidth, iHeight, bAlpha, aubChain);
  Ptr<CStaticTexture> ptex(new (mdGetType<CStaticTexture>()) CStaticTexture);
  // Both sides must be powers of two for mipmaps: 256x128 gets them, 256x100 does not.
  ptex->Create(iWidth, iHeight, bAlpha ? TXF_RGBA4 : TXF_RGB5,
               IsPow2(iWidth) && IsPow2(iHeight) ? ULONG(TXF_MIPMAPS) : 0);
  texTakeChainContent(ptex, aubChain);
  // Set before queueing, as on the main thread the upload runs at once.
  if (!md_bKeepEditData) ptex->SetFlags(TXF_RELEASE);
  texQueueUpload(ptex);
  return Ptr<CTexture>(ptex.Get());
}

void texRegisterTGALoader(void) {
  static CTargaFileType *ptft = nullptr;
  // The constructor registers the handler, so the static pointer keeps a second call from
  // registering another.
  if (ptft == nullptr) ptft = new (mdGetType<CTargaFileType>()) CTargaFileType;
}
