// Minimal object table until the object unit lands: no object has a parent.
// The object unit replaces this file.
#include "gamedata/objects.h"

int Object_Parent(int) { return -1; }
