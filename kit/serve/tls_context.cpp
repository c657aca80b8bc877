/*
 * Reads a PEM key and certificate chain into memory and installs them in a TLS context. The key is
 * read first and its permissions judged before the certificate is opened; then come the protocol
 * settings, the chain, the key, and the check that the two match. A step whose failure is noticed
 * returns its message at once, so the context may be partly set up when the result is not empty.
 */
#include "kit/serve/tls_context.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/buffer.hpp>
#include <cerrno>
#include <cstring>
#include <optional>

namespace serve {

namespace {

// The bytes of a file, and its mode as opened; nothing with the reason in error.
struct OpenedFile {
    std::string bytes;
    mode_t mode = 0;
};

// The mode comes from fstat on the open descriptor, so it belongs to the very file whose bytes are
// read, even if the path is replaced meanwhile.
std::optional<OpenedFile> readWhole(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        error = path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return std::nullopt;
    }
    OpenedFile file;
    file.mode = status.st_mode;
    char chunk[4096];
    // read may give fewer bytes than asked, so only 0 ends the file; a call interrupted by a
    // signal is repeated.
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 || file.bytes.size() > 1024 * 1024) {
            error = path + ": " + (got < 0 ? std::strerror(errno) : "too long for a PEM file");
            ::close(fd);
            return std::nullopt;
        }
        file.bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return file;
}

}  // namespace

std::string loadTlsContext(boost::asio::ssl::context& context, const std::string& certificate,
                           const std::string& key) {
    std::string error;
    std::optional<OpenedFile> keyFile = readWhole(key, error);
    if (!keyFile) return error;
    // Any group or other bit counts, not just reading: mode 0600 passes, 0640 and 0610 are
    // refused.
    if ((keyFile->mode & (S_IRWXG | S_IRWXO)) != 0) {
        return key + ": others than its owner can read the key; chmod 600 " + key;
    }
    const std::optional<OpenedFile> certificateFile = readWhole(certificate, error);
    if (!certificateFile) return error;

    ::SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    context.set_options(boost::asio::ssl::context::default_workarounds |
                        boost::asio::ssl::context::no_compression |
                        boost::asio::ssl::context::single_dh_use);
    boost::system::error_code failed;
    context.use_certificate_chain(boost::asio::buffer(certificateFile->bytes), failed);
    if (failed) return certificate + ": not a certificate in PEM";
    context.use_private_key(boost::asio::buffer(keyFile->bytes), boost::asio::ssl::context::pem,
                            failed);
    ::OPENSSL_cleanse(keyFile->bytes.data(), keyFile->bytes.size());
    // Tested only after the key's bytes are wiped, so that success and failure both clear the
    // buffer.
    if (failed) return key + ": not a private key in PEM";
    if (::SSL_CTX_check_private_key(context.native_handle()) != 1) {
        return key + ": not the key of the certificate " + certificate;
    }
    return "";
}

}  // namespace serve
