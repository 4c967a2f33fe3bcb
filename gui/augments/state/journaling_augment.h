#pragma once
// The journaling augment ("Augment.Journaling"): an undo and redo history of
// its own for any GUI object. It owns a journal batch holder and is the
// holder's owner, so a commit into the holder reaches the augment as
// "Message.PreCommitBatch", which it passes on to its host: to the whole
// visible subtree when the host is a node. While a node host is active in
// its default activation group its holder is the current one.

#include "gui/core/nodes/gui_augment.h"

class CJournalBatchHolder;

class IJournalingAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};

class CJournalingAugment : public CGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
  CJournalBatchHolder *ja_pjbhHolder;  // owned
  BOOL ja_bCurrent = FALSE;            // the holder is on the journal's stack

  CJournalingAugment(void);
  ~CJournalingAugment(void) override;
  BOOL HandleMessage(IDENT idMessage) override;
  BOOL AttachToObject(CGuiObject *pgoHost) override;
  void DetachFromObject(CGuiObject *pgoHost) override;

  // Puts the holder on the journal's stack, or takes it off.
  void MakeCurrent(BOOL bCurrent);
};

// Any GUI object's journaling augment, or null.
IJournalingAugment *guiGetJournalingAugment(CGuiObject *pgo);
// The object's journaling augment, made first when it has none; a null
// object or a failed creation is a report and null.
IJournalingAugment *guiAddJournalingAugment(CGuiObject *pgo);
