#pragma once
// The control base, from which every control derives.

class CBaseControl {
public:
  // Removes the control from its root's bound controls and replaces its path
  // by an empty one.
  void ClearDataPath(void);
};
