#pragma once
// SHA-256 of a byte string, as lower-case hexadecimal: the check a layout
// backup keeps beside each of its files.

#include <string>
#include <string_view>

namespace tarvex {

std::string sha256Hex(std::string_view bytes);

}  // namespace tarvex
