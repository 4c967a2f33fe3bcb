#pragma once
// The step that derives a read configuration's fade and maximum distances on
// the main thread, where its meshes' materials may be asked.

#include "core/resources/main_thread_queue.h"

class CFixModelPostTask : public CResourceTask {
public:
  MD_DECLARE_TYPE()
  // Runs the configuration's fade computation.
  void Execute(CResource *pres) override;
};
