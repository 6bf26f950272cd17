#pragma once
// The one state object of the process: the product library, the Meshy key
// and balance, the two working folders and the engine's wake-up signal.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/product.hpp"
#include "app/result.hpp"
#include "app/wake.hpp"

struct App {
  std::string dir;     // data folder
  std::string outDir;  // library folder
  std::string base;    // Meshy API base address
  std::string token;   // session token of this run

  std::mutex mu;  // guards key, products, balance
  std::string key;
  std::vector<std::shared_ptr<Product>> products;  // newest first
  int64_t balance = 0;

  Wake wake;

  // Writes products.json; the caller holds mu.
  Result<> saveLocked();
  // Applies change to the product with this id and saves; nothing when the
  // product is gone. change runs under mu.
  void update(const std::string& id, const std::function<void(Product&)>& change);
  // A product in flight or a Blender render running.
  bool busy();
  void poke() { wake.poke(); }

  std::string productsPath() const;
  std::string configPath() const;
};

Result<std::unique_ptr<App>> NewApp(const std::string& dir, const std::string& outDir);

// A new product id: 16 lower-case hex digits.
Result<std::string> newID();

// The Meshy API base of this process (ZELVORI3D_MESHY when set).
std::string meshyBase();
