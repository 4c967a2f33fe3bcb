#pragma once
// The shared holder ("AuxNode.SharedHolder"): a node that shows several item
// nodes, each in a holder control of its own, and keeps the holders in step
// with their items. An item that is hidden, or whose "BlockState.InaccessibleItem"
// is blocked, has its holder hidden; when no holder is left visible the
// shared holder hides itself (auto-hide) or blocks its own
// "BlockState.InaccessibleItem", so that its own container treats it alike;
// without items it terminates itself. Hiding, terminating and cleaning up
// wait until the current dispatch is over, so no node is terminated inside
// its own termination.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "gui/core/nodes/gui_node.h"

class IHolderControl;

class CSharedHolderItem {
public:
  Handle<CGuiNode> chi_hgnNode;           // the item
  Handle<IHolderControl> chi_hgniHolder;  // the holder that shows it
};

template <> struct ContainerElementType<CSharedHolderItem> {
  static CDataType *Get(void) { return md_pdtTypeOf<CSharedHolderItem>; }
};

class ISharedHolder : public IGuiNode {
public:
  MD_DECLARE_TYPE()
};

class CSharedHolder : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  BOOL sh_bBlocked = FALSE;                           // its own "BlockState.InaccessibleItem" is blocked by it
  BOOL sh_bAutoHide = FALSE;                          // hides itself instead of blocking
  CStaticStackArray<CSharedHolderItem> sh_ashiItems;  // not in a stable order
  // Holders of terminated items, terminated after the dispatch.
  CStaticStackArray<ULONG> sh_aulWaitingHolders;

  CSharedHolder(void);

  BOOL HandleMessage(IDENT idMessage) override;
  // Lets go of every item (last first); the holders stay.
  BOOL OnPreTerminate(void) override;

  // Appends the pair, follows the item and brings its holder in step at
  // once. A null item or holder is a report and adds nothing.
  void AddItem(CGuiNode *pgnItem, IHolderControl *phcHolder);
  // Stops following the item; the last item takes its place. An item the
  // holder lacks is a report.
  void RemoveItem(CGuiNode *pgnItem);
  // The item's index, or -1.
  INDEX FindItem(CGuiNode *pgnItem) const;
  // Brings the item's holder, and the shared holder itself, in step with
  // the item's visibility. An item the holder lacks is a report.
  void UpdateItem(CGuiNode *pgnItem);
  // Withdraws the shared holder when no holder is visible any more.
  void CheckHide(void);
  // Terminates the holders waiting for it.
  void CleanUpHolders(void);
  // Follows the item's termination: its holder waits, the item goes.
  BOOL OnItemTerminated(CGuiNode *pgnItem);
};
