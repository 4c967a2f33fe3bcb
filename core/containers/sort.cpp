/*
 * Sorts through qsort: elements move as raw bytes, equal ones in unspecified order.
 */
#include "core/containers/sort.h"

#include <cstdlib>

void sysSortArray(void *pvElements, INDEX ct, size_t sizeElement, int (*pfCompare)(const void *pvA, const void *pvB)) {
  if (ct <= 1) return;
  std::qsort(pvElements, size_t(ct), sizeElement, pfCompare);
}
