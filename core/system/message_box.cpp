/*
 * Shows an error box through the OS layer, calling the enter and leave hooks around it only when
 * both are set.
 */
#include "core/system/message_box.h"

#include "core/errors/code_guard.h"
#include "core/hooks.h"
#include "os/os_message_box.h"

void sysShowMessageBox(const char *strText) {
  if (strText == nullptr) strText = "";
  const bool bBracket =
      !CODEGUARD_FAILS(sys_pfEnterSystemMessageBox != nullptr && sys_pfLeaveSystemMessageBox != nullptr);
  if (bBracket) sys_pfEnterSystemMessageBox();
  osShowErrorMessageBox("Message", strText);
  if (bBracket) sys_pfLeaveSystemMessageBox();
}
