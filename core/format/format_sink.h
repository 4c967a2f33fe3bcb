#pragma once
// The sink that receives formatted text one character at a time, and the
// small writers every value formatter shares.

#include "core/types.h"

typedef void (*FormatSink)(char ch, void *pvData);

struct FormatOutput {
  FormatSink fo_pfSink;
  void *fo_pvData;

  void Put(char ch) const { fo_pfSink(ch, fo_pvData); }
  void Repeat(char ch, SLONG ct) const {
    for (SLONG i = 0; i < ct; i++) fo_pfSink(ch, fo_pvData);
  }
  void Write(const char *pch, SLONG ct) const {
    for (SLONG i = 0; i < ct; i++) fo_pfSink(pch[i], fo_pvData);
  }
};
