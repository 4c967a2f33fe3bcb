#include "gui/core/scheduled_actions.h"

// Neutral until the scheduled-action queue exists: nothing is queued.
void guiRunScheduledActions(ScheduledActionOccurrence) {}
