#pragma once
// The per-world lists of sound, movie and vibration channels.

class CSoundSyncList {
public:
  CSoundSyncList(void);
  ~CSoundSyncList();
  CSoundSyncList(const CSoundSyncList &) = delete;
  CSoundSyncList &operator=(const CSoundSyncList &) = delete;
};

class CMovieSyncList {
public:
  CMovieSyncList(void);
  ~CMovieSyncList();
  CMovieSyncList(const CMovieSyncList &) = delete;
  CMovieSyncList &operator=(const CMovieSyncList &) = delete;
};

class CVibroSyncList {
public:
  CVibroSyncList(void);
  ~CVibroSyncList();
  CVibroSyncList(const CVibroSyncList &) = delete;
  CVibroSyncList &operator=(const CVibroSyncList &) = delete;
};
