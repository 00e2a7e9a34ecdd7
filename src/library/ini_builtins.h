// The INI built-ins over the one open INI document.
#pragma once

class IniFile;

// The open document: null, or bound to a file name (or to none when opened from a string).
extern IniFile* g_IniFile;

// Registers the eleven INI built-ins in their fixed order.
void InitIniFunctions();

// The INI operations with plain arguments, for natively compiled scripts.
// Opening closes the open document first as KVTSL_ini_close does.
void KVTSL_ini_open(const char* name);
void KVTSL_ini_open_from_string(const char* text);
// Writes the document to its file when it changed and has a name, frees it
// and returns its text (a managed string the caller frees; null when none is open).
char* KVTSL_ini_close();
double KVTSL_ini_read_real(const char* section, const char* key, double defaultValue);
void KVTSL_ini_write_real(const char* section, const char* key, double value);

// The end of the game: a document still open is written (when it changed) and closed.
void Ini_EndOfGame();
