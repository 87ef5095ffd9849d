// The index of the content: a copy stands on its own.
#include "core/Resources.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Reflect.hpp"

namespace core {
namespace {

AnimationClip ClipOfLength(const std::string& key, float length) {
    return AnimationClip::Parse(key, Json{{"length", length}}, key);
}

// Fuzz targets index the content once and start every engine from a copy: each copy must find
// everything the original holds, and what a run changes in its copy stays there.
TEST(Resources, ACopyHoldsTheWholeIndexAndItsOwnClips) {
    Resources original;
    original.Add(AssetKind::Picture, "Images/kucing");
    original.AddSceneText("A", R"({"objects": []})");
    original.AddPrefabText("P", R"({"name": "P"})");
    original.AddDataText("Banks/B", "<q/>");
    original.AddClip("Pop", ClipOfLength("Pop", 1.0f));

    Resources copy = original;
    EXPECT_TRUE(copy.Has(AssetKind::Picture, "Images/kucing"));
    ASSERT_TRUE(copy.Scene("A"));
    EXPECT_EQ(copy.Scene("A")->text, R"({"objects": []})");
    ASSERT_TRUE(copy.Prefab("P"));
    ASSERT_TRUE(copy.Data("Banks/B"));
    EXPECT_EQ(copy.Data("Banks/B")->text, "<q/>");
    EXPECT_EQ(copy.Clip("Pop").length, 1.0f);
    EXPECT_NE(&copy.Clip("Pop"), &original.Clip("Pop"));

    copy.AddClip("Pop", ClipOfLength("Pop", 2.0f));
    copy.AddSceneText("A", "{}");
    EXPECT_EQ(original.Clip("Pop").length, 1.0f);
    EXPECT_EQ(original.Scene("A")->text, R"({"objects": []})");

    Resources assigned;
    assigned = copy;
    EXPECT_EQ(assigned.Clip("Pop").length, 2.0f);
    EXPECT_NE(&assigned.Clip("Pop"), &copy.Clip("Pop"));
}

// The content checks walk every scene and every data file: files and in-memory texts, each name
// once, whatever its folder's depth.
TEST(Resources, ListsEverySceneAndDataKeyOnce) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("bijak-resources-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "scenes" / "templates");
    std::filesystem::create_directories(root / "data" / "Banks" / "Kategori");
    for (const char* file : {"scenes/B.json", "scenes/templates/T.json", "scenes/notes.txt", "data/Banks/Q.xml",
                             "data/Banks/Kategori/K.xml", "data/Adverts.json"}) {
        std::ofstream(root / file) << "{}";
    }
    Resources r;
    r.IndexFolder(root);
    r.AddSceneText("A", "{}");
    r.AddSceneText("B", "{}");
    r.AddDataText("Banks/M", "<q/>");
    EXPECT_EQ(r.SceneNames(), (std::vector<std::string>{"A", "B", "templates/T"}));
    EXPECT_EQ(r.DataKeys(), (std::vector<std::string>{"Adverts", "Banks/Kategori/K", "Banks/M", "Banks/Q"}));
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace core
