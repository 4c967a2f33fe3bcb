/*
 * Gives the basic data types their value converters when the service starts. One converter serves
 * the whole-number types, and floats, strings, identifiers and times have one each. Register looks
 * a type up by name and leaves one that has a converter alone, so a second start changes nothing.
 */
#include "gui/dialogs/common/common_value_converters.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/service.h"
#include "gui/core/value_converters.h"

namespace {
void Register(const char *strType, CDataType *pdtConverter) {
  CDataType *pdt = mdFindDataTypeByName(strType);
  // A name without a registered type is skipped, and the remaining types still get their
  // converters.
  if (CODEGUARD_FAILS(pdt != nullptr)) return;
  // The registry outlives the group: raised again, the service finds its
  // own rows, which are no one's mistake to report.
  if (guiHasValueConverter(pdt)) return;
  guiRegisterValueConverter(pdt, pdtConverter);
}

void StartCommonValueConverters(void) {
  for (const char *str : {"SBYTE", "UBYTE", "SWORD", "UWORD", "SLONG", "ULONG", "INDEX", "PIX"}) {
    Register(str, mdGetType<CIntegerValueConverter>());
  }
  Register("FLOAT", mdGetType<CFloatValueConverter>());
  Register("CString", mdGetType<CStringValueConverter>());
  Register("IDENT", mdGetType<CIdentValueConverter>());
  Register("Time", mdGetType<CTimeValueConverter>());
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCommonValueConverters, "CommonValueConverters", "DovuvaDUZ", 0, 10, SST_AUTOMATIC,
            &StartCommonValueConverters, nullptr)
