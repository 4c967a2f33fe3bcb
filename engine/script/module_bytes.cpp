#include "engine/script/module_bytes.h"

#include <algorithm>
#include <string>

#include "engine/script/short_string.h"

CModuleBytes::CModuleBytes(CStream &strm) : mb_strm(strm), mb_slStart(strm.GetPos()) {
  const SLONG ct = strm.GetSize() - mb_slStart;
  const UBYTE *pub = nullptr;
  if (ct > 0 && strm.strm_pimp->PeekInPlace(pub, ct) == ct) {
    mb_bInPlace = TRUE;
  } else if (ct > 0) {
    mb_aubCopy.resize(size_t(ct));
    strm.Read(mb_aubCopy.data(), ct);
    strm.SetPos(mb_slStart);
    pub = mb_aubCopy.data();
  }
  mb_pubBegin = mb_pubAt = pub;
  mb_pubEnd = pub != nullptr ? pub + ct : pub;
}

IDENT CModuleBytes::Ident(void) {
  const SLONG ct = TextLength();
  const CHAR *pch = reinterpret_cast<const CHAR *>(Take(ct));
  // The text ends at its first NUL, as a short string read into a buffer.
  constexpr SLONG CT_SHORT = 256;
  if (ct < CT_SHORT) {
    CHAR achText[CT_SHORT];
    memcpy(achText, pch, size_t(ct));
    achText[ct] = 0;
    return IDENT::FromText(achText);
  }
  return IDENT::FromText(std::string(pch, size_t(ct)).c_str());
}

void CModuleBytes::Finish(void) {
  mb_strm.SetPos(mb_slStart + SLONG(mb_pubAt - mb_pubBegin));
  // A copy was counted when the stream read it.
  if (mb_bInPlace) filCountBytesRead(SLONG(mb_pubAt - mb_pubBegin));
}

void CModuleBytes::Rewind(void) { mb_strm.SetPos(mb_slStart + SLONG(mb_pubAt - mb_pubBegin)); }

void CModuleBytes::Reread(SLONG ct) {
  Rewind();
  // One byte past the end is enough for the stream to fail.
  std::vector<UBYTE> aub(size_t(std::min(ct, Left() + 1)));
  mb_strm.Read(aub.data(), ct);
  mb_strm.Throw("EOF reached!");
}

void CModuleBytes::RereadChunk(const CChunkID &cid) {
  Rewind();
  mb_strm.ExpectChunkID(cid);
  mb_strm.Throw("EOF reached!");
}

void CModuleBytes::RereadText(void) {
  Rewind();
  CString str;
  strReadShortString(mb_strm, str);
  mb_strm.Throw("EOF reached!");
}
