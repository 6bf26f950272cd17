/*
 * Tests protect and unprotect, which seal a secret with a per-user key file that has mode 0600 and
 * lives under XDG_CONFIG_HOME. UserConfig points that variable at a fresh folder for its lifetime,
 * so each instance acts as a different user.
 */
#include "app/seal.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/paths.hpp"
#include "support/temp_dir.hpp"

namespace {
struct UserConfig {
  TempDir home;
  explicit UserConfig() { setenv("XDG_CONFIG_HOME", home.str().c_str(), 1); }
  ~UserConfig() { unsetenv("XDG_CONFIG_HOME"); }
};
}  // namespace

TEST(Seal, RoundTripsForTheSameUserOnly) {
  std::string sealed;
  {
    UserConfig me;
    auto s = protect("msy_secret");
    ASSERT_TRUE(s);
    sealed = *s;
    EXPECT_EQ(sealed.find("msy_secret"), std::string::npos);
    EXPECT_EQ(*unprotect(sealed), "msy_secret");
    struct stat st {};
    ASSERT_EQ(stat(sealKeyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string tampered = sealed;
    tampered.back() ^= 1;
    EXPECT_FALSE(unprotect(tampered));
    EXPECT_FALSE(unprotect(""));
  }
  // A new user cannot open the old seal, either before or after it makes its own key.
  UserConfig other;  // no seal key yet
  EXPECT_FALSE(unprotect(sealed));
  ASSERT_TRUE(protect("x"));  // now with a key of its own
  EXPECT_FALSE(unprotect(sealed));
}
