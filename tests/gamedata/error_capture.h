// Captures the errors that game code reports while alive: no error window, nothing
// aborts, and the last message is kept for the test to read.
#pragma once

#include "gamedata/options.h"
#include "runtime/run_state.h"
#include "script/error.h"

#include <string>

class ErrorCapture {
public:
    ErrorCapture() : m_display(g_Options.option_displayerrors)
    {
        g_Options.option_displayerrors = false;
        Reset();
    }
    ~ErrorCapture()
    {
        Reset();
        g_Options.option_displayerrors = m_display;
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    bool Occurred() const { return g_Errors.Display_Error_Occurred; }
    bool Aborted() const { return g_Errors.aborterror; }
    // The last message shown ("" when none).
    std::string Message() const
    {
        return g_Errors.Display_Error_Occurred && g_Errors.Display_Error_Message ? g_Errors.Display_Error_Message : "";
    }
    void Reset()
    {
        g_Errors.Display_Error_Occurred = false;
        g_Errors.aborterror = false;
        g_Run.New_Room = ROOM_CHANGE_NONE;
    }

private:
    bool m_display;
};
