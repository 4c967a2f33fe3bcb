#pragma once
// Command handlers: named tables of commands ("Command.Accept"), each with an
// execute callback and an enabled test, and of the keyboard shortcuts that
// trigger them. Command routers decide which handlers see a command or a
// key; the context pointer they pass reaches the callbacks unchanged.
//
// Shortcut codes: the engine key code in bits 0-19; modifiers held in bits
// 25 (middle button), 26 (right button), 27 (left button), 28 (Space),
// 29 (Shift), 30 (Alt), 31 (Control). Alt+F4 is 0x40000054.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/strings/string.h"

class CCmdArgList;

enum CommandActivationEvent : SLONG {
  CAE_INVALID = 0,
  CAE_NONE = 1,
  CAE_KEYPRESS = 2,
  CAE_KEYHELD = 3,
  CAE_KEYRELEASE = 4,
  CAE_PRESSANDHELD = 5,
  CAE_PRESSANDRELEASE = 6,
};

enum CommandHandlerPriority : SLONG {
  CHP_DEFAULT = 1000,
  CHP_ACTIVE_EDITOR = 1000,
};

typedef ULONG (*GuiCommandExecute)(void *pvContext);
typedef BOOL (*GuiCommandEnabled)(void *pvContext);

class RegisteredCommand {
public:
  IDENT rc_idCommand;
  IDENT rc_idTooltip;
  GuiCommandExecute rc_pfExecute = nullptr;  // never null once registered
  GuiCommandEnabled rc_pfEnabled = nullptr;  // never null once registered
};

class CommandShortcut {
public:
  IDENT cs_idCommand;
  IDENT cs_idShortcut;
  CommandActivationEvent cs_caeEvent = CAE_INVALID;
  CCmdArgList *cs_pcalArgList = nullptr;  // owned by the handler
};

template <> struct ContainerElementType<RegisteredCommand> {
  static CDataType *Get(void) { return md_pdtTypeOf<RegisteredCommand>; }
};
template <> struct ContainerElementType<CommandShortcut> {
  static CDataType *Get(void) { return md_pdtTypeOf<CommandShortcut>; }
};

class CCommandHandler {
public:
  IDENT ch_idName;  // "CommandHandler.Super" ...
  CStaticStackArray<RegisteredCommand> ch_arcCommands;
  CStaticStackArray<CommandShortcut> ch_acsShortcuts;

  explicit CCommandHandler(IDENT idName = IDENT());
  ~CCommandHandler(void);
  CCommandHandler(const CCommandHandler &) = delete;
  CCommandHandler &operator=(const CCommandHandler &) = delete;

  // The search runs from the last registration (or below the bound) down;
  // the first entry of the command decides. A disabled entry gives 0 and no
  // other entry is tried. The bound receives the index of the entry used.
  ULONG ExecuteCommand(void *pvContext, IDENT idCommand, INDEX *piBound = nullptr,
                       const CCmdArgList *pcalArgs = nullptr);
  BOOL IsCommandEnabled(void *pvContext, IDENT idCommand, INDEX *piBound = nullptr);
  BOOL GetTooltip(void *pvContext, IDENT idCommand, CString &strTooltip, INDEX *piBound = nullptr);
  // The code bound to the first shortcut of the command; 0 without one.
  ULONG FindShortcutCode(void *pvContext, IDENT idCommand);
  // TRUE when a shortcut of the code and event executed its command.
  BOOL HandleShortcut(void *pvContext, ULONG ulCode, CommandActivationEvent cae);

private:
  INDEX FindCommand(IDENT idCommand, const INDEX *piBound) const;
};

// A null handler is a code guard. Either callback may be null (always 1).
void guiRegisterCommand(CCommandHandler *pch, const char *strCommand, const char *strTooltip, const char *strIgnored,
                        GuiCommandExecute pfExecute, GuiCommandEnabled pfEnabled);
// An empty name makes "<command> <number of the handler's shortcuts>".
void guiRegisterShortcut(CCommandHandler *pch, const char *strCommand, const char *strShortcut, ULONG ulCode,
                         CommandActivationEvent cae, const CCmdArgList *pcalArgs);
// Null is allowed.
void guiDeleteCommandHandler(CCommandHandler *pch);

// A row of a control's command table: the command, its description, what
// runs it, up to two shortcut codes (0: none) with the event they act on,
// and the name its shortcuts are registered under (empty: the default).
struct CommandTableRow {
  const char *ctr_strCommand;
  const char *ctr_strDescription;
  GuiCommandExecute ctr_pfExecute;
  ULONG ctr_aulKeys[2];
  CommandActivationEvent ctr_cae = CAE_KEYPRESS;
  const char *ctr_strShortcutName = "";
};
// Makes the handler with every row's command, then every row's shortcuts in
// the table's order. A handler that exists already is left as it is: every
// type derived from a control runs the control's set-up.
void guiRegisterCommandTable(IDENT idHandler, const CommandTableRow *pctr, INDEX ctRows);
template <INDEX N> void guiRegisterCommandTable(IDENT idHandler, const CommandTableRow (&actr)[N]) {
  guiRegisterCommandTable(idHandler, actr, N);
}

// The command-handler table (locked): every call makes a new handler.
CCommandHandler *guiGetCommandHandler(IDENT idHandler);
// The first handler of the name, or null.
CCommandHandler *guiFindCommandHandler(IDENT idHandler);
void guiListCommandHandlers(CStaticStackArray<IDENT> &aidOut);
// Deletes every handler of the table (the GUI module's service stop).
void guiFreeCommandHandlers(void);
