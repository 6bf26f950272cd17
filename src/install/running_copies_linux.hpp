#pragma once
#include <string>

// Forcibly ends every process of this user but the current one that runs
// program (also one already replaced on disk), and waits until they are gone.
void stopCopiesOf(const std::string& program);
