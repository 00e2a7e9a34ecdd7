// Text results of the library's built-ins: an empty text is a string value
// without text, which reads as the empty string.
#pragma once

#include <string>

#include "script/rvalue.h"

inline void Result_Text(RValue& result, const char* text)
{
    if (text && *text)
        result.SetString(text);
    else
        result.SetStringRef(nullptr);
}

inline void Result_Text(RValue& result, const std::string& text)
{
    if (text.empty())
        result.SetStringRef(nullptr);
    else
        result.SetString(text.data(), text.size());
}
