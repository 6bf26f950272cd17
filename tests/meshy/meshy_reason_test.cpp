/*
 * Tests the error texts around Meshy. MeshyError formats status and message, falling back to the
 * reason phrase. meshyMessage reaches a Meshy error inside a wrapped one. meshyReason turns each
 * kind of failure into the text shown to the user. taskFailureText adds a failed task's own
 * message in parentheses.
 */
#include "meshy/meshy_reason.hpp"

#include <gtest/gtest.h>

#include "meshy/meshy_error.hpp"

TEST(MeshyError, TextIsStatusAndMessageOrReasonPhrase) {
  EXPECT_EQ(MeshyError(401, "").text(), "Meshy 401: Unauthorized");
  EXPECT_EQ(MeshyError(422, "image_urls: too few").text(), "Meshy 422: image_urls: too few");
  // A status with no known reason phrase leaves nothing after the colon.
  EXPECT_EQ(MeshyError(599, "").text(), "Meshy 599: ");
  Error e = MeshyError(404, "");
  EXPECT_EQ(e.kind, Error::Kind::meshy);
  EXPECT_EQ(e.status, 404);
  // The wrap prefix does not hide the Meshy error inside, and with an empty message the reason
  // phrase is returned.
  EXPECT_EQ(meshyMessage(Error::wrap("read task: ", e)), "Not Found");
}

TEST(MeshyReason, TextForEachKindOfFailure) {
  struct Case {
    Error error;
    std::string text;
  };
  // Plain errors get the connection text with their cause in parentheses. 400 and 422 are read as
  // refused photos, 401 and 403 as a bad key, 402 as no credit, and 429 as busy. Other statuses
  // get "Meshy: " plus the message or reason phrase. A wrapped error is still sorted by its
  // status.
  const Case cases[] = {
      {Error("GET http://127.0.0.1:1/openapi/v1/balance: Couldn't connect to server"),
       "تعذّر الاتصال بـ Meshy. تحقق من الإنترنت ثم اضغط «أعد المحاولة». (GET http://127.0.0.1:1/openapi/v1/balance: "
       "Couldn't connect to server)"},
      {Error("Meshy returned no task id"),
       "تعذّر الاتصال بـ Meshy. تحقق من الإنترنت ثم اضغط «أعد المحاولة». (Meshy returned no task id)"},
      {MeshyError(400, "bad image"), "رفض Meshy الصور: bad image"},
      {MeshyError(422, ""), "رفض Meshy الصور: Unprocessable Entity"},
      {MeshyError(401, "Invalid API key"), "مفتاح Meshy غير صحيح أو انتهت صلاحيته. افتح الإعدادات وألصق مفتاحًا جديدًا."},
      {MeshyError(403, ""), "مفتاح Meshy غير صحيح أو انتهت صلاحيته. افتح الإعدادات وألصق مفتاحًا جديدًا."},
      {MeshyError(402, "no credits"), "رصيد Meshy لا يكفي. اشحن رصيدك من موقع Meshy ثم اضغط «أعد المحاولة»."},
      {MeshyError(429, ""), "Meshy مشغول الآن (طلبات كثيرة). انتظر دقيقة ثم اضغط «أعد المحاولة»."},
      {MeshyError(404, ""), "Meshy: Not Found"},
      {MeshyError(503, "maintenance"), "Meshy: maintenance"},
      {Error::wrap("create: ", MeshyError(402, "")),
       "رصيد Meshy لا يكفي. اشحن رصيدك من موقع Meshy ثم اضغط «أعد المحاولة»."},
  };
  for (const auto& c : cases) EXPECT_EQ(meshyReason(c.error), c.text) << c.error.text();
}

TEST(TaskFailureText, AddsMeshysMessageWhenThereIsOne) {
  const std::string base = "فشل Meshy في صنع المجسّم. جرّب صورًا أوضح بخلفية بسيطة. لم يُخصم الرصيد.";
  MeshyTask task;
  // A default and an empty TaskError both give the base text with no parentheses.
  EXPECT_EQ(taskFailureText(task), base);
  task.TaskError = "";
  EXPECT_EQ(taskFailureText(task), base);
  task.TaskError = "no object found";
  EXPECT_EQ(taskFailureText(task), base + " (no object found)");
}
