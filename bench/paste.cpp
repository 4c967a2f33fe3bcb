// A one-line paste into an edit box and into a text control with the cursor
// move after it, and a cursor move alone in the pasted line: the paste, and
// the layout and caret placement that every cursor move runs again. The peer walks the same text once in plain C++,
// widening it to UTF-16 and summing the widths of its units, the least any
// layout of it does.

#include "bench/support/gui_metadata.h"
#include "bench/support/ratio_reporter.h"
#include "core/clipboard/clipboard.h"
#include "core/files/virtual_paths.h"
#include "core/ident/ident_text.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/modules/module.h"
#include "core/resources/text.h"
#include "core/strings/string.h"
#include "engine/core/engine_metadata.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/text/text_control.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "platform/gfx/font.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {
// The started GUI with the built-in font (5 pixels a character) for every
// font the two controls use; made once for the program.
struct BenchGui {
  BenchGui(void) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    bench::RegisterGuiMetadata();
    filInitPaths();
    // Nothing of the profile is read or written.
    guiSetContentFolder("");
    guiStartup("PasteBench");
    guiSetNodePlacementBox(guiGetRootNode(), 0, 0, 800, 600);
    for (const char *strFont : {"Font.Default_Normal", "Font.Default_Fixed"}) {
      guiRegisterFont(Id(strFont), Ptr<CFont>(fntCreateDefaultFont()));
    }
  }
};

void StartGui(void) { static BenchGui bg; }

// A line of words as a paste brings it: no line break anywhere.
const std::string &Line(size_t ct) {
  static std::vector<std::pair<size_t, std::string>> astr;
  for (const auto &p : astr) {
    if (p.first == ct) return p.second;
  }
  std::string str;
  str.reserve(ct);
  for (size_t i = 0; str.size() < ct; i++) str += "word" + std::to_string(i % 1000) + " ";
  str.resize(ct);
  astr.push_back({ct, str});
  return astr.back().second;
}

void PutOnClipboard(const std::string &str) {
  sysSetClipboardText(strGetStringDataType(), sysNewClipboardString(str.c_str()));
}

// The started GUI, a line of ct characters on the clipboard, and a control
// to paste it into; null (the benchmark skipped) when there is none.
CEditControl *NewEditBox(benchmark::State &state, size_t ct) {
  StartGui();
  PutOnClipboard(Line(ct));
  CEditControl *pec =
      guiAsEditControl(guiCreateControl(guiGetRootNode(), Id("Control.TextBox"), {0, 0, 400, 200}, IDENT()));
  if (pec == nullptr) state.SkipWithError("no edit box");
  return pec;
}

CTextControl *NewTextControl(benchmark::State &state, size_t ct, const Ptr<CText> &ptxt) {
  StartGui();
  PutOnClipboard(Line(ct));
  CTextControl *ptc =
      guiAsTextControl(guiCreateControl(guiGetRootNode(), Id("Control.Text"), {0, 0, 400, 200}, IDENT()));
  if (ptc == nullptr) {
    state.SkipWithError("no text control");
    return nullptr;
  }
  ptc->SetText(ptxt);
  return ptc;
}

void BM_EditBoxPaste(benchmark::State &state) {
  const size_t ct = size_t(state.range(0));
  CEditControl *pec = NewEditBox(state, ct);
  if (pec == nullptr) return;
  for (auto _ : state) {
    pec->SetText("");
    pec->Paste();
    pec->CursorLeft();
    benchmark::DoNotOptimize(pec->ec_iCursor);
  }
  if (pec->ec_iCursor != INDEX(ct) - 1) state.SkipWithError("the paste did not arrive whole");
  guiTerminateNode(pec);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ct));
}

void BM_TextControlPaste(benchmark::State &state) {
  const size_t ct = size_t(state.range(0));
  Ptr<CText> ptxt = new (mdGetType<CText>()) CText;
  CTextControl *ptc = NewTextControl(state, ct, ptxt);
  if (ptc == nullptr) return;
  for (auto _ : state) {
    ptxt->SetText("");
    ptc->CursorToStart(FALSE);
    ptc->Paste();
    ptc->CursorLeft();
    benchmark::DoNotOptimize(ptc->tc_ptmCursor->tm_iCharacter);
  }
  if (ptc->tc_ptmCursor->tm_iCharacter != INDEX(ct) - 1) state.SkipWithError("the paste did not arrive whole");
  guiTerminateNode(ptc);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ct));
}

// One cursor move in the pasted line: the layout and caret placement alone.
void BM_EditBoxCursorMove(benchmark::State &state) {
  const size_t ct = size_t(state.range(0));
  CEditControl *pec = NewEditBox(state, ct);
  if (pec == nullptr) return;
  pec->SetText("");
  pec->Paste();
  BOOL bLeft = TRUE;
  for (auto _ : state) {
    bLeft ? pec->CursorLeft() : pec->CursorRight();
    bLeft = !bLeft;
    benchmark::DoNotOptimize(pec->ec_iCursor);
  }
  guiTerminateNode(pec);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ct));
}

void BM_TextControlCursorMove(benchmark::State &state) {
  const size_t ct = size_t(state.range(0));
  Ptr<CText> ptxt = new (mdGetType<CText>()) CText;
  CTextControl *ptc = NewTextControl(state, ct, ptxt);
  if (ptc == nullptr) return;
  ptc->Paste();
  BOOL bLeft = TRUE;
  for (auto _ : state) {
    bLeft ? ptc->CursorLeft() : ptc->CursorRight();
    bLeft = !bLeft;
    benchmark::DoNotOptimize(ptc->tc_ptmCursor->tm_iCharacter);
  }
  guiTerminateNode(ptc);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ct));
}

void BM_PlainWidenAndMeasure(benchmark::State &state) {
  const std::string &str = Line(size_t(state.range(0)));
  std::vector<int> aiWidths(65536, 5);
  for (auto _ : state) {
    std::u16string wstr(str.begin(), str.end());
    long long llPen = 0;
    for (char16_t wc : wstr) llPen += aiWidths[wc];
    benchmark::DoNotOptimize(llPen);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(str.size()));
}
}  // namespace

BENCHMARK(BM_EditBoxPaste)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextControlPaste)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditBoxCursorMove)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextControlCursorMove)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWidenAndMeasure)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"BM_EditBoxPaste/10000", "BM_PlainWidenAndMeasure/10000"},
                               {"BM_EditBoxPaste/200000", "BM_PlainWidenAndMeasure/200000"},
                               {"BM_EditBoxPaste/1000000", "BM_PlainWidenAndMeasure/1000000"},
                               {"BM_TextControlPaste/10000", "BM_PlainWidenAndMeasure/10000"},
                               {"BM_TextControlPaste/200000", "BM_PlainWidenAndMeasure/200000"},
                               {"BM_TextControlPaste/1000000", "BM_PlainWidenAndMeasure/1000000"},
                               {"BM_EditBoxCursorMove/1000000", "BM_PlainWidenAndMeasure/1000000"},
                               {"BM_TextControlCursorMove/1000000", "BM_PlainWidenAndMeasure/1000000"}});
}
