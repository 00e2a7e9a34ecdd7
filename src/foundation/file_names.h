// File-name parts, folder creation and temporary-file names. Results are new
// managed strings unless said otherwise.
#pragma once

char* ExtractFilePath(const char* name);
char* ExtractFileName(const char* name);
char* ExtractFileExt(const char* name);
// There are no drive letters: the name itself.
const char* ExtractFileDrive(const char* name);
bool IsPathDelimiter(const char* name, int index);
// Whether a relative path from outside (an archive entry, a server's folder) stays inside
// the folder it is taken from: no absolute or home-relative start and no ".." part ('\'
// counts as '/'). The empty path is the folder itself.
bool RelativePathStaysInside(const char* path);
// True when the path names an existing folder.
bool DirectoryExists(const char* path);
// There are no file attributes: 0; CheckAttrib accepts every file.
int KVGetFileAttributes(const char* name, int flag);
int CheckAttrib(int attributes);
// Removes a final '/' or '\' in place when the name has at least two characters.
char* ExcludeTrailingPathDelimiter(char* name);
// Creates the folder with every missing parent (mode 0775); removes a trailing
// separator of the path in place.
bool ForceDirectories(char* path);

// No temporary folder is set on this platform: null.
char* File_TempDir();
// A name for a temporary file that does not exist yet, in the temporary
// folder or, without one, a plain relative name (which lands in the save area).
char* File_TempFile(const char* suffix);
int File_ShellExecute(const char* program, const char* arguments, const char* folder);
int File_Execute(const char* program, const char* arguments, const char* folder, bool wait);
int CreateTempDir();
void MakeTempDir();
void DestroyTempDir();
void DestroyDir(const char* path);
void INITIALIZE_Support_File();
void FINALIZE_Support_File();
