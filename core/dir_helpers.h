// Folder helpers: creating every missing level of a path, testing for a folder, deleting a folder tree.
#pragma once

// True at once when the path exists; false for a path longer than 1019 characters; otherwise creates each level
// up to every backslash (failures ignored) and returns true.
bool EMakeDirPath(const char* path);
bool EIsDirectory(const char* path);
// Deletes the folder with everything in it; 1 when the folder was removed, 0 otherwise (what could not be deleted
// stays).
int EDeleteDirTree(const char* path);
