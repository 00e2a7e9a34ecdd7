// The string built-ins: conversions between reals and text, characters and
// code points, and the string_ family that measures, searches, cuts, edits,
// filters and replaces UTF-8 text.
#pragma once

struct RValue;

// Registers the 24 string built-ins in their fixed order; the maths family's
// registration calls it between its own rows.
void InitStringFunctions();

// Plain entries for natively compiled scripts. KVTSL_string returns a new
// managed string (null for a string value without text) built as string()
// builds it; KVTSL_ord the code point of the first character.
char* KVTSL_string(const RValue& value);
int KVTSL_ord(const char* text);
