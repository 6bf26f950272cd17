// The one file that sees Asio and Beast.
#include <utility>  // before Asio: Boost 1.74 needs std::exchange declared

#include "api/server.hpp"

#include <sys/socket.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <limits>
#include <thread>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
constexpr auto headerTimeLimit = std::chrono::seconds(10);
constexpr size_t headerSizeLimit = 1 << 20;
// A body the handler never read is read and dropped up to this size, so the next request on the
// connection starts at a header. A longer body closes the connection instead.
constexpr size_t unreadBodyLimit = 1 << 20;  // discarded to keep the connection

// Serves one connection synchronously on its own thread. Each async read is driven by running the
// connection's private io_context until it completes, which lets the stream timeout bound the
// header read.
class Connection {
 public:
  Connection(std::shared_ptr<net::io_context> ioc, tcp::socket socket, std::shared_ptr<Handler> handler)
      : ioc_(std::move(ioc)), stream_(std::move(socket)), handler_(std::move(handler)) {}

  void run() {
    for (bool first = true;; first = false) {
      beast::error_code ec;
      // Between requests the connection may idle as long as the page likes;
      // the header itself must come within the limit.
      if (!first && buffer_.size() == 0) {
        // Waits with no time limit until bytes arrive or the peer closes. The wait is skipped when
        // the next request is already buffered.
        stream_.socket().wait(tcp::socket::wait_read, ec);
        if (ec) return;
      }
      if (!serveOne()) return;
    }
  }

 private:
  bool readHeader(http::request_parser<http::empty_body>& parser) {
    beast::error_code ec;
    stream_.expires_after(headerTimeLimit);
    // The completion handler only records the error. restart is needed because run has already
    // returned on earlier requests.
    http::async_read_header(stream_, buffer_, parser, [&](beast::error_code e, size_t) { ec = e; });
    ioc_->restart();
    ioc_->run();
    stream_.expires_never();
    if (!ec) return true;
    // The whole Beast HTTP error category is compared, not only bad_target, so any header parse
    // error gets a 400 before closing. Timeouts and socket errors close silently.
    if (ec.category() == beast::error_code(http::error::bad_target).category()) {
      Response bad = textError(400, "400 Bad Request");
      write(bad, false, false);
    }
    return false;
  }

  // Serves one request; false when the connection is to be closed.
  bool serveOne() {
    http::request_parser<http::empty_body> parser;
    parser.header_limit(headerSizeLimit);
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());  // each route sets its own
    if (!readHeader(parser)) return false;

    const auto& h = parser.get();
    Request req;
    req.method = std::string(h.method_string());
    std::string_view target(h.target().data(), h.target().size());
    size_t q = target.find('?');
    req.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) req.query = std::string(target.substr(q + 1));
    for (const auto& f : h) req.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    bool keepAlive = h.keep_alive();
    bool expectContinue = beast::iequals(h[http::field::expect], "100-continue");
    bool hasBody = parser.content_length().value_or(0) > 0 || parser.chunked();

    bool bodyTaken = false, broken = false;
    uint64_t bodyLeft = 0;  // bytes of a refused body still on the wire
    // The lambda captures serveOne's locals by reference, so it may only be called while the
    // handler runs, and it reads the body at most once.
    req.readBody = [&](size_t limit) -> Result<std::string> {
      if (bodyTaken) return fail("http: body already read");
      bodyTaken = true;
      if (!hasBody) return std::string();
      // A declared length over limit is refused before any byte is read and before 100 Continue is
      // sent. The connection is then marked to close after draining that many bytes.
      if (auto length = parser.content_length(); length && *length > limit) {
        broken = true;
        bodyLeft = *length;
        return fail("http: request body too large");
      }
      if (expectContinue) {
        beast::error_code ec;
        net::write(stream_.socket(), net::buffer("HTTP/1.1 100 Continue\r\n\r\n", 25), ec);
      }
      // A known, unchunked length takes the direct path. Chunked bodies go through a string_body
      // parser built from the header parser, which enforces limit while reading.
      if (auto length = parser.content_length(); length && !parser.chunked()) {
        auto known = readKnownLength(*length);
        broken = !known;
        return known;
      }
      http::request_parser<http::string_body> body(std::move(parser));
      body.body_limit(limit);
      beast::error_code ec;
      http::read(stream_, buffer_, body, ec);
      if (ec) {
        broken = true;
        return fail(ec == http::error::body_limit ? "http: request body too large" : "http: " + ec.message());
      }
      return std::move(body.get().body());
    };
    // A non-blocking peek: recv returning 0 means the peer closed its side, while pending data or
    // no data both report false.
    int fd = stream_.socket().native_handle();
    req.clientGone = [fd] {
      char c;
      return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    };

    Response res = (*handler_)(req);

    // Reading an untaken body here lets keep-alive continue. A failed or oversized read sets
    // broken, which forces a close, and bodyLeft 0 then drains until the peer stops.
    if (!bodyTaken && hasBody && !broken) {
      auto unread = req.readBody(unreadBodyLimit);
      broken = !unread;
      bodyLeft = 0;
    }
    keepAlive = keepAlive && !broken;
    if (!write(res, req.method == "HEAD", keepAlive)) return false;
    if (broken) drain(bodyLeft);
    return keepAlive;
  }

  // A body of known length goes straight from the socket into its string:
  // no parser buffer to grow and no second pass over a large upload.
  Result<std::string> readKnownLength(size_t length) {
    // Bytes already read past the header into buffer_ are copied first, and the rest is read
    // straight into the string. For length 1000 with 300 bytes buffered, 700 are read from the
    // socket.
    std::string body(length, '\0');
    size_t buffered = std::min(length, buffer_.size());
    net::buffer_copy(net::buffer(body.data(), buffered), buffer_.data());
    buffer_.consume(buffered);
    beast::error_code ec;
    net::read(stream_.socket(), net::buffer(body.data() + buffered, length - buffered), ec);
    if (ec) return fail("http: " + ec.message());
    return body;
  }

  bool write(Response& r, bool headOnly, bool keepAlive) {
    http::response<http::empty_body> head{static_cast<http::status>(r.status), 11};
    for (const auto& [k, v] : r.headers) head.insert(k, v);
    // 1xx, 204 and 304 answers get no Content-Length. A file slice advertises the slice length,
    // not the file size.
    if (r.status != 304 && r.status >= 200 && r.status != 204)
      head.content_length(r.file ? r.file->length : r.body.size());
    head.keep_alive(keepAlive);
    beast::error_code ec;
    http::response_serializer<http::empty_body> sr{head};
    http::write_header(stream_, sr, ec);
    if (ec) return false;
    if (headOnly || r.status == 304) return true;
    if (!r.file) {
      net::write(stream_.socket(), net::buffer(r.body), ec);
      return !ec;
    }
    std::vector<char> chunk(256 * 1024);
    // Sends the slice in 256 KiB pieces read at absolute offsets. A read returning zero or less
    // ends the connection, because its length was already promised.
    for (uint64_t at = r.file->offset, left = r.file->length; left > 0;) {
      int64_t n = r.file->file->readAt(chunk.data(), std::min<uint64_t>(chunk.size(), left), at);
      if (n <= 0) return false;
      net::write(stream_.socket(), net::buffer(chunk.data(), size_t(n)), ec);
      if (ec) return false;
      at += uint64_t(n);
      left -= uint64_t(n);
    }
    return true;
  }

  // Reads and drops the rest of a refused upload, so that the client, still
  // sending, gets to read the answer instead of a reset connection.
  void drain(uint64_t declared) {
    beast::error_code ec;
    // Sending is shut down first so the client sees the end of the answer, then reading continues
    // so its upload is not met by a reset. seen starts with the bytes already buffered.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    std::vector<char> sink(256 * 1024);
    uint64_t seen = buffer_.size();
    while (declared == 0 || seen < declared) {
      size_t n = stream_.socket().read_some(net::buffer(sink), ec);
      if (ec) break;
      seen += n;
    }
  }

  std::shared_ptr<net::io_context> ioc_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::shared_ptr<Handler> handler_;
};
}  // namespace

struct Listener::Impl {
  net::io_context ioc;
  tcp::acceptor acceptor{ioc};
};

Listener::Listener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Listener::Listener(Listener&&) noexcept = default;
Listener::~Listener() = default;

unsigned short Listener::port() const { return impl_->acceptor.local_endpoint().port(); }

Result<Listener> listenLoopback(unsigned short port) {
  auto impl = std::make_unique<Listener::Impl>();
  beast::error_code ec;
  tcp::endpoint at{net::ip::make_address_v4("127.0.0.1"), port};
  impl->acceptor.open(at.protocol(), ec);
  if (!ec) impl->acceptor.bind(at, ec);
  if (!ec) impl->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return fail(fmt::format("listen tcp 127.0.0.1:{}: {}", port, ec.message()));
  return Listener(std::move(impl));
}

Error Listener::serve(Handler h) {
  auto handler = std::make_shared<Handler>(std::move(h));
  for (;;) {
    auto ioc = std::make_shared<net::io_context>(1);
    beast::error_code ec;
    tcp::socket socket = impl_->acceptor.accept(*ioc, ec);
    // Running out of descriptors or buffers, or an aborted connection, is retried after 10 ms; any
    // other accept error ends serve.
    if (ec == net::error::no_descriptors || ec == net::error::no_buffer_space || ec == net::error::connection_aborted) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (ec) return Error("http: accept: " + ec.message());
    // Header and body go out as separate writes; don't let Nagle hold the body.
    socket.set_option(tcp::no_delay(true), ec);
    // The detached thread owns the socket and holds shared copies of its io_context and the
    // handler, so it outlives this loop iteration.
    std::thread([ioc, socket = std::move(socket), handler]() mutable {
      Connection(ioc, std::move(socket), handler).run();
    }).detach();
  }
}
