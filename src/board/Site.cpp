/*
 * Maps URL paths to real files under one folder and answers HTTP requests with them. Site::open
 * resolves the folder and keeps the result as the root, which serve then reads without changing
 * it. A request goes through find, which builds a path from the URL, and inside, which resolves
 * links and tests the result against the root; compressed twins pass the same test. The ETag and
 * caching headers are settled before the file is opened, so a 304 reads no content.
 */
#include "board/Site.hpp"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <functional>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace board {

namespace {

// Looks at the part from the last dot on, case included: "app.js" is JavaScript, "app.js.map" and
// "A.PNG" fall through to the default. serve passes the plain file's name, not the twin's, so
// "app.js.br" still goes out as JavaScript.
const char* typeOf(const std::string& name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},         {".webmanifest", "application/manifest+json"},
        {".json", "application/json"},         {".png", "image/png"},
        {".txt", "text/plain; charset=utf-8"}, {".pack", "application/octet-stream"},
        {".data", "application/octet-stream"}, {".ico", "image/x-icon"},
        {".css", "text/css; charset=utf-8"},
    };
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        for (const auto& [ext, type] : kTypes)
            if (name.compare(dot, std::string::npos, ext) == 0) return type;
    return "application/octet-stream";
}

}  // namespace

// The first entry naming the coding decides. For "gzip;q=0, br", gzip is refused by its q of 0 and
// br, with no q, counts as 1.
bool acceptsCoding(const std::string& header, const std::string& coding) {
    std::stringstream ss(header);
    for (std::string part; std::getline(ss, part, ',');) {
        std::string token = part.substr(0, part.find(';'));
        token.erase(0, token.find_first_not_of(" \t"));
        // For a blank token the line above has erased everything; here npos + 1 wraps to 0 and
        // erasing from 0 in an empty string does nothing.
        token.erase(token.find_last_not_of(" \t") + 1);
        for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (token != coding) continue;
        double q = 1;
        const size_t qa = part.find("q=");
        // atof stops at the first character that is not part of a number and gives 0 when there is
        // none, so an unreadable q refuses the coding.
        if (qa != std::string::npos) q = std::atof(part.c_str() + qa + 2);
        return q > 0;
    }
    return false;
}

namespace {

// stat follows links, so st describes the target; folders and devices fail the regular-file test.
// Callers go on to use st for the size and times.
bool isFile(const std::string& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode); }

// Formats as HTTP dates are written, in GMT: 0 gives "Thu, 01 Jan 1970 00:00:00 GMT".
std::string httpDate(std::time_t t) {
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

}  // namespace

std::unique_ptr<Site> Site::open(const std::string& dir, std::string& why) {
    char real[PATH_MAX];
    if (!::realpath(dir.c_str(), real)) {
        why = "no such folder";
        return nullptr;
    }
    struct stat st;
    if (!isFile(std::string(real) + "/index.html", st)) {
        why = "no index.html in it (make web builds the site)";
        return nullptr;
    }
    auto s = std::make_unique<Site>();
    // The resolved path, not dir as given: inside compares it with other resolved paths, so a root
    // reached through a link would otherwise match nothing.
    s->root_ = real;
    return s;
}

// The real path of a file when it lies under the root, else empty.
std::string Site::inside(const std::string& path) const {
    char real[PATH_MAX];
    if (!::realpath(path.c_str(), real)) return {};
    const std::string r = real;
    // The slash test keeps out a neighbour with the same beginning: with root /srv/site,
    // /srv/site2/a passes the comparison but has '2' at index 9. The size test comes first so that
    // this index exists.
    if (r.size() <= root_.size() || r.compare(0, root_.size(), root_) != 0 || r[root_.size()] != '/') return {};
    struct stat st;
    return isFile(r, st) ? r : std::string();
}

std::string Site::find(const std::string& urlPath) const {
    // A NUL would end the C string early, so the system would open a shorter path than the one
    // tested here.
    if (urlPath.find('\0') != std::string::npos || urlPath.find('\\') != std::string::npos) return {};
    std::string full = root_;
    std::stringstream ss(urlPath);
    for (std::string part; std::getline(ss, part, '/');) {
        // Skips what the leading, a doubled or a trailing slash leaves; "/" therefore adds nothing
        // and ends as the root's index.html.
        if (part.empty()) continue;
        if (part[0] == '.') return {};  // dot files, and every .. with them
        full += "/" + part;
    }
    struct stat st;
    if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) full += "/index.html";
    return inside(full);
}

void Site::serve(const httplib::Request& req, httplib::Response& res) const {
    const std::string path = find(req.path);
    // no-store keeps browsers from remembering the miss, so a file added later is found.
    auto notFound = [&res] {
        res.status = 404;
        res.set_header("Cache-Control", "no-store");
        res.set_content("not found\n", "text/plain; charset=utf-8");
    };
    if (path.empty()) return notFound();
    const std::string name = path.substr(path.rfind('/') + 1);
    std::string send = path;
    const char* coding = nullptr;
    const std::string accept = req.get_header_value("Accept-Encoding");
    static const std::pair<const char*, const char*> kTwins[] = {{".br", "br"}, {".gz", "gzip"}};
    // Brotli is tried before gzip whatever their q values, as long as each is above 0. A missing
    // twin moves on to the next, and with none the plain file is sent.
    for (const auto& [suffix, token] : kTwins) {
        if (!acceptsCoding(accept, token)) continue;
        // The twin must lie under the root too: a link beside a file leads nowhere else.
        const std::string twin = inside(path + suffix);
        if (!twin.empty()) {
            send = twin;
            coding = token;
            break;
        }
    }
    struct stat st;
    // Fills st from the file actually sent, so size, ETag and date are the twin's when one was
    // chosen.
    if (!isFile(send, st)) return notFound();
    char etag[48];
    // The path is hashed along with the time in nanoseconds, so the plain file and its twins get
    // different tags.
    std::snprintf(etag, sizeof etag, "\"%016zx%08lx\"",
                  std::hash<std::string>{}(send + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                                           std::to_string(st.st_mtim.tv_nsec)),
                  static_cast<unsigned long>(st.st_size));
    // Twelve hex digits before the extension mark a name that changes with its content:
    // "app.0123456789ab.js" may be kept a year, "index.html" may not.
    static const std::regex kHashed(R"(\.[0-9a-f]{12}\.[a-z]+$)");
    const char* cache = std::regex_search(name, kHashed) ? "public, max-age=31536000, immutable" : "no-cache";
    res.set_header("Cache-Control", cache);
    res.set_header("Vary", "Accept-Encoding");
    res.set_header("ETag", etag);
    if (req.get_header_value("If-None-Match") == etag) {
        res.status = 304;
        return;
    }
    const int fd = ::open(send.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return notFound();
    // The provider below runs after serve has returned, so it shares ownership of the descriptor;
    // the last copy to go closes it.
    auto file = std::shared_ptr<int>(new int(fd), [](int* p) {
        ::close(*p);
        delete p;
    });
    const auto size = static_cast<size_t>(st.st_size);
    // Byte ranges are cut by the server from the provider below (206); a range that starts
    // past the end is refused.
    for (const auto& [first, last] : req.ranges) {
        // A suffix range has a negative first and its length in last. With 1000 bytes, first 999
        // is the last byte and passes, first 1000 is refused, and so is a suffix of length 0. One
        // bad range refuses the whole request.
        const bool suffix = first < 0;
        if ((suffix && last == 0) || (!suffix && static_cast<size_t>(first) >= size) ||
            (!suffix && last >= 0 && last < first)) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            // set_header adds a value beside an existing one, so the caching rule set above has to
            // go first.
            res.headers.erase("Cache-Control");
            res.set_header("Cache-Control", "no-store");
            res.set_content("", "text/plain");
            return;
        }
    }
    res.set_header("Accept-Ranges", "bytes");
    if (coding) res.set_header("Content-Encoding", coding);
    res.set_header("Last-Modified", httpDate(st.st_mtime));
    res.set_header("X-Content-Type-Options", "nosniff");
    // A browser limits a service worker to its script's folder unless this header allows a wider
    // scope.
    if (name == "sw.js") res.set_header("Service-Worker-Allowed", "/");
    // Streamed from the file, with its length known: the server sends it as it is (a
    // twin is already compressed) and holds no copy of a large file.
    if (size == 0) return res.set_content("", typeOf(name));
    // Called again with a new offset until the length is sent, at most 64 KiB a time. pread takes
    // its offset as an argument, so no file position is kept between calls. Returning false ends
    // the transfer, as when the file has shrunk since its size was taken.
    res.set_content_provider(size, typeOf(name), [file, size](size_t offset, size_t length, httplib::DataSink& sink) {
        char buf[65536];
        const size_t want = std::min(length, sizeof buf);
        const ssize_t n = ::pread(*file, buf, want, static_cast<off_t>(offset));
        if (n <= 0 || offset + static_cast<size_t>(n) > size) return false;
        return sink.write(buf, static_cast<size_t>(n));
    });
}

}  // namespace board
