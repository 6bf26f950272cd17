#include "api/endpoints.hpp"

Response createProduct(App&, Request&) { return writeErr(501, "not available yet"); }
