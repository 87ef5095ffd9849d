// The children's profiles: names as they are kept, six at most, the first child taking over what
// was played before, each child's keys apart, a removal taking only that child's keys, and the
// file read back after a restart or with damaged records.
#include "core/Profiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Log.hpp"
#include "core/Preferences.hpp"

namespace core {
namespace {

TEST(ProfilesTest, NamesAreKeptTrimmedAndCutToTwelveLetters) {
    // Spaces inside a name count towards the twelve: "Muhammad Haz" is eight letters, a space and
    // three letters. The accented row keeps twelve letters in sixteen bytes, so a limit counted in
    // bytes would fail it.
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"Aisyah", "Aisyah"},
        {"  Nur   Aina  ", "Nur Aina"},
        {"   ", ""},
        {"Muhammad Haziq Danial", "Muhammad Haz"},
        {"Ah\tMeng\n", "Ah Meng"},
        {"\x01" "Siti", "Siti"},
        {"ÉléonoreÉléonore", "ÉléonoreÉléo"},  // letters, not bytes: no letter cut in half
    };
    for (const Case& c : cases) EXPECT_EQ(Profiles::CleanName(c.typed), c.kept) << c.typed;
}

TEST(ProfilesTest, EachChildHasItsOwnKeysAndARemovalTakesOnlyThatChildsKeys) {
    Log log;
    Profiles profiles(log);
    MemoryPreferences store;
    // Played before there were children: the first child takes it over, the second starts anew.
    store.SetFloat("QB_Game1HighScore", 700);
    // Zero is stored on purpose: the read below passes 1 as the fallback, so getting 0 proves that
    // the key was copied and not just missing.
    store.SetFloat("SoundVolume", 0);
    const int aina = profiles.Add("Aina", "Images/kucing", store);
    const int badrul = profiles.Add("Badrul", "Images/ikan", store);
    ASSERT_NE(aina, 0);
    ASSERT_NE(badrul, 0);
    ScopedPreferences prefs(store);
    prefs.SetScope(Profiles::ScopeOf(aina));
    EXPECT_EQ(prefs.GetFloat("QB_Game1HighScore"), 700);
    EXPECT_EQ(prefs.GetFloat("SoundVolume", 1), 0);
    prefs.SetScope(Profiles::ScopeOf(badrul));
    EXPECT_FALSE(prefs.HasKey("QB_Game1HighScore"));
    prefs.SetFloat("QB_Game1HighScore", 300);
    // Seen through Badrul's scope, the store holds one entry under its bare key: neither the
    // unscoped keys nor Aina's copies show up.
    EXPECT_EQ((std::map<std::string, float>{{"QB_Game1HighScore", 300}}), prefs.All());

    ASSERT_TRUE(profiles.Remove(aina, store));
    EXPECT_EQ(profiles.Find(aina), nullptr);
    // Looks at the whole store rather than through a scope, so a key left behind under Aina's
    // prefix would be found.
    for (const auto& [key, value] : store.All()) EXPECT_FALSE(key.starts_with(Profiles::ScopeOf(aina))) << key;
    EXPECT_EQ(prefs.GetFloat("QB_Game1HighScore"), 300);
    EXPECT_EQ(store.GetFloat("QB_Game1HighScore"), 700);  // what was there before stays
    // Only the first child ever takes over what was played before children.
    const int chandra = profiles.Add("Chandra", "Images/gajah", store);
    // Badrul is still in the list when Chandra is added, so Add does not copy the unscoped keys,
    // although they are still in the store.
    prefs.SetScope(Profiles::ScopeOf(chandra));
    EXPECT_FALSE(prefs.HasKey("QB_Game1HighScore"));
}

TEST(ProfilesTest, SixChildrenAtMostAndNoneWithoutAName) {
    Log log;
    Profiles profiles(log);
    MemoryPreferences store;
    // The refused name comes first, while there is still room, so only the empty name can be the
    // cause; the seventh child below has a good name and fails on the count alone.
    EXPECT_EQ(profiles.Add("  ", "Images/kucing", store), 0);
    for (int i = 0; i < 6; ++i) EXPECT_NE(profiles.Add("Anak " + std::to_string(i), "Images/kucing", store), 0);
    EXPECT_EQ(profiles.Add("Ketujuh", "Images/kucing", store), 0);
    EXPECT_EQ(profiles.Children().size(), 6u);
    EXPECT_FALSE(profiles.Change(profiles.Children()[0].id, " ", "Images/ikan"));
    EXPECT_EQ(profiles.Children()[0].name, "Anak 0");
}

// Gives each test an empty place on disk. SetUp deletes the directory without making it again, so
// a test that does not call Write starts with neither file nor directory, and the first save has
// to cope with that.
class ProfilesFileTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's directory.
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("profiles-" + std::to_string(::getpid()));
    std::filesystem::path file = dir / "profiles.json";
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& text) {
        std::filesystem::create_directories(dir);
        std::ofstream(file, std::ios::binary) << text;
    }
};

TEST_F(ProfilesFileTest, ChildrenAndTheLastChosenAreThereAfterARestart) {
    MemoryPreferences store;
    int badrul = 0;
    {
        // The inner block ends the first Profiles before the second is built, so what the second
        // knows about the children can only come from the file.
        Log log;
        Profiles profiles(file, log);
        profiles.Add("Aina", "Images/kucing", store);
        badrul = profiles.Add("Badrul", "Images/ikan", store);
        profiles.SetLast(badrul);
        profiles.Change(badrul, "Badrul Amin", "Images/gajah");
    }
    Log log;
    Profiles again(file, log);
    ASSERT_EQ(again.Children().size(), 2u);
    ASSERT_NE(again.Last(), nullptr);
    EXPECT_EQ(again.Last()->name, "Badrul Amin");
    EXPECT_EQ(again.Last()->animal, "Images/gajah");
    // A new child never takes the id of one that was there.
    EXPECT_GT(again.Add("Chandra", "Images/ayam", store), badrul);
    // This log belongs to the second Profiles alone: reading back an undamaged file and saving
    // again must log nothing.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ProfilesFileTest, ADamagedFileKeepsTheRecordsThatReadAndSaysWhatItDropped) {
    // The row with four records keeps ids 1 and 3 and drops two: the id written as a string and
    // the repeated 3. The log names only the first problem, hence "/children/1/id". In the last
    // row the size is checked before parsing, so the message is about size and not about bad JSON.
    struct Case {
        const char* what;
        std::string text;
        std::size_t kept;
        const char* logged;  // empty: nothing
    } cases[] = {
        {"not JSON", "{\"children\": [", 0, "cannot be read"},
        {"no list", "{\"children\": 3}", 0, "cannot be read"},
        {"a bad record among good ones",
         R"({"children": [{"id": 1, "name": "Aina", "animal": "Images/kucing"}, {"id": "2", "name": "X", "animal": ""},
                          {"id": 3, "name": "Chandra", "animal": "Images/ayam"}, {"id": 3, "name": "Dup", "animal": ""}], "last": 3})",
         2, "/children/1/id"},
        {"a name of spaces", R"({"children": [{"id": 1, "name": "   ", "animal": "Images/kucing"}]})", 0, "/children/0/name"},
        {"larger than the app writes", std::string(70 * 1024, ' '), 0, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file must be in place before Profiles is built, because the constructor is what
        // reads it.
        Write(c.text);
        Log log;
        Profiles profiles(file, log);
        EXPECT_EQ(profiles.Children().size(), c.kept);
        // Has to be an ASSERT: the next line calls back(), which is undefined on an empty list.
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_NE(log.Lines().back().text.find(c.logged), std::string::npos) << log.Lines().back().text;
    }
}

}  // namespace
}  // namespace core
