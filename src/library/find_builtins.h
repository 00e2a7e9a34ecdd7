// File search: file_find_first, file_find_next and file_find_close over the
// one list of names found.
#pragma once

// The names of a file search, in the order found, each once.
class kvFindData {
public:
    ~kvFindData() { Reset(); }
    // Frees every name; cursor and count 0.
    void Reset();
    // Appends a copy of the name unless it is "." or ".." or already listed.
    void AddFile(const char* name);

    int cursor = 0;  // index of the name last returned
    int count = 0;
    char** names = nullptr;  // C heap, as the system's pattern matching hands out names
};

// Adds to the find data the base name of every match of each pattern (system
// pattern matching, in the order found); a null pattern adds nothing. The
// attributes are not used.
void CreateFindData(kvFindData* find, const char* pattern, const char* secondPattern, int attributes);

extern kvFindData g_kvFindData;
extern bool filesrused;  // a search started by file_find_first has names to return

// Registers file_find_first, file_find_next and file_find_close.
void InitFindFunctions();
