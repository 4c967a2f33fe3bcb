#pragma once
// The per-world registry of the events that macro threads wait for.

class CMacroDomain {
public:
  CMacroDomain(void);
  ~CMacroDomain();
  CMacroDomain(const CMacroDomain &) = delete;
  CMacroDomain &operator=(const CMacroDomain &) = delete;
};
