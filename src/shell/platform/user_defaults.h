// The user defaults: settings of the person who runs the runner, kept before and between
// games in $XDG_CONFIG_HOME/runner/defaults.ini (default ~/.config/runner/), section
// [defaults]. The asset download reads its host, port and archive digest there.
#pragma once

#include <string>

// The file's path.
std::string UserDefaultsPath();
// The value of the key, empty when the file or the key is missing.
std::string UserDefaults_Get(const char* key);
// Stores the value and writes the file at once (creating its folders); false, after saying
// why, when the file cannot be written.
bool UserDefaults_Set(const char* key, const std::string& value);
