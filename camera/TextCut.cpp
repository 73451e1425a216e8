#include "TextCut.h"

#include <cstring>

namespace {

std::string cutAt(const char* text, char separator) {
    if (!text) return std::string();
    const size_t length = strnlen(text, kTextCutLimit);
    const void* at = std::memchr(text, separator, length);
    return std::string(text, at ? size_t(static_cast<const char*>(at) - text) : length);
}

}  // namespace

std::string cutAtComma(const char* text) {
    return cutAt(text, ',');
}

std::string cutAtCloseParen(const char* text) {
    return cutAt(text, ')');
}
