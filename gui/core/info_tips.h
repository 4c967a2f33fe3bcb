#pragma once
// Info tips: a small panel of controls near the cursor while it rests on a
// node that has something to show. Every idle phase the node under the
// cursor is asked whether it wants a tip; a node that does files a request;
// the request waits half a second (none while F2 is held), then its node
// builds the tip's contents; the tip stays while the node keeps asking and
// the cursor stays in the tip's trigger area. GUI thread only.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_stack_array.h"
#include "core/math/box.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "gui/core/gui_timers.h"

class CBaseControl;
class CInfoTipData;
class CInfoTipImp;
class IInfoTipPanel;

// A request, and the tip it becomes once shown.
class CBaseInfoTip : public CObject {
public:
  MD_DECLARE_TYPE()
  CInfoTipImp *bit_pitiImp;  // owned

  CBaseInfoTip(void);
  ~CBaseInfoTip(void) override;
  CBaseInfoTip(const CBaseInfoTip &) = delete;
  CBaseInfoTip &operator=(const CBaseInfoTip &) = delete;

  // Asks the source to build the tip through one of the show operations.
  virtual BOOL Create(void) = 0;
  // Whether the shown tip is still wanted.
  virtual BOOL Update(void);
  // The tip was closed.
  virtual BOOL Destroy(void);
  virtual BOOL IsSame(CBaseInfoTip *pbitOther) = 0;
  // Deletes a request that will not be shown.
  virtual void Discard(void) = 0;
};

class CInfoTipImp : public CObject {
public:
  MD_DECLARE_TYPE()
  Box2l iti_boxTrigger = {0x7FFFFFFF, 0x7FFFFFFF, SLONG(0x80000000), SLONG(0x80000000)};
  CInfoTipData *iti_pitdData = nullptr;  // owned while shown
  IInfoTipPanel *iti_pitpiPanel = nullptr;
  CBaseInfoTip *iti_pbitOwner = nullptr;
};

struct InfoTipArguments {
  ULONG ita_ulArg0 = 0;
  ULONG ita_ulArg1 = 0;
};

struct InfoTipControl {
  SLONG itc_slWidth = -1;   // -1: the control's desired width
  SLONG itc_slHeight = -1;  // -1: the desired height
  CBaseControl *itc_pbcControl = nullptr;
};

template <> struct ContainerElementType<InfoTipControl> {
  static CDataType *Get(void) { return md_pdtTypeOf<InfoTipControl>; }
};

// The contents of a tip being built.
class CInfoTipData : public CObject {
public:
  MD_DECLARE_TYPE()
  IInfoTipPanel *itd_pitpiPanel = nullptr;
  InfoTipArguments itd_itaArguments;
  CDynamicContainer<CObject> itd_cobjOwned;            // deleted with the data
  CStaticStackArray<InfoTipControl> itd_aitcControls;  // in order of addition

  CInfoTipData(void);
  ~CInfoTipData(void) override;
};

class CInfoTipTimer : public CBaseTimer {
public:
  MD_DECLARE_TYPE()
  BOOL itt_bRunning = FALSE;
  SLONG OnElapsed(IDENT idTimer) override;
};

typedef void (*InfoTipFill)(const InfoTipArguments &ita, CInfoTipData *pitd);

// Adds the pair, or replaces the callback of the identifier's pair.
void guiRegisterInfoTip(IDENT idTip, InfoTipFill pf);
void guiRegisterTypeInfoTip(CDataType *pdt, InfoTipFill pf);

// TRUE when stored; a second request of the phase is discarded (FALSE).
BOOL guiFileInfoTipRequest(CBaseInfoTip *pbit);
// The current tip's trigger area; no current tip: a code-guard report.
void guiSetInfoTipArea(const Box2l &box);
// Build the tip's panel and show it; null when no panel was made.
IInfoTipPanel *guiShowRegisteredTip(CBaseInfoTip *pbit, IDENT idTip, const InfoTipArguments &ita,
                                    const Box2l &boxTrigger);
IInfoTipPanel *guiShowTypeTip(CBaseInfoTip *pbit, CDataType *pdt, const InfoTipArguments &ita, const Box2l &boxTrigger);
// Adds the object to the tip's content through the type tip of its class or
// nearest registered base; the filler gets the object's weak handle as its
// first argument. A class without one is a report and adds nothing.
void guiAddInfoTipObject(CInfoTipData *pitd, CDataType *pdt, void *pvObject);
IInfoTipPanel *guiShowTextTip(CBaseInfoTip *pbit, const char *strText, const Box2l &boxTrigger);
// Creates a control of the type in the tip's panel and lists it.
CBaseControl *guiAddInfoTipControl(CInfoTipData *pitd, IDENT idControlType, SLONG slWidth, SLONG slHeight);

// The manager's state, for the idle step and for inspection.
CBaseInfoTip *guiGetCurrentInfoTip(void);
CBaseInfoTip *guiGetPendingInfoTip(void);
BOOL guiIsInfoTipForced(void);
// The manager refers to the tip: shown, pending, filed or being built.
BOOL guiIsInfoTipHeld(CBaseInfoTip *pbit);
// One idle phase of the manager.
void guiTickInfoTips(void);
// Where a panel of the size goes for the cursor inside the root box: below,
// right, left or above it, the largest that fits.
Box2l guiPlaceInfoTip(const Box2l &boxRoot, const Vector2l &vCursor, const Vector2l &vSize);
