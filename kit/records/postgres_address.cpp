#include "kit/records/postgres_address.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "console/ascii.h"

namespace kit {

namespace {

constexpr std::string_view SCHEMES[] = {"postgresql://", "postgres://"};

constexpr std::string_view PASSWORD = "password";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A URI's part with its %XX decoded, as libpq decodes it (a bad %XX kept as it is).
std::string percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

// Keeps a secret for withoutSecrets: as written and as decoded.
void keep(std::vector<std::string>& secrets, std::string_view written, std::string decoded) {
    if (!written.empty()) secrets.emplace_back(written);
    if (!decoded.empty() && decoded != written) secrets.push_back(std::move(decoded));
}

std::size_t schemeLength(std::string_view address) {
    for (const std::string_view scheme : SCHEMES) {
        if (address.size() >= scheme.size() &&
            console::equalIgnoringAsciiCase(address.substr(0, scheme.size()), scheme)) {
            return scheme.size();
        }
    }
    return 0;
}

// A URI without its passwords, which go to secrets. The user information ends at the last
// "@" before the query, so that a password holding "/" or "@" is removed whole too.
std::string uriWithoutPassword(std::string_view uri, std::vector<std::string>& secrets) {
    const std::size_t start = schemeLength(uri);
    const std::size_t queryAt = std::min(uri.find('?', start), uri.size());
    std::string shown(uri.substr(0, start));
    const std::string_view head = uri.substr(start, queryAt - start);
    const std::size_t at = head.rfind('@');
    if (at == std::string_view::npos) {
        shown += head;
    } else {
        const std::string_view userInfo = head.substr(0, at);
        const std::size_t colon = userInfo.find(':');
        const std::string_view user = userInfo.substr(0, colon);
        if (colon != std::string_view::npos) {
            const std::string_view password = userInfo.substr(colon + 1);
            keep(secrets, password, percentDecoded(password));
        }
        if (!user.empty()) shown += std::string(user) + "@";
        shown += head.substr(at + 1);
    }
    if (queryAt == uri.size()) return shown;
    std::string query;
    std::string_view rest = uri.substr(queryAt + 1);
    while (true) {
        const std::size_t amp = std::min(rest.find('&'), rest.size());
        const std::string_view parameter = rest.substr(0, amp);
        const std::size_t equals = parameter.find('=');
        const std::string key = percentDecoded(parameter.substr(0, equals));
        if (key == PASSWORD) {
            const std::string_view value = equals == std::string_view::npos
                                               ? std::string_view()
                                               : parameter.substr(equals + 1);
            keep(secrets, value, percentDecoded(value));
        } else {
            query += (query.empty() ? "" : "&") + std::string(parameter);
        }
        if (amp == rest.size()) break;
        rest.remove_prefix(amp + 1);
    }
    return query.empty() ? shown : shown + "?" + query;
}

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A string of keywords without its password entries, which go to secrets. Read as libpq
// reads it: keyword, "=", then a value in single quotes or up to the next blank, a
// backslash taking the character after it as it is.
std::string keywordsWithoutPassword(std::string_view text, std::vector<std::string>& secrets) {
    std::string shown;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i == text.size()) break;
        const std::size_t entryStart = i;
        while (i < text.size() && text[i] != '=' && !isSpace(text[i])) ++i;
        const std::string_view key = text.substr(entryStart, i - entryStart);
        while (i < text.size() && isSpace(text[i])) ++i;
        std::string value;
        std::size_t valueStart = i;
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && isSpace(text[i])) ++i;
            valueStart = i;
            const bool quoted = i < text.size() && text[i] == '\'';
            if (quoted) ++i;
            while (i < text.size()) {
                const char c = text[i];
                if (quoted ? c == '\'' : isSpace(c)) break;
                if (c == '\\' && i + 1 < text.size()) ++i;
                value += text[i++];
            }
            if (quoted && i < text.size()) ++i;
        }
        if (key == PASSWORD) {
            keep(secrets, text.substr(valueStart, i - valueStart), value);
            continue;
        }
        shown += (shown.empty() ? "" : " ") + std::string(text.substr(entryStart, i - entryStart));
    }
    return shown;
}

}  // namespace

bool isPostgresUri(std::string_view address) {
    return schemeLength(address) != 0;
}

std::string addressWithoutPassword(std::string_view address) {
    std::vector<std::string> secrets;
    if (isPostgresUri(address)) return uriWithoutPassword(address, secrets);
    return keywordsWithoutPassword(address, secrets);
}

std::vector<std::string> passwordsInAddress(std::string_view address) {
    std::vector<std::string> secrets;
    if (isPostgresUri(address)) {
        (void)uriWithoutPassword(address, secrets);
    } else {
        (void)keywordsWithoutPassword(address, secrets);
    }
    return secrets;
}

std::string withoutSecrets(std::string_view text, const std::vector<std::string>& secrets) {
    // The longest first: a password as written holds the one libpq decodes from it.
    std::vector<std::string> longestFirst = secrets;
    std::sort(longestFirst.begin(), longestFirst.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string cleaned(text);
    for (const std::string& secret : longestFirst) {
        if (secret.empty()) continue;
        for (std::size_t at = cleaned.find(secret); at != std::string::npos;
             at = cleaned.find(secret, at + 3)) {
            cleaned.replace(at, secret.size(), "***");
        }
    }
    return cleaned;
}

void hidePasswordsInArguments(int argc, char** argv, std::string_view address) {
    const std::vector<std::string> secrets = passwordsInAddress(address);
    for (int i = 0; i < argc; ++i) {
        for (const std::string& secret : secrets) {
            if (secret.empty()) continue;
            for (char* at = std::strstr(argv[i], secret.c_str()); at != nullptr;
                 at = std::strstr(at + secret.size(), secret.c_str())) {
                std::memset(at, '*', secret.size());
            }
        }
    }
}

}  // namespace kit
