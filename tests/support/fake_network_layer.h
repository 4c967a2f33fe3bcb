/*
 * Answers network queries from plain fields a test sets, and records commands as counters, message
 * pointers or strings the test reads afterwards. The two fakes share no state. An installing
 * wrapper derives from a fake and swaps its own address into a global pointer, so code calling
 * through that pointer reaches the fake until the wrapper is destroyed.
 */
#pragma once
// A network object and an online service that answer as a test sets them and
// count what is asked of them. Installing one sets the process-wide pointer
// for the life of the object and puts the earlier pointer back after.

#include <string>
#include <vector>

#include "engine/rcon/network_layer.h"

class CFakeNetworkLayer : public INetworkLayer {
public:
  BOOL fnl_bHost = FALSE, fnl_bServer = FALSE, fnl_bClient = FALSE, fnl_bParticipant = FALSE;
  BOOL fnl_bObserver = FALSE, fnl_bCanCaptureDemo = TRUE, fnl_bHasSession = FALSE;
  INDEX fnl_ctEndSession = 0, fnl_ctDisconnect = 0, fnl_ctUpdateSession = 0;
  INDEX fnl_ctStartCapture = 0, fnl_ctStopCapture = 0;
  // Holds the bare pointers in send order. Nothing here copies or deletes a message, so look into
  // one only while it still exists.
  std::vector<CNetworkMessage *> fnl_apnmSent;

  // Strings of equal length share an index: "abc" and "xyz" both give 3.
  INDEX GetStringIndex(const CString &str) override { return str.Length(); }
  void EndSession(void) override {
    // Clears the flag too, so HasSession answers FALSE afterwards until a test sets it again.
    fnl_ctEndSession++;
    fnl_bHasSession = FALSE;
  }
  // Returns the running count, 1 for the first call and 2 for the second.
  INDEX Disconnect(void) override { return ++fnl_ctDisconnect; }
  BOOL IsHost(void) override { return fnl_bHost; }
  BOOL IsServer(void) override { return fnl_bServer; }
  BOOL IsClient(void) override { return fnl_bClient; }
  BOOL IsParticipant(void) override { return fnl_bParticipant; }
  BOOL IsObserver(void) override { return fnl_bObserver; }
  BOOL CanCaptureDemo(void) override { return fnl_bCanCaptureDemo; }
  BOOL HasSession(void) override { return fnl_bHasSession; }
  void SendMessage(CNetworkMessage *pnm) override { fnl_apnmSent.push_back(pnm); }
  void StartDemoCapture(void) override { fnl_ctStartCapture++; }
  void StopDemoCapture(void) override { fnl_ctStopCapture++; }
  void UpdateSession(void) override { fnl_ctUpdateSession++; }
  void OnObjectDeleted(ULONG) override {}
};

class CFakeOnlineService : public IOnlineService {
public:
  // One entry per call in call order, arguments included, so SetOpenSlots(TRUE, FALSE) adds
  // "SetOpenSlots 1 0".
  std::vector<std::string> fos_astrCalls;
  void SignOut(void) override { fos_astrCalls.push_back("SignOut"); }
  void SetOpenSlots(BOOL bPublic, BOOL bPrivate) override {
    fos_astrCalls.push_back("SetOpenSlots " + std::to_string(bPublic) + " " + std::to_string(bPrivate));
  }
  void SetSlotCounts(INDEX ctPublic, INDEX ctUsedPublic, INDEX ctPrivate, INDEX ctUsedPrivate) override {
    fos_astrCalls.push_back("SetSlotCounts " + std::to_string(ctPublic) + " " + std::to_string(ctUsedPublic) + " " +
                            std::to_string(ctPrivate) + " " + std::to_string(ctUsedPrivate));
  }
  void Update(void) override { fos_astrCalls.push_back("Update"); }
};

// Makes the object the process's network object (or online service) while
// it lives.
template <class T, class Base> class CInstalledFake : public T {
public:
  // The old pointer is saved before the body overwrites the slot.
  explicit CInstalledFake(Base *&pSlot) : if_ppSlot(&pSlot), if_pSaved(pSlot) { pSlot = this; }
  // Nested installs must end in reverse order, or the slot gets back a pointer to a fake already
  // destroyed.
  ~CInstalledFake(void) { *if_ppSlot = if_pSaved; }
  // A copy would restore the slot a second time.
  CInstalledFake(const CInstalledFake &) = delete;
  CInstalledFake &operator=(const CInstalledFake &) = delete;

private:
  Base **if_ppSlot;
  Base *if_pSaved;
};

struct CInstalledNetworkLayer : CInstalledFake<CFakeNetworkLayer, INetworkLayer> {
  CInstalledNetworkLayer(void) : CInstalledFake(net_pnlNetworkObject) {}
};
struct CInstalledOnlineService : CInstalledFake<CFakeOnlineService, IOnlineService> {
  CInstalledOnlineService(void) : CInstalledFake(onl_posOnlineService) {}
};
