#pragma once
// The real program with the fake Meshy service beside it, for the black-box
// tests of the key, product creation and the job engine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/files.hpp"
#include "fake_meshy/fake_meshy.hpp"
#include "meshy/sample_photos.hpp"
#include "support/program.hpp"

inline const std::string noConnection = "تعذّر الاتصال بـ Meshy. تحقق من الإنترنت ثم اضغط «أعد المحاولة». (";
inline const std::string invalidKey = "مفتاح Meshy غير صحيح أو انتهت صلاحيته. افتح الإعدادات وألصق مفتاحًا جديدًا.";
inline const std::string noCredit = "رصيد Meshy لا يكفي. اشحن رصيدك من موقع Meshy ثم اضغط «أعد المحاولة».";
inline const std::string meshyBusy = "Meshy مشغول الآن (طلبات كثيرة). انتظر دقيقة ثم اضغط «أعد المحاولة».";
inline const std::string taskFailed = "فشل Meshy في صنع المجسّم. جرّب صورًا أوضح بخلفية بسيطة. لم يُخصم الرصيد.";

struct Generation : testing::Test {
  FakeMeshy fake;
  TempDir home;
  Program program{home};

  void SetUp() override {
    ASSERT_TRUE(fake.start());
    ASSERT_TRUE(startProgram()) << program.errors();
  }

  // Passes every 200 ms while work is in flight, so tests wait little.
  bool startProgram() { return program.start({{"ZELVORI3D_MESHY", fake.base()}, {"ZELVORI3D_POLL_MS", "200"}}); }

  HttpAnswer postKey(const std::string& key) {
    return program.client().post("/api/key", nlohmann::json{{"key", key}}.dump());
  }
  HttpAnswer create(const std::vector<std::string>& photos, const std::string& name = "Mug") {
    return program.client().post("/api/products", nlohmann::json{{"name", name}, {"photos", photos}}.dump());
  }
  // The id of a new product made from one JPEG photo.
  std::string createOne() {
    HttpAnswer a = create({dataURI("image/jpeg", sampleJPEG)});
    EXPECT_EQ(a.status, 200) << a.body;
    return nlohmann::json::parse(a.body).value("id", "");
  }
  nlohmann::json state() { return nlohmann::json::parse(program.client().get("/api/state").body); }
  nlohmann::json product(const std::string& id) {
    nlohmann::json s = state();
    for (const auto& p : s["products"])
      if (p["id"] == id) return p;
    return nlohmann::json::object();
  }
  // Polls until ok holds, up to 20 seconds; whether it did.
  bool waitFor(const std::function<bool()>& ok) {
    for (int i = 0; i < 400; i++) {
      if (ok()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool waitForStatus(const std::string& id, const std::string& status) {
    return waitFor([&] { return product(id).value("status", "") == status; });
  }
  std::string log() {
    auto text = readFile(program.dataDir() + "/zelvori3d.log");
    return text ? *text : "";
  }
};
