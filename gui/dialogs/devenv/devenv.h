#pragma once
// The development environment ("Interface.DevEnv"): the registry of an
// editor's tool windows (managed nodes) and of the groups they belong to
// (managed groups). A group is shown, hidden or toggled as a whole by
// command or shortcut; the View menu lists groups and nodes; each node's
// visible and undesired flags outlive the run in the preserved data
// ("PersistantData.DevEnv"); one preference (close only the active tab)
// applies to every managed node. The most recently created environment is
// the current one until it terminates. GUI thread only.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "gui/core/nodes/custom_data.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/settings/preferences.h"

class CCustomDataHolder;
class CGuiNode;
class IMenuNode;

// Where a docked group goes relative to its neighbour.
enum GNodeOrder : SLONG {
  GNO_PREV = 0,
  GNO_NEXT = 1,
  GNO_EXACT = 2,
};

enum NodeToggleStyle : SLONG {
  NTS_ACTIVE = 0,
  NTS_VISIBLE = 1,
  NTS_ALWAYS = 2,
};

enum GroupToggleStyle : SLONG {
  GTS_NOTHING = 0,
  GTS_ENABLE_LAST = 1,
  GTS_ENABLE_ALL = 2,
};

class CDevEnvNode {
public:
  IDENT den_idName;  // unique; the key of its stored state
  IDENT den_idGroup;
  BOOL den_bAccessible = FALSE;  // offered in menus, counted by group toggles
  BOOL den_bVisible = FALSE;     // the user's last wish, written by group toggles
  BOOL den_bUndesired = FALSE;   // left alone by group hiding and showing
  BOOL den_bShared = FALSE;
  CString den_strInfo;    // the caption in menus
  ULONG den_hgnNode = 0;  // weak handle of the tool window's node
};

class CDevEnvGroup {
public:
  IDENT deg_idGroup;
  IDENT deg_idDockToGroup;
  GNodeSide deg_gnsDock = GNS_LEFT;
  GNodeOrder deg_gnoOrder = GNO_PREV;
  CString deg_strInfo;  // the caption in menus
};

class CManagedNodePData {
public:
  IDENT pmnd_idNode;
  BOOL pmnd_bVisible = FALSE;
  BOOL pmnd_bUndesired = FALSE;
};

template <> struct ContainerElementType<CDevEnvNode> {
  static CDataType *Get(void) { return md_pdtTypeOf<CDevEnvNode>; }
};
template <> struct ContainerElementType<CDevEnvGroup> {
  static CDataType *Get(void) { return md_pdtTypeOf<CDevEnvGroup>; }
};
template <> struct ContainerElementType<CManagedNodePData> {
  static CDataType *Get(void) { return md_pdtTypeOf<CManagedNodePData>; }
};

// The stored flags of every node ever stored, in first-store order.
class CDevEnvPData : public CCustomData {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CManagedNodePData> depd_amnpdNodes;

  CDevEnvPData(void);
};

// "Gui/DevEnv".
class CDevEnvPrefs : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  BOOL m_bCloseActiveTabOnly = FALSE;
  NodeToggleStyle m_nhmToggleStyle = NTS_VISIBLE;  // stored and edited only
  GroupToggleStyle m_gtsToggleStyle = GTS_NOTHING;

  CDevEnvPrefs(void);
  void SetDefaults(void) override;
  // Blocks or unblocks "NodeState.CloseOnlyIfActive" on every managed node
  // of the current environment to match the preference.
  void Apply(void);
};

class IDevEnv : public IGuiObject {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle first; an empty or foreign handle is a report and
  // changes nothing.
  // A group registered again is ignored.
  static void AddManagedGroup(IDevEnv *pde, IDENT idGroup, const char *strInfo, ULONG ulKey, GNodeSide gns,
                              GNodeOrder gno, IDENT idDockTo);
  // Hides the group when one of its nodes shows, else shows it.
  static void ToggleManagedGroup(IDevEnv *pde, IDENT idGroup);
  // Appends each record's node (null for one gone), in record order.
  static void GetManagedNodes(IDevEnv *pde, CStaticStackArray<CGuiNode *> &apgn);
  // Appends a record whose flags come back from the stored state; a name
  // held already or a null node is a report.
  static void AddManagedNode(IDevEnv *pde, IDENT idName, IDENT idGroup, const char *strInfo, CGuiNode *pgn,
                             BOOL bAccessible);
};

class CDevEnv : public CGuiObject {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CDevEnvNode> de_adenNodes;
  CStaticStackArray<CDevEnvGroup> de_adegGroups;  // in registration order; unique
  CStaticStackArray<INDEX> de_aiLastActive;       // indices into de_adenNodes, newest last

  CDevEnv(void);
  BOOL HandleMessage(IDENT idMessage) override;
  BOOL OnPreTerminate(void) override;
  BOOL OnTerminate(void) override;
  BOOL OnDestroyed(void) override;

  // The first record whose node is this one, -1 when none.
  INDEX FindNode(CGuiNode *pgn);
  CDevEnvGroup *FindGroup(IDENT idGroup);
  CGuiNode *NodeAt(INDEX iNode);
  // Writes the record's flags into the preserved data.
  void StoreNodeState(CGuiNode *pgn);
  // The two halves of a toggle; FALSE for a group not registered.
  BOOL HideGroup(IDENT idGroup);
  BOOL ShowGroup(IDENT idGroup);
  // The record's index moves to the end of de_aiLastActive.
  void NoteActivated(INDEX iNode);
};

// The stored flags in the holder; made and added when missing and bCreate.
CDevEnvPData *guiGetDevEnvPData(CCustomDataHolder *pcdh, IDENT idIdentifier, BOOL bCreate);
// A new environment (it becomes the current one), or null.
IDevEnv *guiCreateDevEnv(void);
// The current environment, or null.
IDevEnv *guiGetCurrentDevEnv(void);
// The current "Gui/DevEnv" preferences, or null.
CDevEnvPrefs *guiGetDevEnvPrefs(void);
// The fillers of the View menu's registered parts.
SLONG guiFillManagedGroupsMenu(void *pvUser, IMenuNode *pmn);
SLONG guiFillManagedNodesMenu(void *pvUser, IMenuNode *pmn);
