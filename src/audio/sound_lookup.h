// Name lookups of the two sound systems that the script engine asks.
#pragma once

// Index of the first sound of the older system whose name equals the text; -1 when none.
int Sound_Find(const char* name);
// Index of the first audio asset whose stored name is the text followed by '.'; -1 when none.
int Audio_Find(const char* name);

// Minimal tables until the sound units land (each replaces its function):
// they hold only the names added here, by the tests.
void MinimalSound_Add(bool audioAsset, const char* storedName);
void MinimalSound_Clear();
