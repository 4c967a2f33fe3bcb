#pragma once
// Message arguments. Messages, events and commands carry no parameters in
// their calls: the sender pushes a list on the process-wide argument stack,
// appends the arguments, sends, and pops the list. Handlers read the top list
// by index and then ask guiArgumentsOk whether every read succeeded.
//
// The stack may move its lists when it grows: never keep a pointer to a list
// that is on the stack.
//
// Every list on the stack has a read-error flag of its own (as has the empty
// stack), so a handler's failed read survives a nested message that pushes
// and pops a list of its own.
//
// GUI thread only; nothing here locks.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/variants/variant.h"
#include "core/strings/string.h"

class CCmdArgList {
public:
  CStaticStackArray<CVariant> cal_avarVariants;  // in the order appended

  CCmdArgList(void);
};

// The owner of one list. Appending to a holder never touches the stack.
class CCmdArgHolder {
public:
  CCmdArgList *cah_pcalList;  // created and deleted by the holder

  CCmdArgHolder(void);
  CCmdArgHolder(const CCmdArgHolder &cah);
  CCmdArgHolder &operator=(const CCmdArgHolder &cah);
  ~CCmdArgHolder(void);

  static CCmdArgHolder FromIndex(INDEX i);
  static CCmdArgHolder FromString(const char *str);
  void AddArgument(const CVariant &vnt);
  void AddString(const char *str);
};

template <> struct ContainerElementType<CCmdArgList> {
  static CDataType *Get(void) { return md_pdtTypeOf<CCmdArgList>; }
};

// The stack.
void guiPushArguments(void);
// A copy of the list's arguments; null pushes an empty list.
void guiPushArgumentsCopy(const CCmdArgList *pcal);
// The empty stack is a code guard.
void guiPopArguments(void);
// TRUE when no read of the current list failed since the flag was last
// cleared; clears it.
BOOL guiArgumentsOk(void);

// Appending to the current list; without one a code guard.
void guiPushArgument(const CVariant &vnt);
void guiPushArgumentIndex(INDEX i);
void guiPushArgumentString(const char *str);
void guiPushArgumentPointer(const CMetaPointer &mp);
void guiPushArgumentHandle(const CMetaHandle &mh);

// Reading from the current list; a failed read sets the flag.
CVariant guiGetArgument(INDEX iArgument);
INDEX guiGetArgumentCount(void);
INDEX guiGetArgumentIndex(INDEX iArgument);
CString guiGetArgumentString(INDEX iArgument);
CMetaPointer guiGetArgumentPointer(INDEX iArgument);

// Lists owned by whoever stores them.
CCmdArgList *guiNewArgumentList(void);
CCmdArgList *guiCopyArgumentList(const CCmdArgList *pcal);
void guiDeleteArgumentList(CCmdArgList *pcal);

// The number of lists on the stack.
INDEX guiGetArgumentDepth(void);
// Empties the stack and forgets the flags, keeping the storage; for the end
// of the GUI and for tests.
void guiResetArguments(void);
