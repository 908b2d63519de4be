// What outlives a run: small text files (the player's settings and records) in a store,
// written whole so that a crash or a power cut at any moment leaves the old file or the
// new one, never half of either.
//
//   FolderStore   two folders on disk (settings in one, records in the other)
//   Kept          the engine's writer in front of a store: skips identical texts, waits a
//                 second between writes of one file, and says once when it cannot save
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ot {

class Engine;
class Log;

enum class KeptPlace { Config, Data };

class KeptStore {
public:
    enum class Read { Ok, Missing, Failed };
    virtual ~KeptStore() = default;
    // Missing: no such file; Failed: it is there but cannot be read (error says why).
    virtual Read read(KeptPlace place, const std::string& name, std::string& text, std::string& error) = 0;
    // Replaces the file as a whole; false with a reason when it cannot.
    virtual bool write(KeptPlace place, const std::string& name, const std::string& text, std::string& error) = 0;
    // A bad file is kept beside as NAME.bad rather than overwritten.
    virtual void setAside(KeptPlace place, const std::string& name) = 0;
    // The same, saying where it went (an older NAME.bad stays: NAME.bad.2 and on), or false
    // with the reason.
    virtual bool setAsideAs(KeptPlace place, const std::string& name, std::string& keptAs, std::string& error) {
        setAside(place, name);
        keptAs = name + ".bad";
        (void)error;
        return true;
    }
    // What the text to keep becomes beside the one already kept (records: the better of each).
    using Merge = std::function<std::string(const std::string& kept, const std::string& mine)>;
    // Replaces the file with merge(what is there, text), with no other game's write between
    // the read and the write; what was written in written.
    virtual bool writeMerged(KeptPlace place, const std::string& name, const std::string& text, const Merge& merge,
                             std::string& written, std::string& error) {
        std::string kept, e;
        if (read(place, name, kept, e) != Read::Ok) kept.clear();
        written = merge(kept, text);
        return write(place, name, written, error);
    }
    // At start: what the store had to put right (a folder others could write), for the log.
    virtual std::string prepare() { return {}; }
    // Where the file lives, for messages.
    virtual std::string where(KeptPlace place, const std::string& name) const = 0;
};

// Two games may share one profile: every write of NAME (and the read at start) holds
// NAME.lock, so no write falls between another's read and rename, and a temporary file
// found under it is a dead game's, removed. Folders others can write are made the user's
// alone, or refused when they belong to someone else.
class FolderStore final : public KeptStore {
public:
    FolderStore(std::string configDir, std::string dataDir);
    Read read(KeptPlace place, const std::string& name, std::string& text, std::string& error) override;
    bool write(KeptPlace place, const std::string& name, const std::string& text, std::string& error) override;
    bool writeMerged(KeptPlace place, const std::string& name, const std::string& text, const Merge& merge,
                     std::string& written, std::string& error) override;
    void setAside(KeptPlace place, const std::string& name) override;
    bool setAsideAs(KeptPlace place, const std::string& name, std::string& keptAs, std::string& error) override;
    std::string where(KeptPlace place, const std::string& name) const override;
    std::string prepare() override;

private:
    const std::string& dir(KeptPlace p) const { return p == KeptPlace::Config ? config_ : data_; }
    bool folderReady(KeptPlace place, std::string& error);
    Read readUnlocked(KeptPlace place, const std::string& name, std::string& text, std::string& error);
    std::string config_, data_;
    std::string refused_;  // why nothing can be kept here (a folder of another user)
};

// Creates a new temporary twin of path (path.tmp, else path.tmp-XXXXXX) exclusively: never
// through a link, a pipe or another game's file. Returns the descriptor (tmp names it), or
// -1 with the reason.
int createTemporary(const std::string& path, std::string& tmp, unsigned mode, std::string& error);
// Removes path.tmp and path.tmp-XXXXXX (links and pipes too, never what they point at).
void removeTemporaries(const std::string& path);
// Holds an exclusive lock on a lock file while it lives (waits up to a few seconds).
class FileLock {
public:
    FileLock(const std::string& lockPath, std::string& error);
    ~FileLock();
    bool held() const { return fd_ >= 0; }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

struct KeptFolders {
    std::string config, data;
};
// A profile folder holds both; else $OVERTAKE_PROFILE when allowed; else the XDG folders
// ($XDG_CONFIG_HOME or ~/.config, $XDG_DATA_HOME or ~/.local/share) with "overtake" in them.
// Empty folders when none can be found (no HOME).
KeptFolders keptFolders(const std::string& profile, bool useEnvironment);

// Writes path through a new temporary twin (createTemporary): written, flushed to disk,
// renamed over the old file, the folder flushed. On failure the old file is untouched and the
// temporary file removed.
bool writeFileWhole(const std::string& path, const std::string& data, std::string& error, unsigned mode = 0644);
// Makes a folder and its missing parents with the given permissions.
bool makeFolders(const std::string& path, unsigned mode, std::string& error);
// Tests only: runs between the flushed temporary file and the rename.
extern std::function<void()> beforeRenameForTests;

class Kept {
public:
    void open(std::unique_ptr<KeptStore> store, Log* log);
    bool isOpen() const { return store_ != nullptr; }
    KeptStore* store() const { return store_.get(); }
    // Asks for NAME to hold text. Written at once, unless NAME was written less than a
    // second ago (then at a later tick or at flush); a text equal to the kept one is not
    // written again.
    void put(KeptPlace place, const std::string& name, const std::string& text, double now);
    // NAME is written as merge(the file as it is on disk, the text put); then applied
    // hears what was written (records: another game's better ones come back into play).
    void setMerge(const std::string& name, KeptStore::Merge merge, std::function<void(const std::string&)> applied);
    // The text read at start counts as kept, so an unchanged setting writes nothing.
    void remember(KeptPlace place, const std::string& name, const std::string& text);
    void tick(double now);
    void flush();
    // A write failed (read-only or full disk); said once in the log.
    bool cannotSave() const { return saidCannotSave_; }
    static constexpr double kWait = 1.0;

private:
    struct File {
        KeptPlace place = KeptPlace::Config;
        std::string written, waiting;
        bool dirty = false;
        double lastWrite = -1e9;
        KeptStore::Merge merge;
        std::function<void(const std::string&)> applied;
    };
    void writeOut(const std::string& name, File& f, double now);
    std::unique_ptr<KeptStore> store_;
    Log* log_ = nullptr;
    std::map<std::string, File> files_;
    bool saidCannotSave_ = false;
};

// What the game keeps, registered by the game at start-up, so hosts need not know it:
// load reads the files into the game's state, save hands the state to Kept.
struct KeptHooks {
    std::function<void(Engine&)> load, save;
};
KeptHooks& keptHooks();

}  // namespace ot
