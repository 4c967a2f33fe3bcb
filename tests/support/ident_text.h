#pragma once
// Tests write identifiers as the product does: Id("Name").

#include "core/ident/ident_text.h"
