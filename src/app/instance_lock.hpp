#pragma once
// The single-instance lock of the user's session.
#include "app/result.hpp"

enum class LockResult { taken, heldElsewhere, failed };

// Tries once; a taken lock lasts until the process ends.
LockResult takeInstanceLock();
// This process took the lock.
bool holdsInstanceLock();
