#pragma once
// The modal augment ("Augment.Modal"): while its run lasts, mouse input and
// commands reach only its node and the nodes that belong to it (through
// parents and masters), and the caller waits in a nested message loop until
// the run is ended. Runs nest; the modal depth counts them, and deferred
// destruction waits while it is not 0.

#include "gui/core/input/command_controller.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/input/mouse_controller.h"

class CGuiNode;

// Priority of the run's mouse and command regulators.
constexpr INDEX MODAL_REGULATOR_PRIORITY = 100;

// The run's regulators hold their augment weakly: the host may be freed
// while a run's loop still holds them, and a gone augment reads as a run
// that is not active.
class CModalMouseRegulator : public CMouseRegulator {
public:
  MD_DECLARE_TYPE()
  ULONG mmr_hmaAugment = 0;  // weak handle of the modal augment

  BOOL AllowNode(CGuiNode *pgn, MouseEventType met) override;
};

class CModalCommandRegulator : public CCommandRegulator {
public:
  MD_DECLARE_TYPE()
  ULONG mcr_hmaAugment = 0;  // weak handle of the modal augment

  BOOL CommandFilter(CCommandRouter *pcr) override;
  BOOL ShortcutFilter(CCommandRouter *pcr) override;
};

class IModalAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer.
  // Runs the node modally until SetModeless or the node's termination; a
  // run of this augment in progress is a report.
  static void RunModal(IModalAugment *pma);
  // Ends the current run after the pump step that runs; without a run, a
  // report.
  static void SetModeless(IModalAugment *pma);
  static BOOL IsModal(IModalAugment *pma);
};

class CModalAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  BOOL ma_bActive = FALSE;
  CModalMouseRegulator *ma_pmmrRegulator = nullptr;    // the current run's; owned by the run
  CModalCommandRegulator *ma_pmcrRegulator = nullptr;  // the current run's; owned by the run

  CModalAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;
  // Ends the current run; FALSE (after a report) when none is active.
  BOOL EndRun(void);
};

IModalAugment *guiGetModalAugment(CGuiNode *pgn);
// A null node or one that has a modal augment is a report and null.
IModalAugment *guiAddModalAugment(CGuiNode *pgn);
// How many modal runs are in progress.
INDEX guiGetModalDepth(void);
