// A game folder and its save area in a fresh temporary folder, for tests of what a game
// writes: while it lives, the game file's name, its working directory, the data home and
// the save folder's name point there; everything is put back and removed with it.
#pragma once

#include <string>

class TempSaveArea {
public:
    explicit TempSaveArea(const char* gameName);
    ~TempSaveArea();
    TempSaveArea(const TempSaveArea&) = delete;
    TempSaveArea& operator=(const TempSaveArea&) = delete;

    // The save-area path of a file name.
    std::string PathOf(const char* name) const;
    const std::string& Root() const { return m_root; }

private:
    std::string m_root, m_oldData;
    bool m_hadData = false;
};
