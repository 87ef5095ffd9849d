// The preference store: string keys to 32-bit floats, kept across runs of the app.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace core {

class Log;

// Writes a whole new file beside the old one, syncs it and renames it over the old, so a crash or
// a kill at any moment leaves the old contents or the new. Empty when done, else what failed.
std::string ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes);
// Removes the temporaries of the file that writers killed mid-save left behind.
void RemoveLeftTemporaries(const std::filesystem::path& file);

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

// The part of a store that belongs to one child: every key read or written through it is the
// key under `Scope()` in the store beneath ("Child3/QB_Game1HighScore"), so the games keep their
// own key names. With no scope it is the store beneath as it is.
class ScopedPreferences : public Preferences {
public:
    ScopedPreferences() = default;
    explicit ScopedPreferences(Preferences& store) : store_(&store) {}
    void SetStore(Preferences& store) { store_ = &store; }
    Preferences& Store() const { return *store_; }
    void SetScope(std::string scope) { scope_ = std::move(scope); }
    const std::string& Scope() const { return scope_; }

    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override {
        return store_->GetFloat(scope_ + key, defaultValue);
    }
    bool HasKey(const std::string& key) const override { return store_->HasKey(scope_ + key); }
    void SetFloat(const std::string& key, float value) override { store_->SetFloat(scope_ + key, value); }
    void DeleteKey(const std::string& key) override { store_->DeleteKey(scope_ + key); }
    // The keys under the scope, named without it (with no scope: every key).
    std::map<std::string, float> All() const override;

private:
    Preferences* store_ = nullptr;
    std::string scope_;
};

}  // namespace core
