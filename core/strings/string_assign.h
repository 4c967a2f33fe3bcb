#pragma once
// Assigning a text of known length to a string, inline for callers that
// assign one short text after another (a token's text for every token): the
// text goes into the buffer the string has whenever that buffer keeps for it.

#include "core/memory/heap.h"
#include "core/strings/string_buffer.h"

// Puts the text into the string's own buffer when the buffer keeps for its
// length (see strBufferKeeps); false, the string unchanged, when it does not.
[[gnu::always_inline]] inline BOOL strAssignIntoBuffer(CString &str, const CHAR *pchText, INDEX ctChars) {
  CHAR *pchBuffer = str.str_pchBuffer;
  if (ctChars <= 0 || pchText == nullptr || pchBuffer == strSharedEmpty() ||
      !strBufferKeeps(heapUsableSizeInUse(heapLoadHeader(pchBuffer)), size_t(ctChars) + 1)) {
    return FALSE;
  }
  strMoveShortText(pchBuffer, pchText, ctChars);
  pchBuffer[ctChars] = 0;
  strTrackIfOn(pchBuffer, ctChars);
  return TRUE;
}

// As CString::AssignText with a length.
[[gnu::always_inline]] inline void strAssignText(CString &str, const CHAR *pchText, INDEX ctChars) {
  if (!strAssignIntoBuffer(str, pchText, ctChars)) str.AssignText(pchText, ctChars);
}

// How many bytes the padded assignment below may read from a text.
constexpr INDEX STR_TEXT_PADDING = 16;
// Every buffer of the heap has room for them; one of the smallest chunk,
// which every short text gets, keeps for every text shorter than them.
static_assert(HEAP_MIN_CHUNK - HEAP_WORD >= size_t(STR_TEXT_PADDING), "a buffer holds a padded copy");
static_assert(size_t(STR_TEXT_PADDING) >= sizeof(ULONG), "a buffer holds a text word");
static_assert(strBufferKeeps(HEAP_MIN_CHUNK - HEAP_WORD, 2) &&
                  strBufferKeeps(HEAP_MIN_CHUNK - HEAP_WORD, size_t(STR_TEXT_PADDING)),
              "the smallest buffer keeps for every short text");

// Whether the buffer under the heap header keeps for a text shorter than
// STR_TEXT_PADDING: a buffer of the smallest chunk always does.
[[gnu::always_inline]] inline BOOL strShortBufferKeeps(size_t slHeader, INDEX ctChars) {
  return (slHeader & ~HEAP_SIZE_FLAGS) == HEAP_MIN_CHUNK ||
         strBufferKeeps(heapUsableSizeInUse(slHeader), size_t(ctChars) + 1);
}

// As strAssignText, for a text of at least one character that lies outside
// the string and can be read STR_TEXT_PADDING bytes from its start whatever
// its length: a shorter one goes into the buffer with one copy of that many
// bytes, the bytes after its terminator left as they come.
[[gnu::always_inline]] inline void strAssignPaddedText(CString &str, const CHAR *pchText, INDEX ctChars) {
  CHAR *pchBuffer = str.str_pchBuffer;
  if (ctChars >= STR_TEXT_PADDING || pchBuffer == strSharedEmpty()) {
    strAssignText(str, pchText, ctChars);
    return;
  }
  if (!strShortBufferKeeps(heapLoadHeader(pchBuffer), ctChars)) {
    strAssignText(str, pchText, ctChars);
    return;
  }
  __builtin_memcpy(pchBuffer, pchText, size_t(STR_TEXT_PADDING));
  pchBuffer[ctChars] = 0;
  strTrackIfOn(pchBuffer, ctChars);
}

// As strAssignText, for a text of one to three characters given as one word
// that holds them in its low bytes, in order, and zero above them: the text
// and its terminator go into the buffer with one store. Every buffer of the
// heap has room for the word.
[[gnu::always_inline]] inline void strAssignShortWord(CString &str, ULONG ulText, INDEX ctChars) {
  CHAR *pchBuffer = str.str_pchBuffer;
  if (pchBuffer != strSharedEmpty() && strShortBufferKeeps(heapLoadHeader(pchBuffer), ctChars)) {
    __builtin_memcpy(pchBuffer, &ulText, sizeof(ulText));
    strTrackIfOn(pchBuffer, ctChars);
    return;
  }
  CHAR achText[sizeof(ulText)];
  __builtin_memcpy(achText, &ulText, sizeof(ulText));
  str.AssignText(achText, ctChars);
}
