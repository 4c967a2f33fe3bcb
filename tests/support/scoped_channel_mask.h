#pragma once
// Sets a console channel's mask for the life of the object and puts back the
// mask it had, so a test that wants to see (or hide) a kind of line leaves
// the channels as the next test expects them.
//
//   CScopedChannelMask scm(0, CMT_ERROR);

#include "core/log/console.h"

class CScopedChannelMask {
public:
  CScopedChannelMask(INDEX iChannel, ULONG ulMask) : scm_iChannel(iChannel), scm_ulSaved(conGetChannelMask(iChannel)) {
    conSetChannelMask(iChannel, ulMask);
  }
  ~CScopedChannelMask(void) { conSetChannelMask(scm_iChannel, scm_ulSaved); }
  CScopedChannelMask(const CScopedChannelMask &) = delete;
  CScopedChannelMask &operator=(const CScopedChannelMask &) = delete;

private:
  INDEX scm_iChannel;
  ULONG scm_ulSaved;
};
