/*
 * Collects pointers to records as their constructors run, and looks addresses up by a linear
 * search over that list.
 */
#include "core/modules/dynamic_module_symbols.h"

#include "core/containers/static_stack_array.h"
#include "core/text/compare.h"

namespace {
// The list is built on first use, so records constructed by other files' static initialisers find
// it ready whatever their order.
CStaticStackArray<CStaticSymbol *> &Symbols(void) {
  static CStaticStackArray<CStaticSymbol *> _sapss = [] {
    CStaticStackArray<CStaticSymbol *> sapss;
    sapss.SetGrowStep(16);
    return sapss;
  }();
  return _sapss;
}
}  // namespace

CStaticSymbol::CStaticSymbol(const char *strName, void *pvAddress) : ss_strName(strName), ss_pvAddress(pvAddress) {
  Symbols().Push(this);
}

void *CStaticSymbol::Find(const char *strName) {
  if (strName == nullptr) return nullptr;
  CStaticStackArray<CStaticSymbol *> &sapss = Symbols();
  for (INDEX i = 0; i < sapss.Count(); i++) {
    if (strCompareNoCase(sapss[i]->ss_strName, strName) == 0) return sapss[i]->ss_pvAddress;
  }
  return nullptr;
}
