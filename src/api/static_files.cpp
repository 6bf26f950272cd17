/*
 * Serves a name from a FileSource tree. Names with a ".." segment are refused, and trailing
 * slashes are redirected to fit file or folder. Folders serve their index.html or an HTML listing.
 * Files get Last-Modified checks and a single byte range, and the body goes out as a FileSlice for
 * the server to stream.
 */
#include "api/static_files.hpp"

#include <ctime>

namespace {
std::string htmlEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&#34;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

Response listing(const std::vector<std::string>& entries) {
  Response r;
  r.set("Content-Type", "text/html; charset=utf-8");
  r.body = "<!doctype html>\n<meta name=\"viewport\" content=\"width=device-width\">\n<pre>\n";
  // The links are relative, so they resolve inside the folder only because serveFile requires
  // folder URLs to end in a slash.
  for (const auto& e : entries) r.body += "<a href=\"" + htmlEscape(escapePath(e)) + "\">" + htmlEscape(e) + "</a>\n";
  r.body += "</pre>\n";
  return r;
}

// Checks every slash-separated segment, including the first and last: "a/../b" and ".." are
// caught, "a..b" is not.
bool hasDotDot(std::string_view name) {
  size_t start = 0;
  for (;;) {
    size_t slash = name.find('/', start);
    if (name.substr(start, slash - start) == "..") return true;
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

struct Range {
  uint64_t start, length;
};

// One satisfiable range of "bytes=..."; nullopt for none or several (the
// whole file is sent then); a Range of length 0 when unsatisfiable.
std::optional<Range> parseRange(std::string_view h, uint64_t size, bool& unsatisfiable) {
  unsatisfiable = false;
  if (!h.starts_with("bytes=")) return std::nullopt;
  h.remove_prefix(6);
  if (h.find(',') != std::string_view::npos) return std::nullopt;
  size_t dash = h.find('-');
  if (dash == std::string_view::npos) return unsatisfiable = true, std::nullopt;
  auto number = [](std::string_view s, uint64_t& out) {
    // Digits only, at most 18 of them, so out * 10 cannot overflow uint64_t.
    if (s.empty() || s.size() > 18) return false;
    out = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + uint64_t(c - '0');
    }
    return true;
  };
  // With size 1000: "bytes=-200" gives start 800 and length 200, "bytes=990-2000" gives 990 and
  // 10, and "bytes=1000-" is unsatisfiable.
  uint64_t a = 0, b = 0;
  std::string_view first = h.substr(0, dash), second = h.substr(dash + 1);
  if (first.empty()) {
    if (!number(second, b) || b == 0) return unsatisfiable = true, std::nullopt;
    b = std::min(b, size);
    return Range{size - b, b};
  }
  if (!number(first, a) || a >= size) return unsatisfiable = true, std::nullopt;
  uint64_t last = size - 1;
  if (!second.empty()) {
    if (!number(second, b) || b < a) return unsatisfiable = true, std::nullopt;
    last = std::min(b, size - 1);
  }
  return Range{a, last - a + 1};
}
}  // namespace

std::string httpDate(std::time_t t) {
  struct tm tm {};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return buf;
}

std::time_t parseHttpDate(std::string_view text) {
  struct tm tm {};
  std::string s(text);
  const char* end = strptime(s.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
  // A mismatch or trailing text gives 0, which serveFile treats as no If-Modified-Since header.
  if (!end || *end) return 0;
  return timegm(&tm);
}

Response serveFile(FileSource& tree, const Request& req, const std::string& name) {
  if (hasDotDot(name)) return textError(400, "invalid URL path");
  // "/a/index.html" redirects to "/a/": only the 10 characters of "index.html" are cut, so the
  // slash stays.
  if (req.path.ends_with("/index.html")) return redirect(301, req.path.substr(0, req.path.size() - 10));

  auto opened = tree.open(name);
  if (!opened) return textError(404, "404 page not found");
  bool slash = req.path.ends_with("/");
  std::string served = name;
  if (opened->info.isDir) {
    if (!slash) return redirect(301, req.path + "/");
    served = name.empty() || name.ends_with("/") ? name + "index.html" : name + "/index.html";
    auto index = tree.open(served);
    // A folder with no index file, or whose index is itself a folder, gets a listing of its
    // entries instead.
    if (!index || index->info.isDir) return listing(opened->entries);
    opened = std::move(index);
  } else if (slash) {
    return redirect(301, req.path.substr(0, req.path.size() - 1));
  }

  const FileInfo& info = opened->info;
  Response r;
  if (info.modified) {
    r.set("Last-Modified", httpDate(info.modified));
    std::time_t since = parseHttpDate(req.header("If-Modified-Since"));
    // The comparison is at whole seconds. Content unchanged since the client's copy gives a 304
    // with no body and no content type.
    if (since && info.modified <= since) {
      r.status = 304;
      return r;
    }
  }
  char head[512];
  // Up to 512 leading bytes are sniffed alongside the name to pick the content type; a failed read
  // sniffs nothing.
  int64_t got = opened->reader->readAt(head, sizeof head, 0);
  r.set("Content-Type", contentType(served, {head, size_t(got > 0 ? got : 0)}));
  r.set("Accept-Ranges", "bytes");

  FileSlice slice{opened->reader, 0, info.size};
  if (std::string h = req.header("Range"); !h.empty()) {
    bool unsatisfiable = false;
    if (auto range = parseRange(h, info.size, unsatisfiable)) {
      r.status = 206;
      slice.offset = range->start;
      slice.length = range->length;
      r.set("Content-Range", fmt::format("bytes {}-{}/{}", range->start, range->start + range->length - 1, info.size));
    } else if (unsatisfiable) {
      Response bad = textError(416, "invalid range: failed to overlap");
      bad.set("Content-Range", fmt::format("bytes */{}", info.size));
      return bad;
    }
  }
  r.file = slice;
  return r;
}
