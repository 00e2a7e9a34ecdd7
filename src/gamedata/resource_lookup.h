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

// Tables filled by hand in tests: objects and rooms are made in their real tables
// (named as given); the kinds still minimal hold only the names added here.
enum class eMinimalResource { Object, Sprite, Background, Font, Room };
void MinimalResource_Add(eMinimalResource kind, const char* name);
void MinimalResource_Clear();
