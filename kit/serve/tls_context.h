// The TLS side of scrkit serve: the certificate chain and private key (PEM) it serves HTTPS
// with, TLS 1.2 at least, and a key file that others than its owner can read refused.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <string>

namespace serve {

// Loads the certificate chain and key into context; returns "" or why they cannot be used
// ("key.pem: others than its owner can read the key; chmod 600 key.pem").
std::string loadTlsContext(boost::asio::ssl::context& context, const std::string& certificate,
                           const std::string& key);

}  // namespace serve
