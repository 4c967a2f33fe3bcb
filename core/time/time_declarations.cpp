// Time values in files and scripts: one 64-bit fixed-point number.

#include "core/meta/declare.h"
#include "core/time/time.h"

MD_DECLARATIONS(Core) {
  MD_STRUCT(Time, 1)
    MD_MEMBER(SQUAD, value, 1, 0)
  MD_END_CLASS()
}
