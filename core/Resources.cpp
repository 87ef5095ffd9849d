// The index of the packaged content.
#include "core/Resources.hpp"

#include <fstream>
#include <set>
#include <sstream>

#include "core/Reflect.hpp"

namespace core {

namespace fs = std::filesystem;

namespace {
// Builds a name index over the content folders and hands out content from it. IndexFolder walks
// one subfolder per kind and only records paths, under keys made relative to that subfolder; files
// are opened later, when Clip or Read needs them. A clip is parsed on first request and kept in
// clips_, while scene, prefab and data texts are read from disk again on every request. Texts
// added in memory are looked up before the files, so they hide a file with the same name.
std::string KeyOf(const fs::path& folder, const fs::path& file) {
    // Lexical: resolving links would key a linked file by where it points ("../../x").
    fs::path relative = file.lexically_relative(folder);
    // Drops just the last extension: "Images/kucing.png" becomes "Images/kucing" and "a.b.png"
    // becomes "a.b".
    relative.replace_extension();
    // The generic form uses forward slashes on every platform, so keys match the ones written in
    // content.
    return relative.generic_string();
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127;
    // hence the cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

template <class Visit>
void Walk(const fs::path& folder, const std::set<std::string>& extensions, Visit visit) {
    std::error_code ec;
    // A content root may lack some of the folders: a missing one adds nothing and raises no error.
    if (!fs::is_directory(folder, ec)) return;
    // One unreadable folder must not end the walk and leave the rest of the content out.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         it != end && !ec; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // The extension includes its dot and is compared in lower case, so "A.PNG" matches ".png".
        if (extensions.count(Lower(it->path().extension().string()))) visit(it->path());
    }
}
}  // namespace

Resources::Resources(const Resources& other)
    : assets_(other.assets_),
      sceneTexts_(other.sceneTexts_),
      prefabTexts_(other.prefabTexts_),
      dataTexts_(other.dataTexts_),
      sceneFiles_(other.sceneFiles_),
      prefabFiles_(other.prefabFiles_),
      dataFiles_(other.dataFiles_) {
    // The map holds unique_ptrs, which cannot be copied, so each clip is cloned. AddClip on the
    // copy then overwrites the copy's clip and leaves the original's alone.
    for (const auto& [key, clip] : other.clips_) clips_[key] = std::make_unique<AnimationClip>(*clip);
}

Resources& Resources::operator=(const Resources& other) {
    // The temporary selects the defaulted move assignment, so this does not call itself. If
    // copying throws, the target is still unchanged.
    if (this != &other) *this = Resources(other);
    return *this;
}

void Resources::IndexFolder(const fs::path& root) {
    // Files that differ only in extension share a key, and the one visited last keeps it.
    Walk(root / "pictures", {".png", ".jpg", ".jpeg"},
         [&](const fs::path& f) { Add(AssetKind::Picture, KeyOf(root / "pictures", f), {f}); });
    Walk(root / "sounds", {".wav", ".ogg", ".mp3"},
         [&](const fs::path& f) { Add(AssetKind::Sound, KeyOf(root / "sounds", f), {f}); });
    Walk(root / "animations", {".json"},
         [&](const fs::path& f) { Add(AssetKind::Clip, KeyOf(root / "animations", f), {f}); });
    Walk(root / "fonts", {".ttf", ".otf"},
         [&](const fs::path& f) { Add(AssetKind::Font, KeyOf(root / "fonts", f), {f}); });
    // Scenes, prefabs and data go into maps of their own, so Has, Find and Keys do not see them.
    Walk(root / "scenes", {".json"}, [&](const fs::path& f) { sceneFiles_[KeyOf(root / "scenes", f)] = f; });
    Walk(root / "prefabs", {".json"}, [&](const fs::path& f) { prefabFiles_[KeyOf(root / "prefabs", f)] = f; });
    Walk(root / "data", {".xml", ".json", ".csv", ".txt"},
         [&](const fs::path& f) { dataFiles_[KeyOf(root / "data", f)] = f; });
}

void Resources::Add(AssetKind kind, const std::string& key, Entry entry) {
    assets_[kind][key] = std::move(entry);
}

bool Resources::Has(AssetKind kind, const std::string& key) const { return Find(kind, key) != nullptr; }

// The pointer leads into a map node, so adding other keys leaves it valid; adding the same key
// again overwrites the entry it points to.
const Resources::Entry* Resources::Find(AssetKind kind, const std::string& key) const {
    auto k = assets_.find(kind);
    if (k == assets_.end()) return nullptr;
    auto it = k->second.find(key);
    return it == k->second.end() ? nullptr : &it->second;
}

std::vector<std::string> Resources::Keys(AssetKind kind) const {
    std::vector<std::string> keys;
    auto k = assets_.find(kind);
    if (k != assets_.end()) {
        for (const auto& [key, entry] : k->second) keys.push_back(key);
    }
    return keys;
}

void Resources::AddClip(const std::string& key, AnimationClip clip) {
    // The key replaces whatever name the clip came with, so both agree.
    clip.name = key;
    // Players of the current scene point at the clip they were bound to: replace it in place.
    if (auto it = clips_.find(key); it != clips_.end()) {
        *it->second = std::move(clip);
    } else {
        clips_[key] = std::make_unique<AnimationClip>(std::move(clip));
    }
    // Adds an entry only if there is none: a plain Add would overwrite the file path of an indexed
    // clip.
    if (!Has(AssetKind::Clip, key)) Add(AssetKind::Clip, key);
}

const AnimationClip& Resources::Clip(const std::string& key) {
    if (auto it = clips_.find(key); it != clips_.end()) return *it->second;
    const Entry* entry = Find(AssetKind::Clip, key);
    // An entry without a file that has no clip in clips_ has nothing to parse, so it counts as
    // missing.
    if (!entry || entry->file.empty()) throw LoadError(key, "", "no animation clip named " + QuoteText(key));
    std::ifstream in(entry->file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Json j = ParseContentJson(text.str(), entry->file.string());
    auto clip = std::make_unique<AnimationClip>(AnimationClip::Parse(key, j, entry->file.string()));
    const AnimationClip& ref = *clip;
    // Stored only after parsing succeeded: a throw leaves no half-made clip behind, and the next
    // call tries again. Moving the pointer does not move the clip, so ref stays valid.
    clips_[key] = std::move(clip);
    return ref;
}

void Resources::AddSceneText(const std::string& name, std::string json) { sceneTexts_[name] = std::move(json); }
void Resources::AddPrefabText(const std::string& name, std::string json) { prefabTexts_[name] = std::move(json); }

std::optional<Resources::Document> Resources::Read(const std::map<std::string, std::string>& texts,
                                                   const std::map<std::string, fs::path>& files,
                                                   const std::string& name) const {
    if (auto it = texts.find(name); it != texts.end()) {
        // The map's address tells which kind was asked for: scene text "A" is reported as
        // "A.json", data text "Banks/B" as it stands. Callers must therefore pass the member
        // itself, not a copy.
        return Document{it->second, &texts == &dataTexts_ ? name : name + ".json"};
    }
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    std::ifstream in(it->second, std::ios::binary);
    // A file that was indexed but can no longer be opened gives the same empty result as an
    // unknown name.
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return Document{text.str(), it->second.string()};
}

std::optional<Resources::Document> Resources::Scene(const std::string& name) const {
    return Read(sceneTexts_, sceneFiles_, name);
}

std::optional<Resources::Document> Resources::Prefab(const std::string& name) const {
    return Read(prefabTexts_, prefabFiles_, name);
}

void Resources::AddDataText(const std::string& key, std::string text) { dataTexts_[key] = std::move(text); }

std::optional<Resources::Document> Resources::Data(const std::string& key) const {
    return Read(dataTexts_, dataFiles_, key);
}

// Looks at the index alone and opens nothing, so Scene can still come back empty if the file has
// gone.
bool Resources::HasScene(const std::string& name) const {
    return sceneTexts_.count(name) || sceneFiles_.count(name);
}

namespace {
std::vector<std::string> NamesOf(const std::map<std::string, std::string>& texts,
                                 const std::map<std::string, fs::path>& files) {
    // The set merges names found in both maps and sorts them: texts A, B and files B, templates/T
    // give A, B, templates/T.
    std::set<std::string> names;
    for (const auto& [name, text] : texts) names.insert(name);
    for (const auto& [name, file] : files) names.insert(name);
    return {names.begin(), names.end()};
}
}  // namespace

std::vector<std::string> Resources::SceneNames() const { return NamesOf(sceneTexts_, sceneFiles_); }

std::vector<std::string> Resources::DataKeys() const { return NamesOf(dataTexts_, dataFiles_); }

}  // namespace core
