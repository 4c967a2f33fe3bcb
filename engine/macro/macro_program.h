#pragma once
// A macro program: a resource holding the lines of its text as functions,
// comments, blank and error lines, each function a named statement block,
// with the text itself and its editor markup. Programs are stored in "*.mac"
// files as metadata object files; the text is printed from the tree.

#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "engine/macro/macro_source.h"

class CMacroCodeSegmentVisitor;
class CMacroFunction;

class CMacroProgram : public CResource {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CMacroFunction> mp_cmfFunctions;  // owned, in text order
  INDEX mp_ctIds = 0;                                 // IDs given out; the next ID to give
  BOOL mp_bHasErrors = FALSE;
  CMacroSource mp_msProgramSource;

  // One function "Main" with an empty block.
  CMacroProgram(void);
  ~CMacroProgram() override;

  // Prints when the source text is empty.
  virtual void UpdateSourceText(void);

  INDEX NewID(void) { return mp_ctIds++; }
  // The first function of that name, or null.
  CMacroFunction *FindFunction(IDENT idName);
  void Accept(CMacroCodeSegmentVisitor &mcsv);
  // Rebuilds the source from the tree.
  void Print(void);
  // Gives IDs to every node that has none, in tree order.
  void AssignIDs(void);
  // Replaces the functions and the source with those read from the text.
  // Lines that cannot be read are kept as error lines.
  void ParseText(const char *strText);

  // Deletes every function.
  void DeleteFunctions(void);
};

// The start and stop of "Service.MacroProgram": the file type of programs.
void macStartMacroProgramService(void);
void macStopMacroProgramService(void);
// The five texts of the file type.
extern const char *const mac_astrProgramFileType[5];
