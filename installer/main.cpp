// The Setup executable's entry: the installer and the uninstaller in one.

#include "installer/startup.h"

int main(int argc, char **argv) { return insRunSetup(argc, argv); }
