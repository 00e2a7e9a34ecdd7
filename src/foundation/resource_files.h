// Files that scripts add as resources: looked up in the save area first, then in the
// bundle, and read whole from where they were found.
#pragma once

constexpr int kResolvedNameSize = 1024;

// The full name of the file in the save area, else in the bundle; false when neither
// area has it (or the name is null).
bool Resource_ResolveFile(const char* path, char (&fullName)[kResolvedNameSize]);
// The whole file from the save area when it has it, else from the bundle: a managed
// block the caller frees, or null.
char* Resource_ReadFile(const char* path, int* size);
