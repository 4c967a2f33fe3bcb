#pragma once
// The per-world set of physical bodies that the solver steps.

class CPhysicsDomain {
public:
  CPhysicsDomain(void);
  ~CPhysicsDomain();
  CPhysicsDomain(const CPhysicsDomain &) = delete;
  CPhysicsDomain &operator=(const CPhysicsDomain &) = delete;
};
