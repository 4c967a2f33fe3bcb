#pragma once
// The timer: one time base for the whole system, read from the monotonic
// counter and shifted by a random start offset, and the measured processor
// clock.

#include "core/time/time.h"

// Initialises the timer: starts measuring the processor clock (the
// measurement ends on a thread of its own), picks the start offset, logs the
// time stamp and registers the recalibration tick handler.
void timInitTimer(void);
// FALSE skips the measurement of the processor clock.
void timUseProcessorClock(BOOL bUse);

// The counter as a Time plus the start offset.
Time timGetCurrentTime(void);
// The date of now, in UTC.
Time timGetWallClockTime(void);
// Suspends the calling thread (whole milliseconds, truncated).
void timSleep(FLOAT fSeconds);

// The raw counter and the conversion of its ticks to seconds.
SQUAD timGetCounter(void);
DOUBLE timCounterToSeconds(SQUAD llTicks);

// Time-stamp counter ticks per second; 1,000,000,000 when not measured.
// Waits while the measurement runs.
SQUAD timGetProcessorClock(void);
// FALSE while the measurement runs.
BOOL timIsProcessorClockKnown(void);
// Calls the function once the clock is known: at once on the calling thread
// when it is, otherwise on the measuring thread as soon as it is. One
// function waits at a time; a later call takes its place.
typedef void (*TimClockKnownFunction)(void);
void timCallWhenProcessorClockKnown(TimClockKnownFunction pfFunction);

// The service that the per-frame updates belong to, with its start and stop
// callbacks (both do nothing): registered by the services when they start.
inline constexpr const char *TIM_SERVICE_NAME = "PerFrameUpdates";
inline constexpr const char *TIM_SERVICE_GROUP = "Application";
inline constexpr INDEX TIM_SERVICE_RUN_LEVEL = 2;
inline constexpr INDEX TIM_SERVICE_PRIORITY = 100;
void timStartPerFrameUpdates(void);
void timStopPerFrameUpdates(void);
