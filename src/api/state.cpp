#include "api/routes.hpp"
#include "app/json_text.hpp"
#include "blender/find_blender.hpp"

// Written as text: the page polls it every few seconds with the whole
// library in it. Members in alphabetical order.
Response stateAnswer(App& app) {
  std::lock_guard lock(app.mu);
  std::string out = "{\"balance\":" + std::to_string(app.balance);
  out += findBlender().empty() ? ",\"blender\":false" : ",\"blender\":true";
  out += app.key.empty() ? ",\"hasKey\":false" : ",\"hasKey\":true";
  out += ",\"outDir\":";
  appendJSONString(out, app.outDir);
  out += ",\"products\":[";
  out.reserve(out.size() + app.products.size() * 400);
  for (size_t i = 0; i < app.products.size(); i++) {
    if (i) out += ',';
    app.products[i]->appendJSON(out);
  }
  out += "],\"version\":\"" ZELVORI_VERSION "\"}";
  return writeOK(out);
}
