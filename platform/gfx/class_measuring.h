#pragma once
// The walker's standard walk of a class value, for classes whose measure
// operation adds memory of their own (graphics API objects, raw buffers)
// to what their members occupy. The operation replaces the walker's own walk
// of the class, so it walks the base and the members itself first.

class CMetaValueContext;

void gfxWalkClassMembers(CMetaValueContext &mvc);
