// Recordings are kept gzip-compressed (a one-day run: 320 KB of text, 40 KB kept) and sent
// that way to clients that accept it.
#pragma once

#include <string>

namespace board {

std::string gzipText(const std::string& text);
// False when the data is not gzip or unpacks to more than maxBytes.
bool gunzipText(const std::string& gz, std::string& out, size_t maxBytes);

}  // namespace board
