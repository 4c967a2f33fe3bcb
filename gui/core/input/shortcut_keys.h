#pragma once
// Key identifiers as shortcut codes carry them in their low 20 bits (numbered
// along the keyboard rows), and the modifier bits above them. One table for
// every command table of the GUI, so that a key means the same everywhere.

#include "core/types.h"

constexpr ULONG KEY_W = 0x21;
constexpr ULONG KEY_R = 0x23;
constexpr ULONG KEY_I = 0x27;
constexpr ULONG KEY_BRACKET_CLOSE = 0x2B;
constexpr ULONG KEY_A = 0x30;
constexpr ULONG KEY_D = 0x32;
constexpr ULONG KEY_F = 0x33;
constexpr ULONG KEY_G = 0x34;
constexpr ULONG KEY_L = 0x38;
constexpr ULONG KEY_Z = 0x40;
constexpr ULONG KEY_X = 0x41;
constexpr ULONG KEY_C = 0x42;
constexpr ULONG KEY_V = 0x43;
constexpr ULONG KEY_PERIOD = 0x48;
constexpr ULONG KEY_F3 = 0x53;
constexpr ULONG KEY_ESCAPE = 0x60;
constexpr ULONG KEY_TILDE = 0x61;
constexpr ULONG KEY_BACKSPACE = 0x62;
constexpr ULONG KEY_TAB = 0x63;
constexpr ULONG KEY_ENTER = 0x65;
constexpr ULONG KEY_SPACE = 0x66;
constexpr ULONG KEY_UP = 0x80;
constexpr ULONG KEY_DOWN = 0x81;
constexpr ULONG KEY_LEFT = 0x82;
constexpr ULONG KEY_RIGHT = 0x83;
constexpr ULONG KEY_INSERT = 0x84;
constexpr ULONG KEY_DELETE = 0x85;
constexpr ULONG KEY_HOME = 0x86;
constexpr ULONG KEY_END = 0x87;
constexpr ULONG KEY_PAGE_UP = 0x88;
constexpr ULONG KEY_PAGE_DOWN = 0x89;
constexpr ULONG KEY_NUM_MULTIPLY = 0xA2;
constexpr ULONG KEY_NUM_MINUS = 0xA3;
constexpr ULONG KEY_NUM_PLUS = 0xA4;
constexpr ULONG KEY_NUM_ENTER = 0xA5;

constexpr ULONG CTRL = 0x80000000u;
constexpr ULONG ALT = 0x40000000u;
constexpr ULONG SHIFT = 0x20000000u;
constexpr ULONG SPACE = 0x10000000u;
