#include "shell/instance.hpp"

void showRunningInstance() {}
