#pragma once
// The system clipboard's text, as UTF-16. Through SDL's video subsystem when
// it starts (its headless drivers keep the text inside the process); when no
// video driver starts at all, an in-process clipboard of our own.

#include "core/types.h"

#include <string>

// Replaces the clipboard's content with the text; an empty text empties it.
// FALSE when the clipboard cannot be written.
BOOL osSetClipboardText(const std::u16string &wstrText);
// FALSE when the clipboard holds no text.
BOOL osGetClipboardText(std::u16string &wstrText);
// Changes whenever the clipboard's content changes, whoever changed it.
ULONG osGetClipboardSequence(void);
