#pragma once
// A library written to products.json before the real program starts, with
// each product's folder on disk, and the calls the tests make on it.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/files.hpp"
#include "app/json_fields.hpp"
#include "support/program.hpp"

struct ProductLibrary {
  TempDir home;
  Program program{home};

  // A product entry whose folder (made here) lies in the library folder.
  json entry(const std::string& id, const std::string& status, const std::string& folder = "") {
    std::string dir = program.libraryDir() + "/" + (folder.empty() ? "Mug - " + id.substr(0, 6) : folder);
    std::filesystem::create_directories(dir + "/photos");
    return {{"id", id},           {"name", "Mug"},    {"created", "2025-03-07T14:05:09+03:00"},
            {"dir", dir},         {"photos", {"1.jpeg"}}, {"high", false},
            {"status", status},   {"progress", status == "done" ? 100 : 0}, {"queue", 0},
            {"shots", json::array()}};
  }

  void write(const std::vector<json>& products) {
    std::filesystem::create_directories(program.dataDir());
    ASSERT_TRUE(writeFile(program.dataDir() + "/products.json", json(products).dump(1)));
  }

  void start(const std::map<std::string, std::string>& env = {}) {
    ASSERT_TRUE(program.start(env)) << program.errors();
  }

  HttpAnswer act(const std::string& id, const std::string& action, const std::string& body = "{}") {
    return program.client().post("/api/products/" + id + "/" + action, body);
  }

  // The product as the page sees it; null when it is not in the library.
  json product(const std::string& id) {
    json state = json::parse(program.client().get("/api/state").body);
    for (const json& p : state["products"])
      if (p["id"] == id) return p;
    return nullptr;
  }

  // Asks again until field leaves the value it has while work runs.
  json productOnceNot(const std::string& id, const std::string& field, const std::string& value) {
    for (int i = 0; i < 1000; i++) {
      json p = product(id);
      if (p.value(field, "") != value) return p;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return product(id);
  }

  json saved() { return json::parse(*readFile(program.dataDir() + "/products.json")); }
};

inline std::string okBody() { return "{\"ok\":true}\n"; }
inline std::string errorBody(const std::string& text) { return json{{"error", text}}.dump() + "\n"; }
