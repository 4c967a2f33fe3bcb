#pragma once
// The reader of metadata items: one abstract interface with a binary and a
// text form. A reader consumes the items that a writer emitted, in the same
// order; every violation of the layout goes through Error, which throws with
// the position in the file.
//
// Counts and lengths read from a file are never trusted: CheckCount refuses a
// count that the bytes left in the stream could not hold, so that a damaged
// or edited file cannot make us allocate or loop far beyond its size.

#include <cstring>

#include "core/format/print.h"
#include "core/meta/files/meta_format.h"
#include "core/strings/string.h"
#include "core/types.h"

class CStream;

class CMetaReader {
public:
  CStream *mr_pstrm;        // the stream being read; not owned
  SLONG mr_slVersion = -1;  // the format version, -1 until the header is read

  explicit CMetaReader(CStream *pstrm) : mr_pstrm(pstrm) {}
  virtual ~CMetaReader(void) {}
  CMetaReader(const CMetaReader &) = delete;
  CMetaReader &operator=(const CMetaReader &) = delete;

  // The format version.
  virtual SLONG ReadHeader(void) = 0;
  // What closes the file: the end marker, or the header block's brace.
  virtual void Finish(void) = 0;
  virtual void ReadInt(const char *strLabel, SLONG &slValue) = 0;
  virtual void ReadString(const char *strLabel, CString &strValue) = 0;
  virtual void ReadKind(const char *strLabel, SLONG &slKind) = 0;
  virtual void ReadRaw(const char *strLabel, void *pvBuffer, SLONG ctBytes) = 0;
  virtual void BeginBlock(const char *strLabel, const char *strTag) = 0;
  virtual void EndBlock(void) = 0;
  // The count is at least 0 and no more than the bytes left.
  virtual void BeginList(const char *strLabel, const char *strTag, SLONG &ctCount) = 0;
  virtual void EndList(void) = 0;
  virtual SLONG GetVersion(void) { return mr_slVersion; }
  // TRUE when the stream starts like this form; consumes nothing.
  virtual BOOL Recognise(void) = 0;
  // Throws the form's format error with the position in the file.
  [[noreturn]] virtual void Error(const char *strMessage) = 0;

  // TRUE for the binary form, whose plain arrays may be read as one block.
  virtual BOOL ReadsRawBlocks(void) const = 0;
  // How many stored bytes one binary byte may shrink to at most in this form
  // (the text form writes a 4-byte integer as short as ":0" and a line end).
  virtual SLONG GetBytesPerStoredByte(void) const = 0;

  template <typename... Args> [[noreturn]] void ErrorF(const char *strFormat, const Args &...args) {
    ErrorText(strPrintF(strFormat, args...));
  }
  // Error, for callers that need to know it does not return.
  [[noreturn]] void ErrorText(const CString &strMessage);
  // Where in the stream the next item starts. A form that reads ahead has
  // taken the stream further; this is the position that items were read to.
  virtual SLONG GetPos(void);
  // The bytes between the position and the end of the stream.
  SLONG GetBytesLeft(void);
  // Errors unless 0 <= count and count elements of at least the given stored
  // size (binary bytes; 0 counts as 1) fit into the bytes left.
  void CheckCount(SLONG ctCount, SLONG slMinStoredSize);

  // ReadInt that returns the value. An integer that lies whole in the bytes
  // the form holds in hand is taken from there without a call into the
  // form: a file of many small objects is mostly such integers.
  SLONG TakeInt(const char *strLabel) {
    if (mr_pubEnd - mr_pubNext >= 4) {
      const SLONG sl = SLONG(mdGetLE32(mr_pubNext));
      mr_pubNext += 4;
      return sl;
    }
    SLONG sl = 0;
    ReadInt(strLabel, sl);
    return sl;
  }
  // ReadRaw of a few bytes: those that lie whole in the bytes in hand are
  // copied from there.
  void TakeRaw(const char *strLabel, void *pvBuffer, SLONG ctBytes) {
    if (ctBytes > 0 && mr_pubEnd - mr_pubNext >= ctBytes) {
      // A number's few bytes are moved in line, not by a library call.
      switch (ctBytes) {
        case 4: std::memcpy(pvBuffer, mr_pubNext, 4); break;
        case 8: std::memcpy(pvBuffer, mr_pubNext, 8); break;
        case 2: std::memcpy(pvBuffer, mr_pubNext, 2); break;
        case 1: std::memcpy(pvBuffer, mr_pubNext, 1); break;
        default: std::memcpy(pvBuffer, mr_pubNext, size_t(ctBytes)); break;
      }
      mr_pubNext += ctBytes;
      return;
    }
    ReadRaw(strLabel, pvBuffer, ctBytes);
  }
  // ReadString. A text that lies whole in the bytes in hand, read into a
  // string that holds none yet (a member of an object just made), goes
  // straight from there into a buffer of its own length.
  void TakeString(const char *strLabel, CString &strValue);
  // Whether a block without a tag leaves a mark in the stream (the text
  // form's braces); the binary form stores nothing for one.
  BOOL MarksUntaggedBlocks(void) const { return !ReadsRawBlocks(); }

protected:
  // The stream bytes a form has taken in hand and not handed out yet, in
  // their order; none for a form that reads item by item.
  const UBYTE *mr_pubNext = nullptr;
  const UBYTE *mr_pubEnd = nullptr;
};

// The reader of the file being read; null outside a read and while the
// dependencies of a file are loaded.
extern CMetaReader *md_pmrCurrentReader;
