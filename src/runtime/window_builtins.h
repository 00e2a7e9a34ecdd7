// The built-ins of the display and the window, whose table the registration pass puts
// first in the drawing family.
#pragma once

void InitWindowFunctions();
