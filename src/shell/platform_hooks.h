// Platform hooks of the portable runner for features this platform does not
// have (debug form, splash screens, native file dialogs, logo and loading bar):
// each gives a fixed answer. (The program parameters and file attributes are in
// src/foundation/load_save.h and file_names.h, the file search in
// src/library/find_builtins.h.)
#pragma once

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
