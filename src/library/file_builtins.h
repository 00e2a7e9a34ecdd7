// The file family: binary and text file handles, the older one-file text
// interface, the file-level built-ins, and the registration routine of the
// family's library rows (file search, file names, registry and INI rows).
#pragma once

// Registers the first 75 of the file family's 79 built-ins in their fixed order; the
// HTTP rows (src/network/http_builtins.h) and then the JSON rows
// (src/library/json_builtins.h) follow under the family's label.
void InitFileFunctions();

// Closes every binary and text file handle: the handles' start state.
void File_Reset();
// Tear-down: File_Reset.
void FINALIZE_Function_File();

// Registers the file handle rows (file_bin_open ... directory_create), and the
// file_attributes row, which the registration places after the search rows.
void InitFileHandleFunctions();
void InitFileAttributesFunctions();
