// Durable names: a new file or a rename is on disk only once the folder that holds it is synced.
#pragma once

#include <string>

// Syncs the folder that holds hostPath (the current folder for a bare name); false when it
// cannot be opened or synced.
bool Plat_SyncFolderOf(const std::string& hostPath);
