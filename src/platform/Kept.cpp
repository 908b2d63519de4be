/*
 * Small texts pass from Kept, which decides when a write is due, to a store, which decides where
 * it goes. FolderStore makes the folder, then has writeFileWhole fill a temporary file and rename
 * it over the old one. Kept holds for each name the last text known to be stored and the newest
 * text waiting; put, tick and flush all end in writeOut. A store must be opened first, and texts
 * read from it remembered after that, because open empties these records.
 */
#include "Kept.hpp"

#include "Services.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ot {

std::function<void()> beforeRenameForTests;

// The object is built on the first call, so hooks can be registered during static initialisation
// whatever the order of the source files.
KeptHooks& keptHooks() {
    static KeptHooks h;
    return h;
}

namespace {

// Reads errno, so it must run before a close or unlink that could change it.
std::string sysError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// "a.txt" gives ".", "/a.txt" gives "/", and "/x/a.txt" gives "/x".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Files this size are never settings or records: something else was put there.
constexpr off_t kMaxKeptFile = 1 << 20;

}  // namespace

bool makeFolders(const std::string& path, unsigned mode, std::string& error) {
    if (path.empty()) {
        error = "no folder";
        return false;
    }
    // Starting at 1 steps over a leading slash: "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) == 0) continue;
        struct stat st;
        // Something already there is accepted only if it is a folder. stat follows links, so a
        // link to a folder counts as one.
        if (errno == EEXIST && ::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        error = sysError("cannot create the folder", part);
        return false;
    }
    return true;
}

namespace {
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // write may take only part of the data, so the rest is offered again from done onwards.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero return sets no errno; EIO gives the caller's message a reason.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

bool writeFileWhole(const std::string& path, const std::string& data, std::string& error, unsigned mode) {
    // A device or a pipe (/dev/stdout, /dev/full) cannot be replaced: it is written straight.
    struct stat st;
    // When stat fails, usually because the file does not exist yet, the ordinary path below is
    // taken and reports any real trouble itself.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            error = "cannot write " + path + ": it is a folder";
            return false;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || !writeAll(fd, data)) {
            error = sysError("cannot write", path);
            if (fd >= 0) ::close(fd);
            return false;
        }
        ::close(fd);
        return true;
    }
    // The temporary file lies in the target's own folder because rename replaces atomically only
    // within one file system. O_TRUNC empties a leftover from an interrupted write.
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        error = sysError("cannot write", tmp);
        return false;
    }
    bool ok = writeAll(fd, data);
    if (!ok) error = sysError("cannot write", tmp);
    // The contents must reach the disk before the rename, or a power cut could leave the new name
    // on an incomplete file. EINVAL and EROFS mean that this file cannot be synced, which is not a
    // failed write.
    if (ok && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        error = sysError("cannot flush", tmp);
        ok = false;
    }
    // close can report a late write error. Testing ok keeps the message of an earlier failure.
    if (::close(fd) != 0 && ok) {
        error = sysError("cannot write", tmp);
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (beforeRenameForTests) beforeRenameForTests();
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = sysError("cannot replace", path);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so trouble with the folder does not turn the result
    // into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

KeptFolders keptFolders(const std::string& profile, bool useEnvironment) {
    KeptFolders f;
    std::string dir = profile;
    if (dir.empty() && useEnvironment)
        if (const char* p = std::getenv("OVERTAKE_PROFILE"); p && *p) dir = p;
    if (!dir.empty()) {
        // Both places share one folder here, so a settings file and a records file with the same
        // name would be the same file.
        f.config = f.data = dir;
        return f;
    }
    if (!useEnvironment) return f;
    const char* home = std::getenv("HOME");
    // XDG says relative paths are to be ignored.
    auto base = [&](const char* var, const char* fallback) -> std::string {
        const char* v = std::getenv(var);
        // With HOME=/home/u and no XDG_CONFIG_HOME the settings go to /home/u/.config/overtake. A
        // relative value is passed over in the same way, and without an absolute HOME the result
        // is empty.
        if (v && v[0] == '/') return v;
        if (home && home[0] == '/') return std::string(home) + fallback;
        return {};
    };
    const std::string config = base("XDG_CONFIG_HOME", "/.config");
    const std::string data = base("XDG_DATA_HOME", "/.local/share");
    if (!config.empty()) f.config = config + "/overtake";
    if (!data.empty()) f.data = data + "/overtake";
    return f;
}

FolderStore::FolderStore(std::string configDir, std::string dataDir)
    : config_(std::move(configDir)), data_(std::move(dataDir)) {}

std::string FolderStore::where(KeptPlace place, const std::string& name) const { return dir(place) + "/" + name; }

KeptStore::Read FolderStore::read(KeptPlace place, const std::string& name, std::string& text, std::string& error) {
    // Text is empty after Missing but may hold a part of the file after Failed, so callers must
    // look at the result first.
    text.clear();
    const std::string path = where(place, name);
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; the regular-file
    // test then turns the pipe away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return Read::Missing;
        error = std::strerror(errno);
        return Read::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file";
        ::close(fd);
        return Read::Failed;
    }
    if (st.st_size > kMaxKeptFile) {
        error = "too large (" + std::to_string(static_cast<long long>(st.st_size)) + " bytes)";
        ::close(fd);
        return Read::Failed;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return Read::Failed;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        // Counted again while reading, since the file can grow after fstat. Exactly 1048576 bytes
        // still pass.
        if (text.size() > static_cast<size_t>(kMaxKeptFile)) {
            error = "too large";
            ::close(fd);
            return Read::Failed;
        }
    }
    ::close(fd);
    return Read::Ok;
}

bool FolderStore::write(KeptPlace place, const std::string& name, const std::string& text, std::string& error) {
    // User-only: these folders say what the player did.
    if (!makeFolders(dir(place), 0700, error)) return false;
    return writeFileWhole(where(place, name), text, error, 0600);
}

void FolderStore::setAside(KeptPlace place, const std::string& name) {
    // An earlier NAME.bad is replaced, so one bad copy is kept for each name.
    const std::string path = where(place, name);
    ::rename(path.c_str(), (path + ".bad").c_str());
}

void Kept::open(std::unique_ptr<KeptStore> store, Log* log) {
    // Waiting texts belong to the old store and must go out before it is replaced. Clearing the
    // records afterwards keeps its texts from passing as already stored in the new one.
    flush();
    store_ = std::move(store);
    log_ = log;
    files_.clear();
    saidCannotSave_ = false;
}

void Kept::remember(KeptPlace place, const std::string& name, const std::string& text) {
    // Records are found by name alone, so a name must not be used in both places. lastWrite keeps
    // its far past default, so the first real change is written at once.
    File& f = files_[name];
    f.place = place;
    f.written = text;
}

void Kept::put(KeptPlace place, const std::string& name, const std::string& text, double now) {
    if (!store_) return;
    File& f = files_[name];
    f.place = place;
    if (text == f.written) {
        f.dirty = false;  // back to what is kept: nothing to write
        return;
    }
    // A newer text replaces the waiting one. After a write at 10.0, puts at 10.4 and 10.7 lead to
    // one write of the second text at the first tick from 11.0 on.
    f.waiting = text;
    f.dirty = true;
    if (now - f.lastWrite >= kWait) writeOut(name, f, now);
}

void Kept::tick(double now) {
    if (!store_) return;
    for (auto& [name, f] : files_)
        if (f.dirty && now - f.lastWrite >= kWait) writeOut(name, f, now);
}

// No clock is passed in, so each write is dated to the moment it would have fallen due. After a
// write at 10.0, one flushed early counts as made at 11.0.
void Kept::flush() {
    if (!store_) return;
    for (auto& [name, f] : files_)
        if (f.dirty) writeOut(name, f, f.lastWrite + kWait);
}

void Kept::writeOut(const std::string& name, File& f, double now) {
    // Cleared whatever the outcome, so tick does not repeat a failed write. written then keeps its
    // old value, so the next put of even the same text counts as a change and tries again.
    f.dirty = false;
    f.lastWrite = now;
    std::string error;
    if (store_->write(f.place, name, f.waiting, error)) {
        f.written = f.waiting;
        return;
    }
    // The game plays on; a later change tries again, but the player hears about it once.
    if (!saidCannotSave_ && log_)
        log_->write("Cannot save " + store_->where(f.place, name) + " (" + error +
                    "): the game plays on without keeping it.");
    saidCannotSave_ = true;
}

}  // namespace ot
