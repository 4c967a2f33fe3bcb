#pragma once
// User settings: preference objects in named sections, the sections grouped
// by module, each module stored as one metadata file per profile
// ("<profile folder><module>.prefs"). A section is registered at start-up
// with a factory and a set-up callback; registration reads the module's file
// on first use and hands the callback the object read from it or a new,
// defaulted one. GUI thread only.

#include "core/containers/dynamic_container.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"
#include "gui/controls/meta/data_path_root.h"

// The base of every preference object: its registered members are exactly
// what the file stores.
class CBasePreferences : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CBasePreferences(void) override = 0;
  // Puts every member to its default value.
  virtual void SetDefaults(void);
};

typedef CBasePreferences *(*PreferenceFactory)(void);
typedef void (*PreferenceSetUp)(CBasePreferences *pbp);

class CPreferenceSection : public CObject {
public:
  MD_DECLARE_TYPE()
  IDENT ps_idPreferenceName;
  CBasePreferences *ps_pbpPreferences = nullptr;  // owned
  // Run time only: what the preference controls bind to, the registration.
  CDataPathObjectList ps_dprRoot;
  PreferenceFactory ps_pfFactory = nullptr;  // null until registered in this run
  PreferenceSetUp ps_pfSetUp = nullptr;
  void *ps_pvUserValue = nullptr;

  ~CPreferenceSection(void) override;
};

class CModulePreferences : public CObject {
public:
  MD_DECLARE_TYPE()
  BOOL mp_bLocked = FALSE;  // the file exists but could not be read: never saved
  IDENT mp_idModule;
  CDynamicContainer<CPreferenceSection> mp_cpsSections;  // owned

  ~CModulePreferences(void) override;
};

class CPreferenceHolder : public CObject {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CModulePreferences> ph_cmpModules;  // owned

  ~CPreferenceHolder(void) override;
};

// Registers a section of the module; the first registration in a run calls
// the set-up callback with the section's object, later ones do nothing.
void guiRegisterPreferenceSection(IDENT idSection, const char *strModule, PreferenceFactory pfFactory,
                                  PreferenceSetUp pfSetUp, void *pvUserValue);
// Puts the first section of that identifier (any module) to its defaults.
void guiResetPreferenceSection(IDENT idSection);
// Null while the preferences service is not running.
CPreferenceHolder *guiGetPreferenceModules(void);

// A section of class P whose users only point at its object: the section
// owns the object, which goes with the preferences when the GUI stops, and
// its set-up hands over the object of each run.
template <class P> class CPreferencePointer {
public:
  static void Register(IDENT idSection, const char *strModule) {
    guiRegisterPreferenceSection(idSection, strModule, &New, &Take, nullptr);
  }
  // The run's object; null while the preferences are not running or before
  // the section was registered.
  static P *Get(void) { return guiGetPreferenceModules() != nullptr ? Current() : nullptr; }

private:
  static CBasePreferences *New(void) { return new (mdGetType<P>()) P; }
  static void Take(CBasePreferences *pbp) { Current() = static_cast<P *>(pbp); }
  static P *&Current(void) {
    static P *pp = nullptr;
    return pp;
  }
};
// Saves every unlocked module into the profile's folder; TRUE only when every
// module was saved.
BOOL guiSaveProfilePreferences(const char *strProfile);
BOOL guiSaveCurrentProfilePreferences(void);
