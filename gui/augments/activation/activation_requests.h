#pragma once
// The activation engine: the global table of each group's active node, a
// first-in first-out queue of requests drained in passes, and what follows
// each activation: nodes remembered below the new node come back in their
// groups, groups without an active node get a suitable one, and groups the
// pass did not reach lose theirs. Mouse presses propose nodes; a history of
// the last activations lets the GUI give the activation back to the most
// recent usable node.
//
// GUI thread only. Re-entrancy is a busy flag, not a lock: a request made
// while a drain, an activation or a deactivation runs waits in the queue
// and the running drain carries it out.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"

class CGuiNode;
class IActivationAugment;

// The most history entries kept.
constexpr INDEX ACTIVATION_HISTORY_SIZE = 64;

// Queues the activation of the node in the group and drains the queue
// unless a drain runs already; a null node asks for the group to be left
// without an active node.
void guiRequestActivation(CGuiNode *pgn, IDENT idGroup);
// Deactivates the augment's node in the group (the empty identifier: its
// default group), naming the node that takes its place or null. The node
// must be the group's active node (otherwise a report).
void guiDeactivateNode(IActivationAugment *paa, CGuiNode *pgnSuccessor, IDENT idGroup);
// Records a proposal of the node in the group; a later one for the same
// group replaces it.
void guiRecordActivationProposal(CGuiNode *pgn, IDENT idGroup);
// Carries the proposals out, ancestors before descendants, and forgets them.
void guiProposeActivation(void);
// Gives the activation back to the newest usable node of the history; with
// bDeferred set, after the current dispatch.
void guiRestoreActivation(BOOL bDeferred);
// The node active in the group, or null (also for a group without record).
CGuiNode *guiGetActiveNodeInGroup(IDENT idGroup);
// Appends the identifier of every group of the table.
void guiListActivationGroups(CStaticStackArray<IDENT> &aidGroups);
// The age the next activation gets; it grows by one after every drain.
ULONG guiGetActivationAge(void);
// The age written when the group's node was activated; 0 without record.
ULONG guiGetGroupActivationAge(IDENT idGroup);
// The history, oldest first; for diagnostics and tests.
INDEX guiGetActivationHistoryCount(void);
CGuiNode *guiGetActivationHistoryNode(INDEX i);

// For the augment: the table gets a record for a group it lacks; history
// entries of the node in the group go; the preview switch.
void guiAddActivationGroupRecord(IDENT idGroup);
void guiForgetActivationHistory(CGuiNode *pgn, IDENT idGroup);
BOOL guiIsActiveNodePreviewOn(void);
void guiSetActiveNodePreview(BOOL bOn);
// Forgets the table, the queue, the proposals, the history and the preview
// switch: what a GUI stop leaves behind must not reach the next start.
void guiStopActivationEngine(void);
