#pragma once
// Where an archive's bytes come from: the archive's file, or memory. Reads
// through a source are bookkeeping and are not counted as bytes read by the
// file system's statistics; the entry streams count what they deliver.

#include "core/types.h"

class CZipSource {
public:
  virtual ~CZipSource(void) {}
  static void *operator new(size_t size);
  static void operator delete(void *pv);

  virtual SLONG GetSize(void) = 0;
  // Exactly ctBytes at the offset; throws when they are not all there.
  virtual void ReadAt(SLONG slOffset, void *pvBuffer, SLONG ctBytes) = 0;
  // Hint that the bytes at the offset will be read soon.
  virtual void Prefetch(SLONG slOffset, SLONG ctBytes) = 0;
  // Points at the bytes at the offset where the source holds them itself,
  // so that they need no copy: how many lie there in one piece (at least
  // one, at most ctMax), or 0 when they must be read. Valid until the
  // source's next use; throws as ReadAt does.
  virtual SLONG ViewAt(SLONG slOffset, SLONG ctMax, const UBYTE *&pub) {
    (void)slOffset;
    (void)ctMax;
    (void)pub;
    return 0;
  }
};

// A source over bytes that the caller keeps alive.
class CZipMemorySource : public CZipSource {
public:
  const UBYTE *zms_pubData;
  SLONG zms_slSize;

  CZipMemorySource(const void *pvData, SLONG slSize) : zms_pubData((const UBYTE *)pvData), zms_slSize(slSize) {}
  SLONG GetSize(void) override { return zms_slSize; }
  void ReadAt(SLONG slOffset, void *pvBuffer, SLONG ctBytes) override;
  void Prefetch(SLONG, SLONG) override {}
  SLONG ViewAt(SLONG slOffset, SLONG ctMax, const UBYTE *&pub) override;
};
