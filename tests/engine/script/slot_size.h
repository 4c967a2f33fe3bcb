#pragma once
// The size of a slot of the script machine's stack, which is a pointer's
// size: the script tests count frame offsets and class layouts in it.

#include "core/meta/script/script_stack.h"

inline constexpr SLONG P = VM_SLOT_SIZE;
