#pragma once

#include <QString>
#include <string>

// A module's file, looked at before it is mapped: a regular file (a FIFO is never waited on), an ELF shared
// object for this machine whose headers all lie within the file (a truncated one would fault when its
// missing pages are touched), that carries the module tag section. What QPluginLoader does with a plugin's
// metadata section, for our modules' tag.
class ModuleFile {
public:
    enum class Verdict {
        Usable,  // tag() is what the module was made with
        Missing, // not there, not a regular file, or not a module of this program at all
    };

    // Opens and checks the file; the descriptor stays open for loading exactly this file.
    explicit ModuleFile(const std::string& path);
    ~ModuleFile();
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

    Verdict Checked() const { return verdict_; }
    // Why it is refused, for a log or the one who looks.
    const QString& Reason() const { return reason_; }
    const std::string& Tag() const { return tag_; }
    // A path that names the very file that was checked, as long as its descriptor is open.
    std::string LoadPath() const;
    // Leaves the descriptor open for the rest of the run, once the module is loaded through LoadPath(): the
    // loader knows a loaded object by that path, which must therefore never name another file.
    void KeepOpen() { fd_ = -1; }

private:
    bool Refuse(QString why);
    void Check();

    int fd_ = -1;
    Verdict verdict_ = Verdict::Missing;
    QString reason_;
    std::string tag_;
};
