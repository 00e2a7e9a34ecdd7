// Fixed answers of the platform hooks.
#include "shell/platform_hooks.h"

#include "script/error.h"

// These hooks ignore their arguments and do no work, except that DecryptWad shows an error; the
// flag starts false and nothing here changes it.
bool is_shown_in_main = false;

int Splash_Show_Movie(const char*, bool) { return 1; }

int Splash_Show_Image(const char*, int) { return 1; }

int Splash_Show_Text(const char*, int) { return 1; }

bool Splash_Is_Shown_In_Main() { return is_shown_in_main; }

void Splash_Close_In_Main(int) {}
void AdaptWindow() {}
void StopShow() {}

// Neither argument is read, so the buffer is left exactly as it was passed.
bool DecryptWad(void*, int)
{
    Error_Show("This game file is encrypted. Encrypted game files cannot be played by this runner.", true);
    return false;
}

char* KVGetFileName() { return nullptr; }

// Callers must test for null before using the result as a string.
char* KVGetOpenFileName(const char*, const char*, const char*, const char*) { return nullptr; }

char* KVGetSaveFileName(const char*, const char*, const char*, const char*) { return nullptr; }

void SetPriority() {}
