// A retry sends a product through the fake Meshy service again.
#include "generation_fixture.hpp"

using Retry = Generation;

// With the fake reading each stage zero times, the first generation reaches done; a retry must
// then make a second create call and end done with a task ID that differs from the first.
TEST_F(Retry, MakesANewTaskForAFinishedProduct) {
  ASSERT_EQ(postKey(goodKey).status, 200);
  fake.setReadsPerStage(0);
  std::string id = createOne();
  ASSERT_TRUE(waitForStatus(id, "done")) << product(id);
  std::string firstTask = product(id)["taskId"];
  ASSERT_EQ(fake.count(Call::create), 1);

  HttpAnswer a = program.client().post("/api/products/" + id + "/retry", "{}");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, "{\"ok\":true}\n");
  ASSERT_TRUE(waitFor([&] { return fake.count(Call::create) == 2; }));
  ASSERT_TRUE(waitForStatus(id, "done")) << product(id);
  EXPECT_NE(product(id)["taskId"], firstTask);
  EXPECT_EQ(fake.count(Call::create), 2);
}
