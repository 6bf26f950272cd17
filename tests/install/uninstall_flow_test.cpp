// The two questions and what follows each answer.
#include <gtest/gtest.h>

#include "fake_install.hpp"
#include "install/uninstall_flow.hpp"
#include "shell/ask.hpp"

using Journal = std::vector<std::string>;

namespace {
// The journal form of the first question: "ask", the flags in hex, then the text.
const std::string first = "ask 0x134 هل تريد إزالة Zelvori 3D من هذا الجهاز؟";
const std::string second =
    "ask 0x134 هل تريد حذف بياناتك أيضًا (مفتاح Meshy وقائمة المنتجات)؟\n"
    "ملفات المجسّمات والصور في مجلد المستندات تبقى كما هي.";
// These steps run after the first yes and before the second question.
const Journal removal{"stop copies", "remove shortcuts", "remove entry"};
const std::string installFolder = R"(remove install folder C:\Users\Ana\AppData\Local\Programs\Zelvori3D)";
const std::string dataFolder = R"(remove tree C:\Users\Ana\AppData\Roaming\Zelvori3D)";
}  // namespace

// Only IDYES goes on; IDNO and IDOK both stop after the first question. Deleting the data discards
// the log and pauses 1000 before removing the data tree. The install folder is removed last after
// either second answer.
TEST(Uninstall, StepsFollowTheAnswers) {
  struct Case {
    const char* name;
    std::vector<int> answers;
    Journal expected;
  };
  const Case cases[] = {
      {"no", {IDNO}, {first}},
      {"closed without an answer", {IDOK}, {first}},
      {"yes, keep the data",
       {IDYES, IDNO},
       {first, removal[0], removal[1], removal[2], second, installFolder}},
      {"yes, delete the data",
       {IDYES, IDYES},
       {first, removal[0], removal[1], removal[2], second, "discard log", "pause 1000", dataFolder, installFolder}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeInstall system;
    system.answers = c.answers;
    uninstall(system);
    EXPECT_EQ(system.journal, c.expected);
  }
}

// With an empty install place, the data tree is still removed but the install folder step is
// skipped.
TEST(Uninstall, WithoutAnInstallPlaceNoFolderIsRemoved) {
  FakeInstall system;
  system.where = {};
  system.answers = {IDYES, IDYES};
  uninstall(system);
  EXPECT_EQ(system.journal,
            (Journal{first, removal[0], removal[1], removal[2], second, "discard log", "pause 1000", dataFolder}));
}
