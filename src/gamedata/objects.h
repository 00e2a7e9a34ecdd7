// Object resources: what game code asks of them beyond their names.
#pragma once

// The index of the object's parent; an index for which Object_Exists is false
// when it has none.
int Object_Parent(int index);
