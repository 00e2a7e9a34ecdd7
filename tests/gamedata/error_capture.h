// Captures the errors that game code reports while alive: no error window, nothing
// aborts, and the last message is kept for the test to read.
#pragma once

#include "gamedata/options.h"
#include "runtime/run_state.h"
#include "script/error.h"

#include <string>

class ErrorCapture {
public:
    ErrorCapture() : m_display(option_displayerrors)
    {
        option_displayerrors = false;
        Reset();
    }
    ~ErrorCapture()
    {
        Reset();
        option_displayerrors = m_display;
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    bool Occurred() const { return Display_Error_Occurred; }
    bool Aborted() const { return aborterror; }
    // The last message shown ("" when none).
    std::string Message() const { return Display_Error_Occurred && Display_Error_Message ? Display_Error_Message : ""; }
    void Reset()
    {
        Display_Error_Occurred = false;
        aborterror = false;
        New_Room = ROOM_CHANGE_NONE;
    }

private:
    bool m_display;
};
