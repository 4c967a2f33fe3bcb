#pragma once
// Messages carry their translation key and default text: "Key=Default text".
// Every message that the system shows or logs goes through strTranslate.

// The text to use for a message: its key's text in the loaded translation
// tables (core/translation/translation.h), else the default text after the
// first "=" (the message unchanged when it has no "=", or is "=" alone).
const char *strTranslate(const char *strMessage);
