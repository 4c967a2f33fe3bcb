/*
 * Loads the MP3 decoder module on demand and keeps its entry points in one shared record, which
 * the typed lookup reads. Loading is all or nothing: one missing function disables MP3 playing.
 */
#include "engine/sound/mp3_library.h"

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/modules/dynamic_module_loader.h"

using QuorvelEngine::CException;

// Indexed by Mp3Entry, so both must keep the same order.
const CHAR *const mp3_astrEntries[MP3_ENTRIES] = {
    "_alInitLibrary@0",   "_alEndLibrary@0", "_alOpenInputFile@4", "_alOpenDecoder@4", "_alOpenSubFile@12",
    "_alGetMPXHeader@24", "_alClose@4",      "_alRead@12",         "_alDecSeekAbs@8",  "_alDecGetLen@4",
};

namespace {
struct Mp3Library {
  CDynamicLoader ml_dlModule;
  BOOL ml_bLoaded = FALSE;
  void *ml_apvEntries[MP3_ENTRIES] = {};
};
Mp3Library &State(void) {
  static Mp3Library _ml;
  return _ml;
}

void LookUpEntries(void) {
  Mp3Library &ml = State();
  ml.ml_dlModule.Load(MP3_LIBRARY);
  for (INDEX i = 0; i < MP3_ENTRIES; i++) {
    ml.ml_apvEntries[i] = ml.ml_dlModule.GetSymbol(mp3_astrEntries[i]);
    // Caught in mp3LoadLibrary, which clears the entries found so far.
    if (ml.ml_apvEntries[i] == nullptr) excThrowF("Function %1 not found.", mp3_astrEntries[i]);
  }
}
}  // namespace

void mp3LoadLibrary(void) {
  Mp3Library &ml = State();
  if (ml.ml_bLoaded) return;
  try {
    LookUpEntries();
    mp3Entry<Mp3InitLibrary>(MP3_INITLIBRARY)();
    conLog(strTranslate("ZODUMP3Decoder.LibLoaded=Amp11lib loaded, MP3 playing enabled\n"));
    // Set last, so a failure at any earlier step leaves the library marked as not loaded.
    ml.ml_bLoaded = TRUE;
  } catch (const CException &ex) {
    // Nothing half-found stays usable; a later MP3 load tries again.
    for (void *&pv : ml.ml_apvEntries) pv = nullptr;
    ml.ml_dlModule.Unload();
    conLog(strTranslate("ZODUMP3Decoder.Disabled=MP3 playing disabled: %1\n"), ex.GetMessage());
  }
}

BOOL mp3IsLibraryLoaded(void) { return State().ml_bLoaded; }

// Null until the library has loaded, so check mp3IsLibraryLoaded before calling through it.
void *mp3GetEntry(Mp3Entry eEntry) { return State().ml_apvEntries[eEntry]; }
