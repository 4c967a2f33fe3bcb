#pragma once
// The quaternion control ("Control.Quaternion"): edits a Quaternion4f as
// heading, pitch and bank in degrees, in three single-line text boxes. The
// boxes edit plain FLOAT cells, one per edited object, offered by three list
// roots; each read carries edited cells back into the quaternions.

#include <memory>
#include <vector>

#include "core/math/quaternion.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/meta/data_path_root.h"

class CGuiNode;

class CQuaternionControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  CDataPathObjectList qc_dpolHeading;
  CDataPathObjectList qc_dpolPitch;
  CDataPathObjectList qc_dpolBank;
  // Cells and cached values are owned one by one: the roots hold their
  // addresses, which must not move as the arrays grow.
  std::vector<std::unique_ptr<FLOAT>> qc_apfHeading;
  std::vector<std::unique_ptr<FLOAT>> qc_apfPitch;
  std::vector<std::unique_ptr<FLOAT>> qc_apfBank;
  std::vector<std::unique_ptr<Quaternion4f>> qc_apqCached;

  CQuaternionControl(void);
  ~CQuaternionControl(void) override;

  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  void OnDataChanged(void) override;
  void WriteValue(void) override;
  BOOL ReadValue(void) override;

private:
  void Rebuild(const CStaticStackArray<CMetaPointer> &amp);
  void EmptyRoots(void);
};

// A new CQuaternionControl.
CGuiNode *guiNewQuaternionControl(void);
