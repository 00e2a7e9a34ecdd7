// Game options read by the script engine. Minimal for now: the error and
// variable options with their defaults and the user constants; the options
// loader fills them from the game file.
#pragma once

extern bool option_displayerrors;   // show run-time errors in the error window
extern bool option_aborterrors;     // every error ends the game
extern bool option_variableerrors;  // reading a never-written variable is an error

// User constants of the game options: parallel arrays of owned texts in stored order.
extern int option_const_numb;
extern char** option_const_name;
extern char** option_const_val;
