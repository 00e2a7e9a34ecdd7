// Files that stay in the save area. A save-area path is inside the save folder by its
// text; these calls make sure the file really is there: the path is walked from the save
// folder one name at a time without following a symbolic link, so no link found in the
// save area (nor the save folder itself being one) carries a read, a write, a new folder,
// a deletion or a move outside it. Each refusal prints why.
#pragma once

#include <cstdio>
#include <string>

namespace SaveArea {

// A stream on the regular file at the save-area path, opened with an fopen mode ("w",
// "wb", "a+", "r+b", "w+b", ...); missing folders on the way are made when asked. Null
// when the path is not in the save area, passes through a link, names something other
// than a regular file, or cannot be opened.
FILE* Open(const std::string& path, const char* mode, bool makeFolders = true);
// Whether the path lies at or below the save folder, by its text.
bool Holds(const std::string& path);
// Makes the folder at the save-area path, with every missing folder above it.
bool MakeFolder(const std::string& path);
// Deletes the file at the save-area path (a link there is deleted itself).
bool Remove(const std::string& path);
// Moves a file within the save area.
bool Rename(const std::string& from, const std::string& to);

}  // namespace SaveArea
