// The high-score table of the running game: ten entries, best first, with the display
// settings the high-score built-ins keep, read from hiscore.dat in the save folder at
// start-up and written back there when the game ends.
//
// hiscore.dat, little-endian: "HISC", the file's length (header included), then ten
// records, entry 1 first: the name's length L (0 for no name), L bytes of name without a
// terminator, the score (0 for an entry without a name).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int HIGHSCORE_ENTRIES = 10;
constexpr int HIGHSCORE_NAME_LIMIT = 256;  // a longer name in the file stops the reading

struct HighScoreEntry {
    char* name = nullptr;  // managed; null for an unnamed entry
    int score = 0;
};

// The table and the settings of the high-score window (which this platform never shows;
// only the name of an empty entry is used here).
struct HighScoreTable {
    HighScoreEntry entries[HIGHSCORE_ENTRIES];
    int background = -1;       // HighScore_Background: a background resource, -1 none
    int backColor = 15793151;  // HighScore_BackColor, 0xF0FBFF
    int color1 = 255;          // HighScore_Color1
    int color2 = 0;            // HighScore_Color2
    char* fontName = nullptr;  // HighScore_Fontname, managed
    int fontSize = 12;         // HighScore_Fontsize
    bool border = true;        // HighScore_Border
    char* caption = nullptr;   // HighScore_Caption, managed
    char* nobody = nullptr;    // HighScore_Nobody, managed: the name of an empty entry
    char* escape = nullptr;    // HighScore_Esc, managed
};
extern HighScoreTable g_hiScores;

// Start-up: the settings at their start values and ten entries "<nobody>" with score 0.
void INITIALIZE_Score();
// Start-up, first of the registration pass: replaces the entries from hiscore.dat when
// the file is valid (a damaged entry stops the reading there).
void HighScore_InitLoad();
// True once HighScore_InitLoad has run (read from any thread).
bool HighScore_Loaded();
// Writes hiscore.dat (a new file that replaces the old one only when whole); nothing
// happens when it cannot be written.
void HighScore_Save();
// Teardown: writes hiscore.dat, then releases the table.
void FINALIZE_Score();

// Entries are numbered 1 to 10; other numbers name no entry (setting one does nothing,
// its value is 0 and its name null).
void SetAll(int index, const char* name, int score);
void HighScore_Clear();
// Places the score after every entry with an equal or higher score; a score no higher
// than the tenth changes nothing. A null name leaves the entry unnamed.
void HighScore_Add(const char* name, int score);
int HighScore_Value(int index);
const char* HighScore_Name(int index);
// Shows the table: nothing on this platform.
void HighScore_Show(int index);
// Draws the ten entries of the table in the box: names from the left, scores ending at
// the right edge, one row every tenth of the height.
void HighScore_Draw(double x1, double y1, double x2, double y2);

// The bytes of hiscore.dat for the table as it stands.
std::vector<uint8_t> HighScore_FileBytes();
