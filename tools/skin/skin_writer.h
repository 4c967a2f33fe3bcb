#pragma once
// Writes the GUI's default skin under "<folder>/Content/QuorvelEditor2/Gui/
// Default/": the cursor sheet, the icon sheets, the folder picture, the
// pattern, the file icons texture and the four font files, all drawn by code
// or rasterised from the system's DejaVu fonts. The same input gives the
// same bytes. Needs the engine's metadata registered.

#include <string>

// The skin's folder under the output folder.
inline constexpr const char *SKIN_DEFAULT_FOLDER = "Content/QuorvelEditor2/Gui/Default/";
// Where Debian keeps the DejaVu fonts.
inline constexpr const char *SKIN_DEJAVU_FOLDER = "/usr/share/fonts/truetype/dejavu/";

// Writes every file; false with the reason in strError when one could not
// be written (a missing source font, a folder that cannot be made).
bool skinWriteAll(const std::string &strOutput, std::string &strError);
