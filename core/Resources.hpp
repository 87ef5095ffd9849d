// The index of the packaged content: pictures, sounds, animation clips, fonts and scene files,
// each found by its name. A name is a key into the index, never a path to open.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/Animation.hpp"
#include "core/Assets.hpp"

namespace core {

class Resources {
public:
    Resources() = default;
    // A copy has the same index and texts and its own copies of the clips parsed so far, so a
    // folder indexed once can start many engines (the fuzz targets do).
    Resources(const Resources& other);
    Resources& operator=(const Resources& other);
    Resources(Resources&&) = default;
    Resources& operator=(Resources&&) = default;

    struct Entry {
        std::filesystem::path file;  // empty for assets that exist only in memory (tests)
        float lengthSeconds = 0.0f;  // sounds: the clip's length when known
    };

    // Indexes a content folder: pictures/ (.png .jpg), sounds/ (.wav .ogg .mp3),
    // animations/ (.json), fonts/ (.ttf .otf), scenes/ and prefabs/ (.json), and data/ (.xml
    // .json .csv .txt: question banks, word lists, pair sets). An asset's key is its path below
    // its folder without the extension ("Images/kucing", "Banks/QB_Game1").
    void IndexFolder(const std::filesystem::path& contentRoot);

    void Add(AssetKind kind, const std::string& key, Entry entry);
    void Add(AssetKind kind, const std::string& key) { Add(kind, key, Entry()); }
    bool Has(AssetKind kind, const std::string& key) const;
    const Entry* Find(AssetKind kind, const std::string& key) const;
    std::vector<std::string> Keys(AssetKind kind) const;

    // Clips are parsed once and kept; a broken clip file throws LoadError naming it.
    const AnimationClip& Clip(const std::string& key);
    void AddClip(const std::string& key, AnimationClip clip);

    // Scene and prefab files by name; in-memory texts (tests, tools) win over files.
    void AddSceneText(const std::string& name, std::string json);
    void AddPrefabText(const std::string& name, std::string json);
    // The file's text and a name for messages ("content/scenes/QB_Game1.json").
    struct Document {
        std::string text;
        std::string origin;
    };
    std::optional<Document> Scene(const std::string& name) const;
    std::optional<Document> Prefab(const std::string& name) const;
    bool HasScene(const std::string& name) const;
    // Every scene name and every data key, from files and in-memory texts alike, in order.
    std::vector<std::string> SceneNames() const;
    std::vector<std::string> DataKeys() const;
    // Data files (question banks and the like) by key, read when asked for.
    void AddDataText(const std::string& key, std::string text);
    std::optional<Document> Data(const std::string& key) const;

private:
    std::optional<Document> Read(const std::map<std::string, std::string>& texts,
                                 const std::map<std::string, std::filesystem::path>& files,
                                 const std::string& name) const;
    std::map<AssetKind, std::map<std::string, Entry>> assets_;
    std::map<std::string, std::unique_ptr<AnimationClip>> clips_;
    std::map<std::string, std::string> sceneTexts_, prefabTexts_, dataTexts_;
    std::map<std::string, std::filesystem::path> sceneFiles_, prefabFiles_, dataFiles_;
};

}  // namespace core
