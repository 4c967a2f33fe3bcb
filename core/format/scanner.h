#pragma once
// The scanning engine: reads text from a source one character at a time and
// stores the values that the template's placeholders convert into the output
// arguments (tags with FAT_OUTPUT).

#include "core/format/format_args.h"

// Stores the next input character in the cell and returns true, or at the
// end stores 0 and returns false.
typedef BOOL (*ScanSource)(char *pchCell, void *pvData);

// True unless a literal or a conversion failed. Outputs of placeholders after
// the point where the scan stopped keep their values.
BOOL strScanWithCallback(ScanSource pfSource, void *pvData, const char *strTemplate, const FormatArgList &fal);
