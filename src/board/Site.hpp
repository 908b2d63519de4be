// The web build's site, served as the development server serves it: files named by their
// content are kept a year, the rest is revalidated (no-cache, an ETag for a cheap 304);
// the .br or .gz twin the browser accepts goes out with its Content-Encoding; nothing
// outside the folder is ever served: no dot files, no way out through .. or a link, and a
// twin is checked like the file it stands for.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

namespace board {

// Whether an Accept-Encoding header takes that content coding (q > 0).
bool acceptsCoding(const std::string& header, const std::string& coding);

class Site {
public:
    static std::unique_ptr<Site> open(const std::string& dir, std::string& why);
    void serve(const httplib::Request& req, httplib::Response& res) const;
    // The file under the root a URL path names, resolved, or empty.
    std::string find(const std::string& urlPath) const;

private:
    std::string root_;
    std::string inside(const std::string& path) const;
};

}  // namespace board
