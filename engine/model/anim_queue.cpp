#include "engine/model/anim_queue.h"

// Neutral until anim queues exist.
void CModelAnimQueue::AddMotionHandler(CMotionHandler *) {}
