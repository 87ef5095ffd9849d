// The children who play on one device: a name and an animal picture each, up to six, and the one
// chosen last. Each child's preferences are the keys of the store under the child's scope
// (`ScopeOf`), so the games' own key names stay as they are.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class Log;
class Preferences;

struct ChildProfile {
    int id = 0;
    std::string name;
    std::string animal;  // a picture key, "Images/kucing"
};

class Profiles {
public:
    static constexpr std::size_t kMaxChildren = 6;

    // In memory only.
    explicit Profiles(Log& log);
    // Kept in one file, replaced whole on every change; a damaged file keeps the children whose
    // records still read and says in the log what it dropped.
    Profiles(std::filesystem::path file, Log& log);

    const std::vector<ChildProfile>& Children() const { return children_; }
    const ChildProfile* Find(int id) const;
    // The child chosen last, if still there.
    const ChildProfile* Last() const { return Find(last_); }
    void SetLast(int id);

    // A name as it is kept: spaces at the ends and doubled inside dropped, cut to
    // limits::kMaxChildNameLetters letters. Empty when nothing is left.
    static std::string CleanName(std::string_view name);
    // The letters of a UTF-8 text (not its bytes).
    static std::size_t Letters(std::string_view text);
    // The new child's id, or 0 when six are there or the name is empty. The first child ever
    // added takes over what was played before there were children (the store's keys outside any
    // child's scope are copied into the child's).
    int Add(std::string_view name, std::string animal, Preferences& store);
    bool Change(int id, std::string_view name, std::string animal);
    // Removes the child and every key of the child's scope; the others keep theirs.
    bool Remove(int id, Preferences& store);

    static std::string ScopeOf(int id) { return "Child" + std::to_string(id) + "/"; }

private:
    void Load();
    void Save();
    std::vector<ChildProfile>::iterator Position(int id);

    std::optional<std::filesystem::path> file_;
    Log& log_;
    std::vector<ChildProfile> children_;
    int last_ = 0;
    int nextId_ = 1;
};

}  // namespace core
