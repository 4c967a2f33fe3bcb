/*
 * Holds the one animation time that a setter writes and a getter returns.
 */
#include "engine/model/anim_time.h"

namespace {
Time anm_tmCurrentTime;
}  // namespace

void anmSetCurrentTime(Time tm) { anm_tmCurrentTime = tm; }

Time anmGetCurrentTime(void) { return anm_tmCurrentTime; }
