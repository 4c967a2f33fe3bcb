#include "engine/sound/sync_lists.h"

#include "core/meta/types/declare.h"

// Neutral until the sound channels exist.
CSoundSyncList::CSoundSyncList(void) {}

// Neutral until the sound channels exist.
CSoundSyncList::~CSoundSyncList() {}

// Neutral until the movie channels exist.
CMovieSyncList::CMovieSyncList(void) {}

// Neutral until the movie channels exist.
CMovieSyncList::~CMovieSyncList() {}

// Neutral until the vibration channels exist.
CVibroSyncList::CVibroSyncList(void) {}

// Neutral until the vibration channels exist.
CVibroSyncList::~CVibroSyncList() {}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CSoundSyncList, 1)
  MD_END_CLASS()
  MD_STRUCT(CMovieSyncList, 1)
  MD_END_CLASS()
  MD_STRUCT(CVibroSyncList, 1)
  MD_END_CLASS()
}
