/*
 * Recognises streams that begin as text and loads them into a resource file holding one CText.
 * Recognition only peeks, while loading takes just the description from the stream and reads the
 * content by that name.
 */
#include "core/resources/text_file_type.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/resources/resource_file.h"
#include "core/resources/text.h"
#include "core/text/char_class.h"

using QuorvelEngine::CException;

BOOL txtIsTextStream(CStream &strm) {
  UBYTE aubFirst[TXT_RECOGNISE_BYTES];
  const SLONG slLeft = strm.GetSize() - strm.GetPos();
  if (slLeft <= 0) return TRUE;
  const SLONG ctRead = strm.Peek(aubFirst, slLeft < TXT_RECOGNISE_BYTES ? slLeft : TXT_RECOGNISE_BYTES);
  // Byte-order marks must be tested before the loop, which refuses their bytes.
  if (ctRead >= 2 && ((aubFirst[0] == 0xFF && aubFirst[1] == 0xFE) || (aubFirst[0] == 0xFE && aubFirst[1] == 0xFF))) {
    return TRUE;
  }
  if (ctRead >= 3 && aubFirst[0] == 0xEF && aubFirst[1] == 0xBB && aubFirst[2] == 0xBF) return TRUE;
  for (SLONG i = 0; i < ctRead; i++) {
    const UBYTE ub = aubFirst[i];
    // Without a mark, 0xC3 at offset 10 refuses the stream; at offset 300 it goes unseen.
    if (ub >= 0x80) return FALSE;
    if (!strIsTextChar(CHAR(ub)) && ub != 0x0D && ub != 0x09 && ub != 0x20 && ub != 0x1F) return FALSE;
  }
  return TRUE;
}

BOOL CTextFileType::CanSave(CResourceFile *prf) {
  Ptr<CResource> pres = prf->GetDefaultResource();
  // The type test needs the resolved resource; resolving may yield null, hence the second null
  // test below.
  if (pres != nullptr && (pres->so_ulFlags & RSF_RESOLVE)) pres = static_cast<CResource *>(pres->Resolve());
  return pres != nullptr && CDataType::IsDerivedFrom(pres->mdGetDataType(), mdGetType<CText>());
}

BOOL CTextFileType::Recognise(CStream &strm) { return txtIsTextStream(strm); }

CResourceFile *CTextFileType::Load(CStream &strm) {
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  CText *ptxt = nullptr;
  try {
    ptxt = new (mdGetType<CText>()) CText;
    const CString strName = strm.GetDescription();
    CString strContent;
    strContent.LoadFromTextFile(strName.Text());
    ptxt->SetText(strContent.Text());
    // Reset after SetText, so a fresh text starts at 0 whatever filling it counted.
    ptxt->rs_sqChangeCount = 0;
    prf->SetFileName(strName.Text());
    prf->AddResource(ptxt, -1);
    // Markers are taken back by file name, so the file must be named and hold the text first.
    ptxt->AttachMarkers();
  } catch (const CException &) {
    // The text is deleted with the file once it is in it.
    if (ptxt != nullptr && !ptxt->IsInFile()) memDeleteObject(ptxt);
    memDeleteObject(prf);
    throw;
  }
  return prf;
}

void CTextFileType::FinalizeFile(CResourceFile *prf, INDEX, const CString &strTargetName) {
  resCopyFileForFinalization(prf->rf_strFileName, strTargetName);
}

CTextFileType *txtCreateTextFileType(void) {
  static CTextFileType *ptft = nullptr;
  // The constructor registers the handler, so a second object would register again.
  if (ptft == nullptr) ptft = new (mdGetType<CTextFileType>()) CTextFileType;
  return ptft;
}
