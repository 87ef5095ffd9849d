/*
 * Holds the children in memory and mirrors them to one JSON file when a path was given. Load fills
 * children_, last_ and nextId_ during construction; afterwards each successful change edits the
 * members first and then calls Save, which writes the whole document again. Names pass through
 * CleanName both when typed and when read from the file. Add and Remove also work on the
 * preference store they are handed, where the prefix from ScopeOf ties a key to a child.
 */
#include "core/Profiles.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "core/Limits.hpp"
#include "core/Log.hpp"
#include "core/Preferences.hpp"

namespace core {

namespace {

// At least one digit must stand between "Child" and the slash: "Child12/SoundVolume" passes, while
// "Child/x" and a bare "Child12" do not.
bool IsChildScoped(std::string_view key) {
    if (!key.starts_with("Child")) return false;
    std::size_t i = 5;
    while (i < key.size() && key[i] >= '0' && key[i] <= '9') ++i;
    return i > 5 && i < key.size() && key[i] == '/';
}

}  // namespace

Profiles::Profiles(Log& log) : log_(log) {}

Profiles::Profiles(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) {
    Load();
    RemoveLeftTemporaries(*file_);
}

// A byte that does not continue a character starts one.
std::size_t Profiles::Letters(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<ChildProfile>::iterator Profiles::Position(int id) {
    return std::find_if(children_.begin(), children_.end(), [&](const ChildProfile& c) { return c.id == id; });
}

// The pointer goes into children_, so a later Add or Remove can leave it dangling; null means no
// child has this id.
const ChildProfile* Profiles::Find(int id) const {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const ChildProfile& c) { return c.id == id; });
    return it == children_.end() ? nullptr : &*it;
}

void Profiles::SetLast(int id) {
    // An unknown id is ignored, and choosing the same child again does not rewrite the file.
    if (!Find(id) || last_ == id) return;
    last_ = id;
    Save();
}

std::string Profiles::CleanName(std::string_view name) {
    std::string out;
    for (char c : name) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (static_cast<unsigned char>(c) < 0x20 && !space) continue;  // no control characters
        if (space) {
            // Adding a space only after a non-space drops leading ones and folds a run into one;
            // one left at the end is trimmed after the loop.
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        // A letter past the limit is left out whole, never cut inside its bytes.
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (starts && Letters(out) >= limits::kMaxChildNameLetters) break;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

int Profiles::Add(std::string_view name, std::string animal, Preferences& store) {
    std::string clean = CleanName(name);
    // Refusing before nextId_ moves means a failed call uses up no id; 0 can stand for failure
    // because ids start at 1.
    if (clean.empty() || children_.size() >= kMaxChildren) return 0;
    const int id = nextId_++;
    if (children_.empty()) {
        const std::string scope = ScopeOf(id);
        for (const auto& [key, value] : store.All()) {
            // With id 1, "SoundVolume" is copied to "Child1/SoundVolume" and the original stays.
            // Keys already under a child's scope are skipped, and a value already present under
            // the new scope is not overwritten.
            if (!IsChildScoped(key) && !store.HasKey(scope + key)) store.SetFloat(scope + key, value);
        }
    }
    children_.push_back({id, std::move(clean), std::move(animal)});
    Save();
    return id;
}

bool Profiles::Change(int id, std::string_view name, std::string animal) {
    std::string clean = CleanName(name);
    auto it = Position(id);
    if (it == children_.end() || clean.empty()) return false;
    it->name = std::move(clean);
    it->animal = std::move(animal);
    Save();
    return true;
}

bool Profiles::Remove(int id, Preferences& store) {
    auto it = Position(id);
    if (it == children_.end()) return false;
    children_.erase(it);
    if (last_ == id) last_ = 0;
    Save();
    const std::string scope = ScopeOf(id);
    for (const auto& [key, value] : store.All()) {
        // The scope ends in a slash, so removing child 1 matches "Child1/" but not "Child12/".
        if (key.starts_with(scope)) store.DeleteKey(key);
    }
    return true;
}

void Profiles::Load() {
    const std::string name = "profiles '" + file_->string() + "'";
    std::error_code ec;
    if (!std::filesystem::exists(*file_, ec)) return;
    std::ifstream in(*file_, std::ios::binary);
    std::string text;
    // Asking for one byte beyond the limit tells a file of exactly the limit from a larger one
    // without reading the larger one whole.
    text.resize(limits::kMaxProfilesFileBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > limits::kMaxProfilesFileBytes) {
        log_.Warning(name + " is larger than " + std::to_string(limits::kMaxProfilesFileBytes >> 10) +
                     " KiB, more than the app writes; no child is read from it");
        return;
    }
    // With false as the last argument, a syntax error gives a discarded value instead of an
    // exception; that is not an object, so the next check catches it.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("children") || !doc["children"].is_array()) {
        log_.Warning(name + " cannot be read: expected an object with \"children\", a list; starting with no child");
        return;
    }
    int dropped = 0;
    std::string why;
    const auto& list = doc["children"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& c = list[i];
        const std::string at = "/children/" + std::to_string(i);
        // The first failing check wins, and their order matters: a type is proven before get
        // relies on it, and the id is compared as long long before it narrows to int, so
        // 4294967297 cannot turn into 1.
        std::string problem;
        if (!c.is_object()) problem = at + ": expected an object";
        else if (!c.contains("id") || !c["id"].is_number_integer() || c["id"].get<long long>() <= 0 ||
                 c["id"].get<long long>() > 1'000'000)
            problem = at + "/id: expected a whole number from 1";
        else if (!c.contains("name") || !c["name"].is_string() || CleanName(c["name"].get<std::string>()).empty())
            problem = at + "/name: expected a name";
        else if (!c.contains("animal") || !c["animal"].is_string())
            problem = at + "/animal: expected a picture key";
        else if (Find(c["id"].get<int>()))
            problem = at + "/id: the same child twice";
        else if (children_.size() >= kMaxChildren)
            problem = at + ": more than " + std::to_string(kMaxChildren) + " children";
        if (!problem.empty()) {
            ++dropped;
            if (why.empty()) why = " (first: " + problem + ")";
            continue;
        }
        ChildProfile child{c["id"].get<int>(), CleanName(c["name"].get<std::string>()), c["animal"].get<std::string>()};
        nextId_ = std::max(nextId_, child.id + 1);
        children_.push_back(std::move(child));
    }
    if (doc.contains("last") && doc["last"].is_number_integer()) {
        const long long last = doc["last"].get<long long>();
        if (last > 0 && last <= 1'000'000 && Find(static_cast<int>(last))) last_ = static_cast<int>(last);
    }
    if (doc.contains("nextId") && doc["nextId"].is_number_integer()) {
        const long long next = doc["nextId"].get<long long>();
        // The saved value can only raise nextId_: with 3 as the highest id and 5 saved, the next
        // child gets 5, not 4.
        if (next > 0 && next <= 1'000'001) nextId_ = std::max(nextId_, static_cast<int>(next));
    }
    if (dropped) {
        log_.Warning(name + " is damaged: kept " + std::to_string(children_.size()) + " children, dropped " +
                     std::to_string(dropped) + why);
    }
}

void Profiles::Save() {
    if (!file_) return;
    // An explicit array, because a default json value would be written as null for an empty list,
    // and Load accepts only an array.
    nlohmann::json list = nlohmann::json::array();
    for (const ChildProfile& c : children_) list.push_back({{"id", c.id}, {"name", c.name}, {"animal", c.animal}});
    nlohmann::json doc{{"children", list}, {"last", last_}, {"nextId", nextId_}};
    const std::string text = doc.dump(1) + "\n";
    // A failed write is logged but not returned to the caller; the change stays in memory.
    if (std::string error = ReplaceFileContents(*file_, text); !error.empty())
        log_.Error("could not save profiles to '" + file_->string() + "': " + error);
}

}  // namespace core
