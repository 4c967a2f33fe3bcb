#pragma once
// A script module with a declaration of every kind: an enumeration, a class
// and its base with hinted members, components, a latent and a state, and a
// Main that uses them. The compiled-module tests write and read it; the
// resource mutator damages its compiled form.

inline constexpr const char *SCRIPT_SAMPLE_MODULE =
    "enum ECmColour { CMC_RED, CMC_GREEN = 5 };\n"
    "ver(2) class CCmBase {\n"
    "  _(\"Base\" icon=\"b\")\n"
    "  var SLONG b_n; _(\"Count\" min=\"0\") flags(SMF_EDIT) context(CTX_ANGLE)\n"
    "  components { CResource b_res = \"base.res\"; }\n"
    "  constructor { b_n = 7; }\n"
    "  function SLONG Value() { return b_n; }\n"
    "};\n"
    "ver(1) class CCmDoor : CCmBase {\n"
    "  group(\"Door\");\n"
    "  var UBYTE d_ub;\n"
    "  var CString d_str;\n"
    "  components { CResource b_res = \"door.res\"; }\n"
    "  function SLONG Value() { return b_n + 100; }\n"
    "  latent Swing(SLONG a) { Begin { conLog(a); } Run { } Abort { } }\n"
    "  state Open {\n"
    "    function SLONG Value() { return 1; }\n"
    "    { var SLONG s = 3; }\n"
    "  }\n"
    "};\n"
    "function void Main() {\n"
    "  var CCmDoor door;\n"
    "  var CString s = \"\";\n"
    "  var IDENT id = ident(\"\");\n"
    "  s += \"text\";\n"
    "  conLog(door.Value(), s, CMC_GREEN);\n"
    "  door.ena_iCurrentState = 0;\n"
    "  conLog(door.Value());\n"
    "}\n";
