#pragma once

namespace fake {
// Listener::serve has no way to end; a fake that comes and goes with each
// test needs one. This wakes the blocked accept with an error instead.

// Shuts down the listening socket bound to 127.0.0.1:port in this process.
void shutDownListener(unsigned short port);

}  // namespace fake
