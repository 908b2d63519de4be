/*
 * Packs and unpacks whole strings in memory with zlib; packing takes one call, while unpacking
 * loops because the final size is not known beforehand.
 */
#include "board/Gzip.hpp"

#include <zlib.h>

namespace board {

std::string gzipText(const std::string& text) {
    z_stream z{};
    // 15 + 16: a gzip wrapper, so the bytes go out as they are with Content-Encoding: gzip.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives the worst case for the settings above, so the single Z_FINISH call has
    // room to reach Z_STREAM_END.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

bool gunzipText(const std::string& gz, std::string& out, size_t maxBytes) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
    out.clear();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    z.avail_in = static_cast<uInt>(gz.size());
    char buf[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        // Input cut short ends the loop too: with nothing left to read, inflate returns
        // Z_BUF_ERROR and the result is false.
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buf, sizeof buf - z.avail_out);
        // Tested after each chunk, so out passes maxBytes by one buffer at most.
        if (out.size() > maxBytes) {
            rc = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

}  // namespace board
