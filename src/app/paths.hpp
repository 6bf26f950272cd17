#pragma once
#include <string>

// The per-user data folder (config.json, products.json, the log ...).
std::string dataDir();
// The user's Documents folder; the library lies in it under "Zelvori 3D".
std::string documentsDir();
// Where the per-user key that seals the Meshy key is kept.
std::string sealKeyPath();
// Folder of the single-instance lock and its socket.
std::string runtimeDir();
