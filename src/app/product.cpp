/*
 * Converts a Product to and from JSON. toJSON builds an ordered tree for products.json, fromJSON
 * reads it back through readField, and appendJSON writes the same members in the same order
 * straight as text. taskId, error, credits, video, render and renderError are left out when empty
 * or zero. A change to the member list must therefore be made in toJSON and appendJSON alike.
 */
#include "app/product.hpp"

#include "app/json_text.hpp"

bool Product::inFlight() const {
  return Status == statusWord::sending || Status == statusWord::queued || Status == statusWord::working ||
         Status == statusWord::saving;
}

ordered_json Product::toJSON() const {
  ordered_json j;
  j["id"] = ID;
  j["name"] = Name;
  j["created"] = Created.rfc3339();
  j["dir"] = Dir;
  j["photos"] = Photos;
  j["high"] = High;
  if (!TaskID.empty()) j["taskId"] = TaskID;
  j["status"] = Status;
  j["progress"] = Progress;
  j["queue"] = Queue;
  if (!Error.empty()) j["error"] = Error;
  if (Credits != 0) j["credits"] = Credits;
  j["shots"] = Shots;
  if (!Video.empty()) j["video"] = Video;
  if (!Render.empty()) j["render"] = Render;
  if (!RenderErr.empty()) j["renderError"] = RenderErr;
  return j;
}

Result<Product> Product::fromJSON(const json& obj) {
  if (!obj.is_object()) return fail(fmt::format("cannot use {} as a product", obj.type_name()));
  Product p;
  std::string created;
  // Every readField call runs before the loop checks the results, so the first error in list order
  // is returned. Absent members keep their defaults.
  for (auto r : {readField(obj, "id", p.ID), readField(obj, "name", p.Name), readField(obj, "created", created),
                 readField(obj, "dir", p.Dir), readField(obj, "photos", p.Photos), readField(obj, "high", p.High),
                 readField(obj, "taskId", p.TaskID), readField(obj, "status", p.Status),
                 readField(obj, "progress", p.Progress), readField(obj, "queue", p.Queue),
                 readField(obj, "error", p.Error), readField(obj, "credits", p.Credits),
                 readField(obj, "shots", p.Shots), readField(obj, "video", p.Video),
                 readField(obj, "render", p.Render), readField(obj, "renderError", p.RenderErr)})
    if (!r) return fail(r.error());
  // A missing or empty created member leaves Created at its default value.
  if (!created.empty()) {
    auto t = Timestamp::parse(created);
    if (!t) return fail(t.error());
    p.Created = *t;
  }
  return p;
}

void Product::appendJSON(std::string& out) const {
  auto text = [&](const char* key, const std::string& value) {
    out += key;
    appendJSONString(out, value);
  };
  auto list = [&](const char* key, const std::vector<std::string>& values) {
    out += key;
    out += '[';
    for (size_t i = 0; i < values.size(); i++) {
      if (i) out += ',';
      appendJSONString(out, values[i]);
    }
    out += ']';
  };
  text("{\"id\":", ID);
  text(",\"name\":", Name);
  text(",\"created\":", Created.rfc3339());
  text(",\"dir\":", Dir);
  list(",\"photos\":", Photos);
  // Booleans and numbers need no escaping, so they are written directly.
  out += High ? ",\"high\":true" : ",\"high\":false";
  if (!TaskID.empty()) text(",\"taskId\":", TaskID);
  text(",\"status\":", Status);
  out += ",\"progress\":" + std::to_string(Progress);
  out += ",\"queue\":" + std::to_string(Queue);
  if (!Error.empty()) text(",\"error\":", Error);
  if (Credits != 0) out += ",\"credits\":" + std::to_string(Credits);
  list(",\"shots\":", Shots);
  if (!Video.empty()) text(",\"video\":", Video);
  if (!Render.empty()) text(",\"render\":", Render);
  if (!RenderErr.empty()) text(",\"renderError\":", RenderErr);
  out += '}';
}
