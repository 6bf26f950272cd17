#include "api/endpoints.hpp"

Response postKey(App&, Request&) { return writeErr(501, "not available yet"); }
