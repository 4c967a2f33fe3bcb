#pragma once
// Version records: a product's name, four numbers and a label, written as
// "$Version: Quorvel Yoq 2; 2.070.00:65824; 2006-PATCH-2-070-inc$". Only
// that canonical form parses: one blank after the colon and after each ";",
// a three-digit minor number and a two-digit build.

#include "core/strings/string.h"

class CVersionRecord {
public:
  CString vr_strName;
  SLONG vr_slMajor = -1;
  SLONG vr_slMinor = -1;
  SLONG vr_slBuild = -1;
  SLONG vr_slRevision = -1;
  CString vr_strLabel;
};

// The canonical text of a record.
CString corFormatVersionRecord(const CVersionRecord &vr);
// Throws "Version format error." unless the text is a canonical version text
// with major >= 1, 1 <= minor <= 999, 0 <= build <= 99 and revision >= 0.
CVersionRecord corParseVersionRecord(const CHAR *strText);

// The core's own version, parsed from its built-in text on first use.
const CVersionRecord &corGetCoreVersion(void);
