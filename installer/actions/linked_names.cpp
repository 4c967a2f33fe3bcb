#include "installer/actions/linked_names.h"

#include "core/format/translate.h"

CString insLinkedNameWords(void) {
  return strTranslate(
      "ZODUInstaller.ErrorLinkedName=A symbolic link has this name; the installer writes nothing through it.");
}
