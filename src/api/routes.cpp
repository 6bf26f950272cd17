/*
 * Builds the program's HTTP handler: every endpoint is registered on one shared router, and the
 * returned function runs that router inside guard with config for each request. The endpoint
 * lambdas capture app by reference, so app must outlive the returned handler.
 */
#include "api/routes.hpp"

#include "api/endpoints.hpp"

Handler routes(App& app, const GuardConfig& config) {
  auto router = std::make_shared<Router>();
  router->handle("GET /", [](Request& r) { return pageFile(r); });
  router->handle("GET /api/state", [&app](Request&) { return stateAnswer(app); });
  router->handle("POST /api/key", [&app](Request& r) { return postKey(app, r); });
  router->handle("POST /api/products", [&app](Request& r) { return createProduct(app, r); });
  router->handle("POST /api/products/{id}/{action}", [&app](Request& r) { return productAction(app, r); });
  router->handle("POST /api/open-output", [&app](Request&) { return openOutput(app); });
  router->handle("POST /api/external", [](Request& r) { return openExternal(r); });
  router->handle("GET /files/{id}/{path...}", [&app](Request& r) { return productFile(app, r); });
  return [router, config](Request& req) { return guard(config, req, [&](Request& r) { return router->serve(r); }); };
}
