// The core's own services.

#include <string_view>

#include "core/modules/service.h"
#include "core/threads/thread.h"
#include "core/time/timer.h"

SVC_SERVICE(Core, thr_svcMultiThreadingSystem, "MultiThreading_System", "Application", 0, 0, SST_AUTOMATIC,
            &thrStartThreading, &thrStopThreading)
// Has no work of its own at start or stop.
SVC_SERVICE(Core, thr_svcMultiThreading, "MultiThreading", "Application", 0, 0, SST_AUTOMATIC, nullptr, nullptr)

// The timer names its service; the meta global's name is written out here.
static_assert(std::string_view(TIM_SERVICE_NAME) == "PerFrameUpdates");
static_assert(std::string_view(TIM_SERVICE_GROUP) == "Application");
SVC_SERVICE(Core, tim_svcPerFrameUpdates, "PerFrameUpdates", TIM_SERVICE_GROUP, TIM_SERVICE_RUN_LEVEL,
            TIM_SERVICE_PRIORITY, SST_AUTOMATIC, &timStartPerFrameUpdates, &timStopPerFrameUpdates)
