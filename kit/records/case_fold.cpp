/*
 * Folds case and composes in a single utf8proc_map call, which allocates the result itself; a
 * negative length means an error, and the input is then returned unchanged.
 */
#include "kit/records/case_fold.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace kit {

std::string foldedCase(std::string_view utf8) {
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
        static_cast<utf8proc_ssize_t>(utf8.size()), &folded,
        static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE | UTF8PROC_STABLE));
    if (length < 0) return std::string(utf8);
    // Frees the buffer once the return statement has copied it.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(folded, &std::free);
    return {reinterpret_cast<const char*>(folded), static_cast<std::size_t>(length)};
}

}  // namespace kit
