// The preference store: string keys to 32-bit floats, kept across runs of the app.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace core {

class Log;

class Preferences {
public:
    virtual ~Preferences() = default;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    // Stores the value; a file-backed store has it on disk when this returns.
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual std::map<std::string, float> All() const = 0;
};

// For tests and for runs that must not touch the disk.
class MemoryPreferences : public Preferences {
public:
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    bool HasKey(const std::string& key) const override;
    void SetFloat(const std::string& key, float value) override;
    void DeleteKey(const std::string& key) override;
    std::map<std::string, float> All() const override { return values_; }

private:
    std::map<std::string, float> values_;
};

// Kept in one file that is replaced atomically on every change, so a crash or a kill at any
// moment leaves either the old or the new contents. A damaged file (cut short, edited by hand,
// bad disk) keeps what can be trusted and says what it dropped in the log.
class FilePreferences : public Preferences {
public:
    FilePreferences(std::filesystem::path file, Log& log);

    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    bool HasKey(const std::string& key) const override;
    void SetFloat(const std::string& key, float value) override;
    void DeleteKey(const std::string& key) override;
    std::map<std::string, float> All() const override { return values_; }

    const std::filesystem::path& File() const { return file_; }

    // With reports on, every save says in the log, once the new contents have replaced the file
    // and the directory is synced, "preferences saved to 'FILE': N entries": a run watched from
    // outside (a test that kills it) then knows which writes it may count on. Off by default, so
    // that a store is silent unless something goes wrong.
    void ReportSaves(bool on) { reportSaves_ = on; }

private:
    void Load();
    void Save();

    std::filesystem::path file_;
    Log& log_;
    std::map<std::string, float> values_;
    bool reportSaves_ = false;
};

}  // namespace core
