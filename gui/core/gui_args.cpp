/*
 * Keeps the arguments of nested GUI calls on one process-wide stack and hands them out by index.
 * Appends and reads both find their list through CurrentList: the top of the stack, or a holder's
 * list while CBoundList has it bound. Argument turns a missing list or a bad index into a flag
 * kept per stack depth, so a push, its reads, guiArgumentsOk and the pop belong together. Lists
 * outside the stack are made, copied and deleted by guiNewArgumentList, guiCopyArgumentList and
 * guiDeleteArgumentList, on which CCmdArgHolder is built.
 */
#include "gui/core/gui_args.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "gui/core/nodes/gui_record.h"

namespace {
constexpr INDEX CAL_GROW_STEP = 16;

// The process-wide argument state. The flag of depth d belongs to the list
// that makes the stack d deep (depth 0: the empty stack).
struct GuiArgumentState {
  CStaticStackArray<CCmdArgList> gas_acalStack;
  CStaticStackArray<BOOL> gas_abReadFailed;
  CCmdArgList *gas_pcalBound = nullptr;  // replaces the top while a holder appends

  GuiArgumentState(void) {
    gas_acalStack.SetGrowStep(CAL_GROW_STEP);
    gas_abReadFailed.SetGrowStep(CAL_GROW_STEP);
    // Depth 0 needs its flag before any push, because a read on the empty stack writes one too.
    gas_abReadFailed.Push() = FALSE;
  }
};

GuiArgumentState &ArgumentState(void) {
  static GuiArgumentState gas;
  return gas;
}

BOOL &ReadFailed(void) {
  GuiArgumentState &gas = ArgumentState();
  return gas.gas_abReadFailed[gas.gas_acalStack.Count()];
}

CCmdArgList *CurrentList(void) {
  GuiArgumentState &gas = ArgumentState();
  // The bound list wins even when the stack is empty, so a holder can be filled outside any
  // message.
  if (gas.gas_pcalBound != nullptr) return gas.gas_pcalBound;
  if (gas.gas_acalStack.Count() == 0) return nullptr;
  return &gas.gas_acalStack[gas.gas_acalStack.Count() - 1];
}

// Pushes a list that has no arguments, whatever the slot held before.
CCmdArgList &PushEmptyList(void) {
  GuiArgumentState &gas = ArgumentState();
  CCmdArgList &cal = gas.gas_acalStack.Push();
  cal.cal_avarVariants.ssa_ctUsed = 0;
  // A pop leaves the flags in place, so this grows only at a new greatest depth: the first push to
  // depth 1 finds one flag and adds a second, a later push to depth 1 finds two and just clears
  // the old one.
  if (gas.gas_abReadFailed.Count() <= gas.gas_acalStack.Count()) gas.gas_abReadFailed.Push();
  gas.gas_abReadFailed[gas.gas_acalStack.Count()] = FALSE;
  return cal;
}

void Append(const CVariant &vnt) {
  CCmdArgList *pcal = CurrentList();
  if (CODEGUARD_FAILS(pcal != nullptr)) return;
  pcal->cal_avarVariants.Push(vnt);
}

// The argument, or null with the flag set.
const CVariant *Argument(INDEX iArgument) {
  const CCmdArgList *pcal = CurrentList();
  if (pcal == nullptr || iArgument < 0 || iArgument >= pcal->cal_avarVariants.Count()) {
    ReadFailed() = TRUE;
    return nullptr;
  }
  return &pcal->cal_avarVariants[iArgument];
}

void CopyArguments(CCmdArgList &calTo, const CCmdArgList &calFrom) {
  for (INDEX i = 0; i < calFrom.cal_avarVariants.Count(); i++) calTo.cal_avarVariants.Push(calFrom.cal_avarVariants[i]);
}

// Makes the holder's list current while one argument is appended.
class CBoundList {
public:
  explicit CBoundList(CCmdArgList *pcal) : bl_pcalOuter(ArgumentState().gas_pcalBound) {
    ArgumentState().gas_pcalBound = pcal;
  }
  // Goes back to the former binding instead of null, so bindings can nest.
  ~CBoundList(void) { ArgumentState().gas_pcalBound = bl_pcalOuter; }
  CBoundList(const CBoundList &) = delete;
  CBoundList &operator=(const CBoundList &) = delete;

private:
  CCmdArgList *bl_pcalOuter;
};
}  // namespace

CCmdArgList::CCmdArgList(void) { cal_avarVariants.SetGrowStep(CAL_GROW_STEP); }

CCmdArgHolder::CCmdArgHolder(void) : cah_pcalList(guiNewArgumentList()) {}

CCmdArgHolder::CCmdArgHolder(const CCmdArgHolder &cah) : cah_pcalList(guiCopyArgumentList(cah.cah_pcalList)) {
  // A source without a list copies as null; the new holder still gets an empty list to append to.
  if (cah_pcalList == nullptr) cah_pcalList = guiNewArgumentList();
}

CCmdArgHolder &CCmdArgHolder::operator=(const CCmdArgHolder &cah) {
  if (this == &cah) return *this;
  CCmdArgList *pcalNew = cah.cah_pcalList != nullptr ? guiCopyArgumentList(cah.cah_pcalList) : guiNewArgumentList();
  guiDeleteArgumentList(cah_pcalList);
  cah_pcalList = pcalNew;
  return *this;
}

CCmdArgHolder::~CCmdArgHolder(void) {
  guiDeleteArgumentList(cah_pcalList);
  cah_pcalList = nullptr;
}

CCmdArgHolder CCmdArgHolder::FromIndex(INDEX i) {
  CCmdArgHolder cah;
  cah.AddArgument(CVariant::FromIndex(i));
  return cah;
}

CCmdArgHolder CCmdArgHolder::FromString(const char *str) {
  CCmdArgHolder cah;
  cah.AddString(str);
  return cah;
}

void CCmdArgHolder::AddArgument(const CVariant &vnt) {
  // Bound until this function returns, so the ordinary push below lands in the holder's own list.
  CBoundList bl(cah_pcalList);
  guiPushArgument(vnt);
}

void CCmdArgHolder::AddString(const char *str) {
  CBoundList bl(cah_pcalList);
  guiPushArgumentString(str);
}

void guiPushArguments(void) { PushEmptyList(); }

void guiPushArgumentsCopy(const CCmdArgList *pcal) {
  // The source may be a list of the stack itself, which the push may move.
  if (pcal == nullptr) {
    PushEmptyList();
    return;
  }
  CCmdArgList calCopy;
  CopyArguments(calCopy, *pcal);
  CopyArguments(PushEmptyList(), calCopy);
}

void guiPopArguments(void) {
  GuiArgumentState &gas = ArgumentState();
  if (CODEGUARD_FAILS(gas.gas_acalStack.Count() > 0)) return;
  // The popped slot keeps its storage but lets its values go now, so that no
  // resource stays referenced by a finished call.
  CStaticStackArray<CVariant> &avar = gas.gas_acalStack[gas.gas_acalStack.Count() - 1].cal_avarVariants;
  for (INDEX i = 0; i < avar.Count(); i++) avar[i] = CVariant();
  // Lowering the count runs no destructors, which is why the values are overwritten first; the
  // storage stays for the next push to this depth.
  avar.ssa_ctUsed = 0;
  gas.gas_acalStack.ssa_ctUsed--;
}

BOOL guiArgumentsOk(void) {
  BOOL &bFailed = ReadFailed();
  const BOOL bOk = !bFailed;
  // Asking clears the flag, so a second call reports only on reads made since the first.
  bFailed = FALSE;
  return bOk;
}

void guiPushArgument(const CVariant &vnt) { Append(vnt); }
void guiPushArgumentIndex(INDEX i) { Append(CVariant::FromIndex(i)); }
void guiPushArgumentString(const char *str) { Append(CVariant::FromString(str)); }
void guiPushArgumentPointer(const CMetaPointer &mp) { Append(CVariant::FromMetaPointer(mp)); }
void guiPushArgumentHandle(const CMetaHandle &mh) { Append(CVariant::FromHandle(mh)); }

CVariant guiGetArgument(INDEX iArgument) {
  const CVariant *pvar = Argument(iArgument);
  return pvar != nullptr ? *pvar : CVariant();
}

INDEX guiGetArgumentCount(void) {
  const CCmdArgList *pcal = CurrentList();
  if (pcal == nullptr) {
    // A missing list is a failed read, while a list without arguments also gives 0 but leaves the
    // flag alone.
    ReadFailed() = TRUE;
    return 0;
  }
  return pcal->cal_avarVariants.Count();
}

INDEX guiGetArgumentIndex(INDEX iArgument) {
  const CVariant *pvar = Argument(iArgument);
  if (pvar == nullptr) return 0;
  // A wrong type sets the flag but does not end the read: the caller still gets what GetIndex
  // returns, whereas the string read gives an empty string.
  if (!pvar->IsIndex()) ReadFailed() = TRUE;
  return pvar->GetIndex();
}

CString guiGetArgumentString(INDEX iArgument) {
  const CVariant *pvar = Argument(iArgument);
  if (pvar == nullptr) return CString();
  if (!pvar->IsString()) {
    ReadFailed() = TRUE;
    return CString();
  }
  return pvar->GetString();
}

CMetaPointer guiGetArgumentPointer(INDEX iArgument) {
  const CVariant *pvar = Argument(iArgument);
  if (pvar == nullptr) return CMetaPointer();
  return pvar->GetMetaPointer();
}

CCmdArgList *guiNewArgumentList(void) { return guiNewRecord<CCmdArgList>(); }

CCmdArgList *guiCopyArgumentList(const CCmdArgList *pcal) {
  if (pcal == nullptr) return nullptr;
  CCmdArgList *pcalNew = guiNewArgumentList();
  CopyArguments(*pcalNew, *pcal);
  return pcalNew;
}

void guiDeleteArgumentList(CCmdArgList *pcal) { guiDeleteRecord(pcal); }

INDEX guiGetArgumentDepth(void) { return ArgumentState().gas_acalStack.Count(); }

void guiResetArguments(void) {
  while (guiGetArgumentDepth() > 0) guiPopArguments();
  ArgumentState().gas_pcalBound = nullptr;
  // The stack is empty by now, so this clears the flag of depth 0; the flags of greater depths are
  // cleared by the push that next reaches them.
  ReadFailed() = FALSE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CCmdArgList, 1)
    MD_MEMBER(CStaticStackArray<CVariant>, cal_avarVariants, 1, 0)
  MD_END_CLASS()
  MD_STRUCT(CCmdArgHolder, 1)
    MD_MEMBER(CCmdArgList *, cah_pcalList, 1, SMF_OWNED)
  MD_END_CLASS()
}
