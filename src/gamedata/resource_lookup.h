// Name lookups of the resource tables that the script engine asks: exact,
// case-sensitive names; -1 when none.
#pragma once

int Object_Find(const char* name);
bool Object_Exists(int index);
// "<undefined>" when there is no such object.
const char* Object_Name(int index);
int Sprite_Find(const char* name);
int Background_Find(const char* name);
int Path_Find(const char* name);
int Font_Find(const char* name);
int TimeLine_Find(const char* name);
// "<undefined>" when there is no such timeline.
const char* TimeLine_Name(int index);
int Room_Find(const char* name);

// Minimal tables until the resource units land (each replaces its own part):
// they hold only the names added here, by the tests.
enum class eMinimalResource { Object, Sprite, Background, Path, Font, TimeLine, Room };
void MinimalResource_Add(eMinimalResource kind, const char* name);
void MinimalResource_Clear();
