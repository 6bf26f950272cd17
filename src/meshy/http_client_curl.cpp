// The one file that sees libcurl.
#include <curl/curl.h>

#include <array>
#include <mutex>

#include "meshy/http_client.hpp"

namespace {
// Connections, TLS sessions and name look-ups are shared by every client of
// the process, as one transport.
class Shared {
 public:
  // The function-local static builds the share once, on first use, even when several threads start
  // together. It also runs curl_global_init before any transfer in this file uses the share.
  static CURLSH* handle() {
    static Shared shared;
    return shared.sh_;
  }

 private:
  Shared() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    sh_ = curl_share_init();
    // curl calls these around each access to the shared data. USERDATA passes this object so that
    // the callbacks find its mutex array.
    curl_share_setopt(sh_, CURLSHOPT_LOCKFUNC, lock);
    curl_share_setopt(sh_, CURLSHOPT_UNLOCKFUNC, unlock);
    curl_share_setopt(sh_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(sh_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(sh_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(sh_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    // Each kind of shared data has its own mutex, indexed by its curl_lock_data value.
    static_cast<Shared*>(self)->locks_[size_t(data) % CURL_LOCK_DATA_LAST].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<Shared*>(self)->locks_[size_t(data) % CURL_LOCK_DATA_LAST].unlock();
  }

  CURLSH* sh_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

struct Transfer {
  CURL* easy;
  const Context& ctx;
  const WebReceiver& receiver;
  // Set on the first call to giveStatus, so the receiver gets the status at most once per
  // transfer.
  bool statusGiven = false;
  bool stopped = false;  // by the receiver

  long code() const {
    long c = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &c);
    return c;
  }
  bool giveStatus() {
    statusGiven = true;
    return !receiver.status || receiver.status(int(code()));
  }
};

size_t onData(char* p, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * n;
  // The status goes to the receiver together with the first body piece. A false from either
  // callback makes the callback return 0, and curl then stops.
  bool keep = (t->statusGiven || t->giveStatus()) && (!t->receiver.data || t->receiver.data({p, len}));
  if (keep) return len;
  t->stopped = true;
  return 0;  // fewer bytes taken than given: curl stops
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which send reports as a
  // cancelled error.
  return static_cast<Transfer*>(user)->ctx.cancelled() ? 1 : 0;
}

class CurlClient : public WebClient {
 public:
  explicit CurlClient(std::chrono::milliseconds limit) : limit_(limit) {}

  Result<> send(const Context& ctx, const WebRequest& req, const WebReceiver& receiver) override {
    CURLSH* share = Shared::handle();
    CURL* easy = curl_easy_init();
    if (!easy) return fail(fmt::format("{} {}: cannot start a transfer", req.method, req.url));
    Transfer t{easy, ctx, receiver};
    char detail[CURL_ERROR_SIZE] = "";
    curl_slist* headers = nullptr;
    for (const auto& [k, v] : req.headers) headers = curl_slist_append(headers, (k + ": " + v).c_str());
    headers = curl_slist_append(headers, "Expect:");  // send bodies straight away

    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    curl_easy_setopt(easy, CURLOPT_URL, req.url.c_str());
    // NOSIGNAL keeps curl from using signals for its time-outs, so transfers can run on several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The limit covers the whole transfer, body included. For example, the 10-minute download
    // client gives 600000 ms.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(limit_.count()));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Addresses come from Meshy's answers: only web addresses are fetched.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    // Progress callbacks are off by default. Turning them on lets onProgress check ctx while the
    // transfer runs.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    if (req.method == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, req.method.c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, req.body.data());
    }

    CURLcode rc = curl_easy_perform(easy);
    // An answer that came without a body, or broke off before its first
    // byte, still has its status.
    if (!t.statusGiven && !t.stopped && t.code() > 0) t.giveStatus();
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);

    // A stop asked by the receiver makes curl report a write error, and that is treated as success
    // here.
    if (rc == CURLE_OK || t.stopped) return {};
    if (rc == CURLE_ABORTED_BY_CALLBACK)
      return fail(Error(fmt::format("{} {}: cancelled", req.method, req.url), Error::Kind::cancelled));
    // curl's detail text is used when it has one; otherwise the generic text for the code is used.
    return fail(fmt::format("{} {}: {}", req.method, req.url, *detail ? detail : curl_easy_strerror(rc)));
  }

 private:
  std::chrono::milliseconds limit_;
};
}  // namespace

std::shared_ptr<WebClient> newWebClient(std::chrono::milliseconds limit) { return std::make_shared<CurlClient>(limit); }
