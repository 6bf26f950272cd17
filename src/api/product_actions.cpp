#include "api/endpoints.hpp"

Response productAction(App&, Request&) { return writeErr(501, "not available yet"); }
