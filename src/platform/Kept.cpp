/*
 * Keeps small text files on disk by replacing them as a whole, and holds back writes that are
 * needless or come too soon. A text put into Kept waits in its entry until a second has passed
 * since that file's last write, then writeOut hands it to the store. FolderStore checks the
 * folder, takes the file's lock, clears leftover twins, merges if asked, and has writeFileWhole
 * write a twin and rename it over the file. Clearing and merging rely on the lock being held until
 * the rename is done. Failures come back as text, and a folder once refused stays refused for the
 * life of the store.
 */
#include "Kept.hpp"

#include "Services.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ot {

std::function<void()> beforeRenameForTests;

// A static inside the function is built at the first call, so code that registers hooks during
// static initialisation finds it ready whatever the order of the source files.
KeptHooks& keptHooks() {
    static KeptHooks h;
    return h;
}

namespace {

// Reads errno, so it must run before any other call that could change it.
std::string sysError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// "settings" gives ".", "/settings" gives "/" and "/a/settings" gives "/a", so the result can
// always be opened as a folder.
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
    // Starts at 1 to skip a leading slash: "/a/b" makes "/a", then "/a/b". A doubled or trailing
    // slash only tries the same folder again, which the EEXIST case accepts.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) == 0) continue;
        struct stat st;
        // stat follows links, so a link to a folder counts as one. A folder already there keeps
        // its permissions; mode is only for those made here.
        if (errno == EEXIST && ::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        error = sysError("cannot create the folder", part);
        return false;
    }
    return true;
}

namespace {
// write may take only part of the data, so this goes on from where it stopped. Empty data succeeds
// without a call.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, and the caller builds its message from it.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

// Only a taken name leads to another attempt; any other error would be the same for each name and
// ends the search at once. O_EXCL makes a link at the name count as taken, even one that points
// nowhere.
int createTemporary(const std::string& path, std::string& tmp, unsigned mode, std::string& error) {
    // The plain name first (what a reader expects after a kill), then names no one can guess.
    static std::mt19937 pick(static_cast<unsigned>(std::random_device{}()) ^ static_cast<unsigned>(::getpid()));
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 32; ++attempt) {
        tmp = path + ".tmp";
        if (attempt > 0) {
            tmp += '-';
            // sizeof counts the closing zero byte, so one is taken off: the index runs from 0 to
            // 35 over the 36 characters.
            for (int i = 0; i < 8; ++i) tmp += kDigits[pick() % (sizeof kDigits - 1)];
        }
        const int fd =
            ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) return fd;
        if (errno == EEXIST) continue;
        // ENOENT from a folder that is there: it takes no new files (/proc, /sys).
        const int why = errno;
        struct stat st;
        const std::string folder = folderOf(path);
        if (why == ENOENT && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            error = "cannot write " + path + ": no new file can be made in " + folder;
        else {
            // The stat above may have changed errno; the message must give the reason open failed.
            errno = why;
            error = sysError("cannot write", path);
        }
        return -1;
    }
    error = "cannot write " + path + ": 32 temporary names beside it are taken";
    return -1;
}

// The caller must hold the lock of path: without it the twin found here could be one that another
// game is still writing.
void removeTemporaries(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1) + ".tmp";
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        // The nine extra characters are the dash and the eight picked by createTemporary: for
        // "settings" this takes "settings.tmp" and "settings.tmp-ab12cd34", but not
        // "settings.tmp-old".
        if (n == base || (n.size() == base.size() + 9 && n.compare(0, base.size() + 1, base + "-") == 0))
            ::unlinkat(::dirfd(d), n.c_str(), 0);  // a link goes, never what it points at
    }
    ::closedir(d);
}

// On failure fd_ stays -1 and error says why, so callers ask held() before relying on the lock.
// The lock file itself is left in place: were it deleted, two games could each lock a different
// file of the same name.
FileLock::FileLock(const std::string& lockPath, std::string& error) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = fd < 0 ? sysError("cannot lock", lockPath) : "cannot lock " + lockPath + ": not a regular file";
        if (fd >= 0) ::close(fd);
        return;
    }
    // Another game holds it for a write of a few milliseconds; one that holds it for
    // seconds is stuck, and this game plays on rather than wait with it.
    for (int i = 0; i < 1000; ++i) {
        // Asks without blocking, so that the wait has an end: 1000 tries with 5 ms between them
        // are about five seconds.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        // Only a lock held elsewhere or an interrupted call is worth another try.
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        ::usleep(5000);
    }
    error = errno == EWOULDBLOCK ? "cannot lock " + lockPath + ": another game holds it"
                                 : sysError("cannot lock", lockPath);
    ::close(fd);
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

bool writeFileWhole(const std::string& path, const std::string& data, std::string& error, unsigned mode) {
    // A device or a pipe (/dev/stdout, /dev/full) cannot be replaced: it is written straight.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            error = "cannot write " + path + ": it is a folder";
            return false;
        }
        // No O_CREAT: the path was just seen to exist, and a device that has gone must not come
        // back as a plain file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || !writeAll(fd, data)) {
            error = sysError("cannot write", path);
            if (fd >= 0) ::close(fd);
            return false;
        }
        ::close(fd);
        return true;
    }
    std::string tmp;
    const int fd = createTemporary(path, tmp, mode, error);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data);
    if (!ok) error = sysError("cannot write", tmp);
    // EINVAL and EROFS mean that the file system has no flush for this file, which is no reason to
    // give up the data already written.
    if (ok && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        error = sysError("cannot flush", tmp);
        ok = false;
    }
    // close can be the first to report a failed write. It runs whatever ok says, so the descriptor
    // is not leaked, while an earlier error keeps its message.
    if (::close(fd) != 0 && ok) {
        error = sysError("cannot write", tmp);
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (beforeRenameForTests) beforeRenameForTests();
    // The twin lies in the same folder and so on the same file system, where rename swaps the file
    // in one step: a reader sees the old text or the new one.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = sysError("cannot replace", path);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a folder that cannot be opened or flushed does not
    // turn the result into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

KeptFolders keptFolders(const std::string& profile, bool useEnvironment) {
    KeptFolders f;
    std::string dir = profile;
    // An explicit profile wins over the variable, and a variable set to nothing counts as not set.
    if (dir.empty() && useEnvironment)
        if (const char* p = std::getenv("OVERTAKE_PROFILE"); p && *p) dir = p;
    if (!dir.empty()) {
        f.config = f.data = dir;
        return f;
    }
    if (!useEnvironment) return f;
    const char* home = std::getenv("HOME");
    // XDG says relative paths are to be ignored.
    auto base = [&](const char* var, const char* fallback) -> std::string {
        const char* v = std::getenv(var);
        if (v && v[0] == '/') return v;
        // With XDG_CONFIG_HOME=cfg and HOME=/home/me, the relative value is passed over and the
        // result is /home/me/.config. With no absolute HOME either, the folder stays empty.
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

// Runs at start and again before each write, through folderReady. refused_ is one reason for both
// folders and is not cleared, so one bad folder stops writing to the other as well.
std::string FolderStore::prepare() {
    std::string notes;
    for (const std::string* d : {&config_, &data_}) {
        // With a profile both names are one folder; a second look would repeat its note.
        if (d == &data_ && data_ == config_) break;
        struct stat st;
        // A missing folder is no fault at start: folderReady makes it before the first write and
        // then checks it.
        if (::stat(d->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (st.st_uid != ::geteuid()) {
            refused_ = "the folder " + *d + " belongs to another user";
            notes += "The folder " + *d + " belongs to another user: nothing is kept there. ";
        } else if ((st.st_mode & 022) && (st.st_mode & S_ISVTX)) {
            // A folder for everyone (/tmp): never ours to change, and never safe to keep in.
            refused_ = "the folder " + *d + " is shared by every user";
            notes += "The folder " + *d + " is shared by every user: nothing is kept there. ";
        } else if (st.st_mode & 022) {
            // The mask takes away the write bits of group and others and leaves the rest: 0775
            // becomes 0755.
            if (::chmod(d->c_str(), st.st_mode & 07755) == 0)
                notes += "The folder " + *d + " could be written by others: now only the player can write it. ";
            else {
                refused_ = sysError("others can write the folder and it cannot be tightened:", *d);
                notes += "The folder " + *d +
                         " can be written by others and cannot be made the player's alone: "
                         "nothing is kept there. ";
            }
        }
    }
    // Each note ends in a space to part it from the next; the last one is dropped.
    if (!notes.empty()) notes.pop_back();
    return notes;
}

bool FolderStore::folderReady(KeptPlace place, std::string& error) {
    if (!refused_.empty()) {
        error = refused_;
        return false;
    }
    // User-only: these folders say what the player did.
    if (!makeFolders(dir(place), 0700, error)) return false;
    prepare();  // one made loose since the start is tightened too
    if (refused_.empty()) return true;
    error = refused_;
    return false;
}

KeptStore::Read FolderStore::read(KeptPlace place, const std::string& name, std::string& text, std::string& error) {
    // Under the lock, a temporary twin is a dead game's: it goes (at start, as this is read).
    struct stat st;
    // A refused or missing folder gets no lock file; the read then goes on without one.
    if (refused_.empty() && ::stat(dir(place).c_str(), &st) == 0) {
        std::string lockError;
        const FileLock lock(where(place, name) + ".lock", lockError);
        if (lock.held()) removeTemporaries(where(place, name));
        // Returns from inside the block so that the lock lives until the text is read. If the lock
        // was not had, the file is still read, but its twins are left alone.
        return readUnlocked(place, name, text, error);
    }
    return readUnlocked(place, name, text, error);
}

KeptStore::Read FolderStore::readUnlocked(KeptPlace place, const std::string& name, std::string& text,
                                          std::string& error) {
    // A read that fails halfway can leave part of the file in text, so callers must go by the
    // result.
    text.clear();
    const std::string path = where(place, name);
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer; the check after it then
    // turns the pipe away.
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
        // The size was checked before reading, but the file may grow meanwhile, or report a size
        // that is not its real one.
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
    std::string written;
    // An empty merge means the text goes out as it is, with the same folder check, lock and
    // clearing.
    return writeMerged(place, name, text, nullptr, written, error);
}

bool FolderStore::writeMerged(KeptPlace place, const std::string& name, const std::string& text, const Merge& merge,
                              std::string& written, std::string& error) {
    if (!folderReady(place, error)) return false;
    const std::string path = where(place, name);
    const FileLock lock(path + ".lock", error);
    if (!lock.held()) return false;
    removeTemporaries(path);
    written = text;
    if (merge) {
        std::string kept, e;
        // Must not be read(): that would open the lock file a second time, and flock treats the
        // two as rivals even within one process, so it would wait out its five seconds. An
        // unreadable file merges as an empty text.
        if (readUnlocked(place, name, kept, e) != Read::Ok) kept.clear();
        written = merge(kept, text);
    }
    return writeFileWhole(path, written, error, 0600);
}

void FolderStore::setAside(KeptPlace place, const std::string& name) {
    std::string keptAs, error;
    setAsideAs(place, name, keptAs, error);
}

bool FolderStore::setAsideAs(KeptPlace place, const std::string& name, std::string& keptAs, std::string& error) {
    const std::string path = where(place, name);
    // An older bad file stays: the new one takes the first free name (a hard link never
    // replaces what is there).
    for (int n = 1; n <= 9; ++n) {
        char suffix[16] = ".bad";
        if (n > 1) std::snprintf(suffix, sizeof suffix, ".bad.%d", n);
        keptAs = name + suffix;
        const std::string to = dir(place) + "/" + keptAs;
        // Link first, then unlink: the file has a name at each moment, and a taken name fails with
        // EEXIST instead of being overwritten.
        if (::link(path.c_str(), to.c_str()) == 0) {
            ::unlink(path.c_str());
            return true;
        }
        if (errno == EEXIST) continue;
        if (errno == EPERM || errno == ENOTSUP || errno == EXDEV) {
            // A file system without hard links: a rename to a name that is free.
            struct stat st;
            // lstat rather than stat, so a link that points nowhere still counts as a taken name.
            if (::lstat(to.c_str(), &st) == 0) continue;
            if (::rename(path.c_str(), to.c_str()) == 0) return true;
        }
        error = std::strerror(errno);
        return false;
    }
    error = "nine bad copies are there already";
    return false;
}

void Kept::open(std::unique_ptr<KeptStore> store, Log* log) {
    // Texts still waiting belong to the old store and must reach it before it is replaced.
    flush();
    store_ = std::move(store);
    log_ = log;
    // Merges and remembered texts go too, so setMerge and remember have to be called after open.
    files_.clear();
    saidCannotSave_ = false;
    if (store_) {
        const std::string notes = store_->prepare();
        if (!notes.empty() && log_) log_->write(notes);
    }
}

void Kept::setMerge(const std::string& name, KeptStore::Merge merge, std::function<void(const std::string&)> applied) {
    File& f = files_[name];
    f.merge = std::move(merge);
    f.applied = std::move(applied);
}

void Kept::remember(KeptPlace place, const std::string& name, const std::string& text) {
    File& f = files_[name];
    f.place = place;
    f.written = text;
}

void Kept::put(KeptPlace place, const std::string& name, const std::string& text, double now) {
    if (!store_) return;
    File& f = files_[name];
    f.place = place;
    // Compares with what the file last held, not with what waits: a setting changed and changed
    // back within the second costs no write.
    if (text == f.written) {
        f.dirty = false;  // back to what is kept: nothing to write
        return;
    }
    f.waiting = text;
    f.dirty = true;
    // After a write at 10.0, a put at 10.4 waits and the first tick from 11.0 on writes it; later
    // puts in between replace the waiting text. The far negative start value of lastWrite lets a
    // first put through at once.
    if (now - f.lastWrite >= kWait) writeOut(name, f, now);
}

void Kept::tick(double now) {
    if (!store_) return;
    for (auto& [name, f] : files_)
        if (f.dirty && now - f.lastWrite >= kWait) writeOut(name, f, now);
}

void Kept::flush() {
    if (!store_) return;
    // There is no clock here, so the write is dated at the earliest moment it would have been due.
    for (auto& [name, f] : files_)
        if (f.dirty) writeOut(name, f, f.lastWrite + kWait);
}

void Kept::writeOut(const std::string& name, File& f, double now) {
    // Cleared before the attempt, so a full disk is not tried again at each tick. written stays as
    // it was on failure, so putting the same text again does try again.
    f.dirty = false;
    f.lastWrite = now;
    std::string error, written;
    const bool ok = f.merge ? store_->writeMerged(f.place, name, f.waiting, f.merge, written, error)
                            : store_->write(f.place, name, f.waiting, error);
    if (ok) {
        // Set before applied runs: if that hands the merged text back to put, it is found to be
        // kept and nothing is written.
        f.written = f.merge ? written : f.waiting;
        if (f.applied && written != f.waiting) f.applied(written);
        return;
    }
    // The game plays on; a later change tries again, but the player hears about it once.
    if (!saidCannotSave_ && log_)
        log_->write("Cannot save " + store_->where(f.place, name) + " (" + error +
                    "): the game plays on without keeping it.");
    saidCannotSave_ = true;
}

}  // namespace ot
