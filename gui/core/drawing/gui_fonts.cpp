/*
 * Keeps the GUI's font instances by identifier in one mutex-guarded array, together with a pointer
 * to the user's font preferences. Registration appends and lookup searches from the end, so a
 * later registration hides an earlier one without freeing it, and pointers already handed out stay
 * good until the service stops. Service start registers the preference section with one callback
 * that makes the object and one that stores the pointer; while there is no pointer, the
 * accelerator questions get fixed answers and the setters change nothing.
 */
#include "gui/core/drawing/gui_fonts.h"

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/resource_proxy.h"
#include "core/resources/stock.h"
#include "core/threads/mutex.h"
#include "platform/gfx/font.h"

namespace {
struct FontEntry {
  IDENT fe_idFont;
  CFontInstance *fe_pfi = nullptr;  // owned by the registry
};

struct FontRegistry {
  CMutex fr_mx;
  CStaticStackArray<FontEntry> fr_afe;
  FontRegistry(void) { fr_afe.SetGrowStep(16); }
};

// Built on first use, so a registration works in whatever order the program's static objects are
// constructed.
FontRegistry &Fonts(void) {
  static FontRegistry fr;
  return fr;
}

// Returns a reference, so that the start and stop paths can assign the pointer through it.
CGuiFontPreferences *&Current(void) {
  static CGuiFontPreferences *pfp = nullptr;
  return pfp;
}

CBasePreferences *NewFontPreferences(void) { return new (mdGetType<CGuiFontPreferences>()) CGuiFontPreferences; }

// The preference section owns the object; the registry only points at it.
void TakeFontPreferences(CBasePreferences *pbp) { Current() = static_cast<CGuiFontPreferences *>(pbp); }

void StartGuiFonts(void) {
  guiRegisterPreferenceSection(IDENT::FromText("Skins/Custom/Fonts"), "DovuvaDUZ", &NewFontPreferences,
                               &TakeFontPreferences, nullptr);
}

void StopGuiFonts(void) {
  CStaticStackArray<FontEntry> afe;
  {
    CMutexLocker ml(&Fonts().fr_mx, TRUE);
    afe.Swap(Fonts().fr_afe);
    // The swap left the fresh local array in the registry, so the constructor's grow step is set
    // again for later registrations.
    Fonts().fr_afe.SetGrowStep(16);
  }
  // The instances (and through them the fonts) go with the lock let go.
  for (INDEX i = 0; i < afe.Count(); i++) memDeleteObject(afe[i].fe_pfi);
  // The preferences service discards the object after this service stopped.
  Current() = nullptr;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcGuiFonts, "GuiFonts", "DovuvaDUZ", 0, 10, SST_AUTOMATIC, &StartGuiFonts, &StopGuiFonts)

void CGuiFontPreferences::SetDefaults(void) {
  fp_bHighlightAcclr = TRUE;
  fp_bUnderlineAcclr = FALSE;
  fp_bLargeFonts = FALSE;
}

CFontInstance *guiGetFont(IDENT idFont) {
  CMutexLocker ml(&Fonts().fr_mx, TRUE);
  const CStaticStackArray<FontEntry> &afe = Fonts().fr_afe;
  // Backwards, so that of two entries with the same identifier at places 0 and 2 the one at 2
  // answers.
  for (INDEX i = afe.Count() - 1; i >= 0; i--) {
    if (afe[i].fe_idFont == idFont) return afe[i].fe_pfi;
  }
  return nullptr;
}

CFontInstance *guiRegisterFont(IDENT idFont, const Ptr<CFont> &pfnt) {
  if (CODEGUARD_FAILS(pfnt.Get() != nullptr)) return nullptr;
  // Made before the lock: taking the font's reference is not a leaf's work.
  CFontInstance *pfi = new (mdGetType<CFontInstance>()) CFontInstance;
  pfi->SetFont(pfnt.Get());
  CMutexLocker ml(&Fonts().fr_mx, TRUE);
  FontEntry &fe = Fonts().fr_afe.Push();
  fe.fe_idFont = idFont;
  fe.fe_pfi = pfi;
  return pfi;
}

CFontInstance *guiRegisterFontFile(IDENT idFont, const char *strFileName) {
  Ptr<CSmartObject> pso;
  resObtainResourceEx(pso, mdGetType<CFont>(), RLM_WAIT, FALSE, TRUE, strFileName, "");
  // A null pointer stays null through both casts, so a file without a font is reported by the
  // guard in guiRegisterFont.
  const Ptr<CFont> pfnt(static_cast<CFont *>(static_cast<CSmartObject *>(pso)));
  return guiRegisterFont(idFont, pfnt);
}

// TRUE here, and FALSE for underlining below, match what SetDefaults gives.
BOOL guiAreAcceleratorsHighlighted(void) { return Current() != nullptr ? Current()->fp_bHighlightAcclr : TRUE; }

BOOL guiAreAcceleratorsUnderlined(void) { return Current() != nullptr ? Current()->fp_bUnderlineAcclr : FALSE; }

void guiSetAcceleratorsHighlighted(BOOL bHighlight) {
  if (CODEGUARD_FAILS(Current() != nullptr)) return;
  Current()->fp_bHighlightAcclr = bHighlight;
}

void guiSetAcceleratorsUnderlined(BOOL bUnderline) {
  if (CODEGUARD_FAILS(Current() != nullptr)) return;
  Current()->fp_bUnderlineAcclr = bUnderline;
}

CGuiFontPreferences *guiGetFontPreferences(void) { return Current(); }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CGuiFontPreferences, CBasePreferences, 2)
    MD_MEMBER(BOOL, fp_bHighlightAcclr, 2, 0, "Colorize accelerators")
    MD_MEMBER(BOOL, fp_bUnderlineAcclr, 3, 0, "Underline accelerators")
    MD_MEMBER(BOOL, fp_bLargeFonts, 1, 0, "Use large fonts")
  MD_END_CLASS()
}
