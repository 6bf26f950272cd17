#pragma once
// Test side of the fake: calls made the way the program makes them, and
// the bodies it sends.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/base64.hpp"
#include "fake_meshy/fake_meshy.hpp"
#include "fake_meshy/png.hpp"
#include "support/http_client.hpp"

inline const std::string goodKey = "msy_good";

// The first bytes of a JPEG file; the fake, like the service, reads no further.
inline std::string jpegPhoto() { return std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 13) + std::string(300, 'j'); }
inline std::string pngPhoto() { return fake::encodePNG(2, 2, std::vector<uint8_t>(16, 0x80)); }

inline std::string dataURI(const std::string& type, const std::string& bytes) {
  return "data:" + type + ";base64," + base64Encode(bytes);
}

// The creation body of the program, standard or high quality.
inline nlohmann::json taskBody(std::vector<std::string> imageURLs, bool high = false) {
  nlohmann::json body = {
      {"image_urls", imageURLs},   {"ai_model", "latest"},   {"should_texture", true},
      {"enable_pbr", true},        {"remove_lighting", true}, {"auto_size", true},
      {"origin_at", "bottom"},     {"target_formats", {"glb", "usdz"}},
      {"target_polycount", high ? 100000 : 30000},
  };
  if (high) {
    body["geometry_resolution"] = "2k";
    body["texture_resolution"] = "4k";
  }
  return body;
}

// target is a path on the fake ("/openapi/v1/balance") or a URL it gave.
inline HttpAnswer send(const FakeMeshy& m, const std::string& method, std::string target, const std::string& key = goodKey,
                       const std::string& body = "") {
  const std::string origin = "http://127.0.0.1:" + std::to_string(m.port());
  if (target.starts_with(origin)) target = target.substr(origin.size());
  std::string raw = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!key.empty()) raw += "Authorization: Bearer " + key + "\r\n";
  if (!body.empty()) raw += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  return rawRequest(m.port(), raw + "\r\n" + body);
}

inline HttpAnswer createTask(const FakeMeshy& m, const nlohmann::json& body, const std::string& key = goodKey) {
  return send(m, "POST", "/openapi/v1/multi-image-to-3d", key, body.dump());
}

inline HttpAnswer readTask(const FakeMeshy& m, const std::string& id, const std::string& key = goodKey) {
  return send(m, "GET", "/openapi/v1/multi-image-to-3d/" + id, key);
}

inline nlohmann::json parsed(const HttpAnswer& a) { return nlohmann::json::parse(a.body, nullptr, false); }

// A task created from one JPEG photo; its id.
inline std::string newTask(const FakeMeshy& m) { return parsed(createTask(m, taskBody({dataURI("image/jpeg", jpegPhoto())})))["result"]; }
