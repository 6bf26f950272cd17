// The key is sealed with a random per-user key kept outside the data folder,
// so a config.json copied to another account does not open there.
#include "app/seal.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/files.hpp"
#include "app/paths.hpp"

namespace {
// Written as the first byte of every sealed value; unprotect rejects input whose first byte
// differs.
constexpr unsigned char sealVersion = 1;

// Reads the per-user key file; with create set, any failed read leads to writing a fresh random
// key, while a file of the wrong length is reported as damaged and never replaced.
Result<std::string> loadKey(bool create) {
  std::string path = sealKeyPath();
  if (auto existing = readFile(path); existing) {
    if (existing->size() != crypto_secretbox_KEYBYTES) return fail(path + ": damaged seal key");
    return existing;
  } else if (!create) {
    return fail(Error::wrap("no seal key: ", existing.error()));
  }
  // The key's folder is made owner-only before the key is written into it.
  if (auto r = makeDirs(path.substr(0, path.rfind('/')), 0700); !r) return fail(r.error());
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  randombytes_buf(key.data(), key.size());
  // O_EXCL makes creation fail rather than overwrite a key file that exists but could not be read,
  // and mode 0600 keeps the file owner-only.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail(fmt::format("create {}: {}", path, std::strerror(errno)));
  // A short write or a failed fsync counts as failure, and the file is not removed afterwards.
  bool ok = ::write(fd, key.data(), key.size()) == ssize_t(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) return fail("write " + path);
  return key;
}

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
}  // namespace

Result<std::string> protect(std::string_view plain) {
  if (sodium_init() < 0) return fail("seal: sodium_init failed");
  auto key = loadKey(true);
  if (!key) return fail(Error::wrap("seal: ", key.error()));
  // Layout is the version byte, the nonce, then the secretbox output (MAC plus ciphertext as long
  // as the plain text); a 32-byte plain text gives 1+24+16+32 = 73 bytes.
  std::string out(1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  o[0] = sealVersion;
  // A fresh random nonce on each call, so sealing the same text twice gives different bytes.
  randombytes_buf(o + 1, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(o + 1 + crypto_secretbox_NONCEBYTES, bytes(plain), plain.size(), o + 1, bytes(*key));
  return out;
}

Result<std::string> unprotect(std::string_view sealed) {
  if (sodium_init() < 0) return fail("unseal: sodium_init failed");
  // The shortest valid input is version byte, nonce and MAC, which holds an empty plain text;
  // anything shorter or of another version is refused before the key is looked up.
  if (sealed.size() < 1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES ||
      static_cast<unsigned char>(sealed[0]) != sealVersion)
    return fail("unseal: not a sealed key of this program");
  // Never creates a key here: a new key could not open anything sealed earlier.
  auto key = loadKey(false);
  if (!key) return fail(Error::wrap("unseal: ", key.error()));
  const unsigned char* nonce = bytes(sealed) + 1;
  std::string_view box = sealed.substr(1 + crypto_secretbox_NONCEBYTES);
  std::string plain(box.size() - crypto_secretbox_MACBYTES, '\0');
  // Any authentication failure, whether from another user's key or from altered bytes, ends in
  // this one message.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), bytes(box), box.size(), nonce,
                                 bytes(*key)) != 0)
    return fail("unseal: sealed for another user");
  return plain;
}
