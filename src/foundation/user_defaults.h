// The runner's user defaults: $XDG_CONFIG_HOME/runner/defaults.ini (by default
// ~/.config/runner/defaults.ini), the settings a person keeps for every game. Keys are
// read and written in place: a change rewrites only its own line, keeping the rest of
// the file (comments included), and reaches the disk at once, through a new file that
// replaces the old one. Safe to use from any thread.
#pragma once

#include <string>

// The file's path.
std::string UserDefaults_Path();
// The value of the key in the section, or the fallback when either is absent.
std::string UserDefaults_Get(const std::string& section, const std::string& key, const std::string& fallback = "");
// Sets the key (creating section and file as needed); false when the file could not be
// written. An empty value removes the key.
bool UserDefaults_Set(const std::string& section, const std::string& key, const std::string& value);
