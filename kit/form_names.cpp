#include "kit/form_names.h"

namespace kit {

std::string imageFileName(std::string_view baseName) {
    return std::string(baseName) + ".SCR";
}

std::string fieldFileName(std::string_view baseName) {
    return std::string(baseName) + ".DEF";
}

}  // namespace kit
