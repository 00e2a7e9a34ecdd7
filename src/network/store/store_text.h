// Texts the store takes from outside and turns into addresses and file paths: the
// purchase server's address from options.ini, the product identifier in its query, and
// the folders and archive entry names that content is expanded into.
#pragma once

#include <string>

// The purchase server's address as options.ini gives it, keeping only the characters an
// address of a host, its port and its path may hold (letters, digits, '-', '.', '_', '~',
// ':', '/', '[' and ']'); spaces, quotes and the like are dropped.
std::string FilterServerURL(const char* url);

// The text percent-encoded for a query value: every byte but letters, digits, '-', '.',
// '_' and '~' becomes %XX, so an identifier cannot add parameters of its own.
std::string EncodeQueryValue(const std::string& text);

// "folder/name", or the name alone when the folder is empty.
std::string JoinPath(const std::string& folder, const std::string& name);

// Copies the text into a field of `size` bytes, zero-terminated, cut at a whole UTF-8
// character when it is longer.
void CopyField(char* field, size_t size, const std::string& text);
