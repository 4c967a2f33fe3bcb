#pragma once
// The process environment.

#include <string>

// The variable's value, or null when it is not set.
const char *osGetEnv(const char *strName);
// $HOME, else the home folder of the user's account entry; "/" as a last resort.
std::string osGetHomeFolder(void);
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::string osGetConfigFolder(void);
// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
std::string osGetDataFolder(void);
