#pragma once
// Lookup lists: process-wide registries over a growable array of their
// elements, searched from the first element; the first element whose key
// equals the one asked for wins. Each registry supplies the element-level
// operations; finding is shared.

#include "core/containers/static_stack_array.h"

template <class E, class K> class CGuiLookupList {
public:
  virtual ~CGuiLookupList(void) = default;
  // Adds a default element at the end and returns it.
  virtual E &Append(void) = 0;
  virtual INDEX Count(void) const = 0;
  virtual E &ElementAt(INDEX i) = 0;
  // Nonzero when the element's key is not the given one.
  virtual BOOL Differs(INDEX i, const K &key) const = 0;

  // The first element with the key, or null.
  E *Find(const K &key) {
    for (INDEX i = 0; i < Count(); i++) {
      if (!Differs(i, key)) return &ElementAt(i);
    }
    return nullptr;
  }
};

// A lookup list keyed by one member of its elements.
template <class E, class K, K E::*KEY> class CGuiLookupArray : public CGuiLookupList<E, K> {
public:
  CStaticStackArray<E> gla_ae;

  E &Append(void) override { return gla_ae.Push() = E(); }
  INDEX Count(void) const override { return gla_ae.Count(); }
  E &ElementAt(INDEX i) override { return gla_ae[i]; }
  BOOL Differs(INDEX i, const K &key) const override { return !(gla_ae[i].*KEY == key); }
};
