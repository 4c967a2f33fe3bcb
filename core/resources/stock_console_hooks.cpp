// The console's binding stubs reach the stock's freeing and dumps through
// their hooks; these are part of the core, so the hooks are filled as soon as
// the program starts.

#include "core/meta/binding_stub_hooks.h"
#include "core/resources/proxy_maintenance.h"
#include "core/resources/stock_dump.h"
#include "core/resources/stock_free.h"

namespace {
struct StockConsoleHooks {
  StockConsoleHooks(void) {
    stb_pfDumpStock = &resDumpStock;
    stb_pfDumpStockCSV = &resDumpStockCSV;
    stb_pfFreeUnusedStock = &resFreeUnusedStock;
    stb_pfFreeUnusedStockTrivial = &resFreeUnusedStockTrivial;
    stb_pfFreeUnusedProxies = &resFreeUnusedProxies;
    stb_pfDumpResourceProxies = &resDumpResourceProxies;
  }
};
const StockConsoleHooks res_schHooks;
}  // namespace
