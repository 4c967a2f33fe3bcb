#include "core/time/tick_handlers.h"

#include "core/containers/static_stack_array.h"

namespace {
struct TickHandler {
  TimTickHandler th_pfHandler;
  void *th_pvUserData;
};

// Written and called on the main thread only. Never destroyed: handlers may
// be removed by destructors that run at exit.
CStaticStackArray<TickHandler> &Handlers(void) {
  static CStaticStackArray<TickHandler> &ath = *new CStaticStackArray<TickHandler>;
  return ath;
}
}  // namespace

void timAddTickHandler(TimTickHandler pfHandler, void *pvUserData) {
  Handlers().Push(TickHandler{pfHandler, pvUserData});
}

void timRemoveTickHandler(TimTickHandler pfHandler, void *pvUserData) {
  CStaticStackArray<TickHandler> &ath = Handlers();
  for (INDEX i = 0; i < ath.Count(); i++) {
    if (ath[i].th_pfHandler == pfHandler && ath[i].th_pvUserData == pvUserData) {
      ath.RemoveAt(i);
      return;
    }
  }
}

void timCallTickHandlers(void) {
  CStaticStackArray<TickHandler> &ath = Handlers();
  for (INDEX i = 0; i < ath.Count(); i++) ath[i].th_pfHandler(ath[i].th_pvUserData);
}
