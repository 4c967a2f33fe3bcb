#pragma once
// The windowed dialog fixture with what the diagnostic dialog suites share:
// chords of held modifiers and a key through the root's pump, and the rows
// of a tree grid read back as indented texts.

#include <string>
#include <vector>

#include "gui/controls/lists/tree_grid_control.h"
#include "tests/gui/controls/dialog_fixture.h"

// Set-1 scan codes of the modifiers and keys the suites press.
constexpr SLONG SC_LCTRL = 0x1D;
constexpr SLONG SC_LSHIFT = 0x2A;
constexpr SLONG SC_LALT = 0x38;
constexpr SLONG SC_A = 0x1E;
constexpr SLONG SC_D = 0x20;
constexpr SLONG SC_R = 0x13;
constexpr SLONG SC_S = 0x1F;
constexpr SLONG SC_T = 0x14;
constexpr SLONG SC_F1 = 0x3B;
constexpr SLONG SC_F2 = 0x3C;

class DebugDialogFixture : public DialogFixture {
protected:
  void SetUp(void) override;
  // Queues one key event for the root's window.
  static void QueueKeyEvent(SLONG slScanCode, BOOL bDown, BOOL bRepeat = FALSE);
  // Queues the modifiers' presses, the key's press and release, then the
  // modifiers' releases.
  static void QueueChord(std::initializer_list<SLONG> aslModifiers, SLONG slScanCode);
  // QueueChord, then one pump.
  static void Chord(std::initializer_list<SLONG> aslModifiers, SLONG slScanCode);
  // The first tree grid at or below the node, depth first.
  static CBaseControl *FindGrid(CGuiNode *pgn, INDEX iSkip = 0);
  // Every row of the grid depth first, its column's text indented by two
  // spaces per level; a trailing "+" marks an expandable row.
  static std::vector<std::string> Rows(CBaseControl *pbcGrid, const char *strColumn);
  // The newest information line of the console.
  static std::string LastLine(void);
};
