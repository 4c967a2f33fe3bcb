#pragma once
// The formatting engine: a template with numbered placeholders ("%1", "%2",
// ...) and a typed argument list, written to a sink one character at a time.

#include "core/format/format_args.h"
#include "core/format/format_sink.h"

// Formats the whole template; false when any placeholder failed (a failed
// placeholder writes nothing).
BOOL strFormatWithCallback(FormatSink pfSink, void *pvData, const char *strTemplate, const FormatArgList &fal);
