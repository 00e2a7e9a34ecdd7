// Name lookups of the two sound systems that the script engine asks.
#pragma once

// Index of the first sound of the older system whose name equals the text; -1 when none.
int Sound_Find(const char* name);
// Index of the first audio asset whose stored file name is the text followed by '.';
// -1 when none.
int Audio_Find(const char* name);
