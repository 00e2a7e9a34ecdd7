// The file family: binary and text file handles, the older one-file text
// interface, the file-level built-ins, and the registration routine of the
// whole family (file search, file names, registry, INI, HTTP and JSON rows).
#pragma once

// Registers the 79 built-ins of the file family in their fixed order.
void InitFileFunctions();

// Closes every binary and text file handle: the handles' start state.
void File_Reset();
// Tear-down: File_Reset.
void FINALIZE_Function_File();

// Registers the file handle rows (file_bin_open ... directory_create), and the
// file_attributes row, which the registration places after the search rows.
void InitFileHandleFunctions();
void InitFileAttributesFunctions();
