// The built-ins of fonts, alignment and text drawing, whose table the registration pass
// puts in the drawing family.
#pragma once

void InitTextFunctions();

struct RValue;

// The text of an argument for drawing: a string's text (empty without one); a real as a
// whole number when single precision holds one exactly, else with two decimals of its
// single-precision value. Cut to size - 1 characters.
void GetTextFromArg(const RValue* value, int size, char* buffer);
