#pragma once
// Resource files of every kind that the resource mutator damages and the
// tests of damaged files start from: each as the real writer writes it
// (textures and fonts are the skin's own files, from the skin tool).

#include <string>

struct ResourceSeedKind {
  const char *rsk_strName;       // "texture", "font", "model", "skeleton", "animset", "mesh"
  const char *rsk_strExtension;  // the file name's extension, which picks the stock's handler
  std::string (*rsk_pfBytes)(void);
};

// Null for an unknown name. The model types must be registered
// (RegisterModelTestTypes).
const ResourceSeedKind *FindResourceSeedKind(const std::string &strName);
// Every kind, ended by a null name.
extern const ResourceSeedKind rs_arskKinds[];
