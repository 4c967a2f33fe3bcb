#pragma once
// What the suites of the modal standard dialogs share: the controls of a
// dialog's host as they were when it ended (its client size, each control's
// class, text and box in the client space), and keys and typed text queued
// for the window before the dialog runs.

#include <string>
#include <vector>

#include "core/math/box.h"
#include "tests/gui/controls/dialog_fixture.h"

struct SeenControl {
  std::string sc_strClass;  // the metadata class name
  std::string sc_strText;   // an edit box's text, else the caption
  Box2l sc_box;             // in the host's client space
};

struct DialogSeen {
  INDEX ds_ctDialogs = 0;  // dialog hosts that ended
  std::string ds_strCaption;
  Vector2l ds_vClient = {0, 0};
  std::vector<SeenControl> ds_ascControls;  // in creation order

  // The controls of the class, in creation order.
  std::vector<SeenControl> OfClass(const std::string &strClass) const;
};

// The first node at or below the one given that hosts a dialog; null when
// none does.
class CGuiNode;
CGuiNode *FindDialogHost(CGuiNode *pgn);

// The caption that stands for a close of the host from outside.
constexpr const char *CLOSE_FROM_OUTSIDE = "<close>";

class DialogRun : public DialogFixture {
protected:
  void SetUp(void) override;
  void TearDown(void) override;
  // A key press as a typing key with the text, for each character.
  static void QueueText(const std::string &strText);
  // Executes the dialog's button of that caption once its modal run idles,
  // as a click would (or closes the host from outside).
  void PressButtonWhenShown(const std::string &strCaption);

  std::string dr_strButton;

  DialogSeen dr_ds;
};
