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

extern kvFindData g_kvFindData;
extern bool filesrused;  // a search started by file_find_first has names to return

// Registers file_find_first, file_find_next and file_find_close.
void InitFindFunctions();
