#pragma once
// Declaration blocks: the types, members, enumerations, function signatures,
// console variables, services and meta-functions of a module as a sequence of
// machine words, read once at start-up into data type records and meta
// globals. Blocks are written by the declaration mechanism of
// core/meta/types/declare.h; this is their format and their reader.
//
// A word is pointer-sized. A text field holds the address of a zero-terminated
// text that lives as long as the process (the empty text, never 0); a code
// field the address of a function; a variable field the address of a variable.
// Words are read in order, without length prefix or padding.
//
// A block is a list of entries ended by the word -1. Each entry begins with
// its entry kind, MDE_TYPE or MDE_GLOBAL.
//
// Type reference (2 words): MDR_BYNAME and a text (the empty text for no
// type), or MDR_BYINDEX and the slot of an anonymous type declared earlier in
// the same block.
//
// Type declaration: MDE_TYPE, the type kind (DTT_), and for every kind except
// simple, void, unknown and the script kinds (which declare nothing) a header:
//   index (anonymous kinds: the slot of the block's type table to fill),
//   name, version, size, type flags, functions table address,
// then by kind:
//   enumeration: flag-set marker, entry count n, n x {value, name, description},
//     type variable;
//   pointer, reference, containers, Ptr, Handle, alias: element reference;
//   fixed array: element reference, dimension count n, n dimensions;
//   function signature: owning class reference (empty name for a free
//     function), return reference, argument count n, n x {reference, name,
//     flag}, last source argument first; type variable;
//   class: base reference, caption, former name, member count n, n x member
//     record (11 words: type reference, caption, name, identifier, fourth
//     text, offset, member flags, byte, byte, 32-bit value), member-function
//     count n, n references, hint count n, n x {key, value}, function count n,
//     n x {flag, code} (a flag that is not one of the 22 operation bits has no
//     code word), type variable.
//
// Global declaration: MDE_GLOBAL, name, alias, address, type reference, flags,
// hint count n, n x {key, value}.

#include <cstdint>

#include "core/types.h"

typedef uintptr_t MetaWord;

// Entry kinds.
enum : SLONG {
  MDE_END = -1,
  MDE_TYPE = 1,
  MDE_GLOBAL = 2,
};

// Type reference modes.
enum : SLONG {
  MDR_BYNAME = 1,
  MDR_BYINDEX = 2,
};

// Reads one block. Named types (enumerations, classes, aliases) are
// registered; signatures and anonymous types go to the block's type table and
// to their type variables; globals are registered with the current module.
void mdProcessDeclarations(const MetaWord *pwBlock);

class CModule;
// Removes from the registry every named type that the module's blocks
// registered: once a module's code is gone nothing may find its types. The
// records themselves stay allocated, since objects made from them may still be
// freed against them; reading the blocks again registers fresh ones.
void mdUnregisterModuleTypes(CModule *pmod);
