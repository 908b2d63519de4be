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
    // Where the file lives, for messages.
    virtual std::string where(KeptPlace place, const std::string& name) const = 0;
};

class FolderStore final : public KeptStore {
public:
    FolderStore(std::string configDir, std::string dataDir);
    Read read(KeptPlace place, const std::string& name, std::string& text, std::string& error) override;
    bool write(KeptPlace place, const std::string& name, const std::string& text, std::string& error) override;
    void setAside(KeptPlace place, const std::string& name) override;
    std::string where(KeptPlace place, const std::string& name) const override;

private:
    const std::string& dir(KeptPlace p) const { return p == KeptPlace::Config ? config_ : data_; }
    std::string config_, data_;
};

struct KeptFolders {
    std::string config, data;
};
// A profile folder holds both; else $OVERTAKE_PROFILE when allowed; else the XDG folders
// ($XDG_CONFIG_HOME or ~/.config, $XDG_DATA_HOME or ~/.local/share) with "overtake" in them.
// Empty folders when none can be found (no HOME).
KeptFolders keptFolders(const std::string& profile, bool useEnvironment);

// Writes path through path.tmp: written, flushed to disk, renamed over the old file, the
// folder flushed. On failure the old file is untouched and the temporary file removed.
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
