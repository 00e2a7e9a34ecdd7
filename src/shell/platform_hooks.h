// Platform hooks of the portable runner for features this platform does not
// have (debug form, splash screens, native file dialogs, program parameters,
// file attributes, logo and loading bar): each gives a fixed answer. The file
// search back end is the one hook that does real work.
#pragma once

class kvFindData;

class Debug_Main {
public:
    static int Create() { return 0; }  // there is no debug form
    static void Show(bool) {}
    static void Close() {}
    static void UpdateDebugInfo() {}
    static void AddDebugMessage(const char*) {}
};

// Splash videos, pictures and texts are not shown; each reports success.
int Splash_Show_Movie(const char* name, bool flag);
int Splash_Show_Image(const char* name, int number);
int Splash_Show_Text(const char* name, int number);
extern bool is_shown_in_main;  // never set
bool Splash_Is_Shown_In_Main();
void Splash_Close_In_Main(int number);
void AdaptWindow();
void StopShow();

// Encrypted game files cannot be played: shows why and returns false, so the
// loader stops instead of reading ciphertext as a game.
bool DecryptWad(void* data, int size);
// No file dialog: null.
char* KVGetFileName();
char* KVGetOpenFileName(const char* filter, const char* name, const char* folder, const char* caption);
char* KVGetSaveFileName(const char* filter, const char* name, const char* folder, const char* caption);
void SetPriority();

// No parameters reach the game: 0, and a null out string.
int ParamCount();
void ParamStr(char** out, int index);

// No file attributes: 0; CheckAttrib accepts every file.
int KVGetFileAttributes(const char* name, int flag);
int CheckAttrib(int attributes);

class Runner_Logo {
public:
    static void Create() {}
    static void Show(bool) {}
    static void Close() {}
};

class LoadingScreen {
public:
    static void UpdateLoadingBar(int, const char*) {}
};

// Adds to the find data the base name of every match of each pattern (system
// pattern matching, in the order found); a null pattern adds nothing. The
// attributes are not used.
void CreateFindData(kvFindData* find, const char* pattern, const char* secondPattern, int attributes);
