#pragma once
// Messages carry their translation key and default text: "Key=Default text".
// Every message that the system shows or logs goes through strTranslate.

// The text to use for a message: the default text after the first "=" (the
// message unchanged when it has no "=", or is "=" alone). The translation
// tables take over this lookup when they are loaded.
const char *strTranslate(const char *strMessage);
