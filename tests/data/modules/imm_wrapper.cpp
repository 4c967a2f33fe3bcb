// A force-feedback module for tests: the eight entry points of
// "Bin/ImmWrapper.module" as plain C functions over a mouse that the test
// describes through the exported variables below, and a record of the
// projects it was asked to load.

#include <cstring>

extern "C" {
int imm_bMousePresent = 1;
char imm_strProductName[260] = "Test Mouse";
// Project paths containing this text fail to load (empty: none fails).
char imm_strFailingProject[260] = "";
// The native paths of the projects asked for, separated by "|".
char imm_strLoadedProjects[4096] = "";
int imm_ctCreates = 0;
int imm_ctDeletes = 0;
int imm_ctGainChanges = 0;

int Imm_CreateDevice(void *, void *) {
  imm_ctCreates++;
  return imm_bMousePresent;
}
void Imm_DeleteDevice(void) { imm_ctDeletes++; }
int Imm_GetProductName(char *strBuffer, int ctSize) {
  if (strBuffer == nullptr || ctSize <= 0) return 0;
  std::strncpy(strBuffer, imm_strProductName, size_t(ctSize) - 1);
  strBuffer[ctSize - 1] = 0;
  return 1;
}
int Imm_LoadFile(const char *strPath) {
  std::strncat(imm_strLoadedProjects, strPath, sizeof(imm_strLoadedProjects) - std::strlen(imm_strLoadedProjects) - 2);
  std::strcat(imm_strLoadedProjects, "|");
  return imm_strFailingProject[0] == 0 || std::strstr(strPath, imm_strFailingProject) == nullptr;
}
void immUnloadFile(void) {}
void Imm_PlayEffect(void) {}
void Imm_StopEffect(void) {}
void Imm_ChangeGain(float) { imm_ctGainChanges++; }
}
