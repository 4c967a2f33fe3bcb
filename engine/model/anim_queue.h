#pragma once
// The animation queue of a model instance.

class CMotionHandler;

class CModelAnimQueue {
public:
  // Adds a motion handler to the queue's playback.
  void AddMotionHandler(CMotionHandler *pmh);
};
