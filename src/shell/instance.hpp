#pragma once

// Brings the window of the instance that is already running to the front;
// nothing when none is found.
void showRunningInstance();
