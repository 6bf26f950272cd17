/*
 * Maps failed Meshy calls and failed tasks to texts for the user. Refusals are matched by HTTP
 * status, so 402, for example, gives the balance text. Any error that is not a refusal gets the
 * connection text with the error's own text appended.
 */
#include "meshy/meshy_reason.hpp"

#include "meshy/meshy_error.hpp"

std::string meshyReason(const Error& e) {
  const Error* refusal = meshyRefusal(e);
  if (!refusal) return "تعذّر الاتصال بـ Meshy. تحقق من الإنترنت ثم اضغط «أعد المحاولة». (" + e.text() + ")";
  switch (refusal->status) {
    case 400:
    case 422:
      return "رفض Meshy الصور: " + meshyMessage(e);
    case 401:
    case 403:
      return "مفتاح Meshy غير صحيح أو انتهت صلاحيته. افتح الإعدادات وألصق مفتاحًا جديدًا.";
    case 402:
      return "رصيد Meshy لا يكفي. اشحن رصيدك من موقع Meshy ثم اضغط «أعد المحاولة».";
    case 429:
      return "Meshy مشغول الآن (طلبات كثيرة). انتظر دقيقة ثم اضغط «أعد المحاولة».";
    default:
      return "Meshy: " + meshyMessage(e);
  }
}

std::string taskFailureText(const MeshyTask& task) {
  std::string text = "فشل Meshy في صنع المجسّم. جرّب صورًا أوضح بخلفية بسيطة. لم يُخصم الرصيد.";
  // An empty task error message adds nothing to the text.
  if (task.TaskError && !task.TaskError->empty()) text += " (" + *task.TaskError + ")";
  return text;
}
