// A category's bank: set in the scene file, and replaced by its own reader only when a read
// succeeds.
#include <gtest/gtest.h>

#include "core/testing/EngineFixture.hpp"
#include "quiz/Category.hpp"

namespace Zevrana::Types {
namespace {

// Loads a scene holding one category with one question, then checks that bank and what reading XML
// does to it. Each test starts from a newly loaded scene, so replacing the bank in one cannot
// affect another.
class CategoryTest : public ::testing::Test {
protected:
    CategoryTest() {
        engine.Scripts().Add(Category::Type());
        // Added before the load, because the scene's categoryIcon refers to it.
        engine.GetResources().Add(core::AssetKind::Picture, "UI/haiwan");
        // EXPECT rather than ASSERT, which cannot be used in a constructor.
        EXPECT_TRUE(core::testing::LoadSceneText(engine, "Wheel", R"({"objects": [{"name": "Haiwan", "scripts": [
            {"type": "Category", "fields": {"categoryName": "Haiwan", "categoryIcon": "UI/haiwan",
             "categoryColor": "#e07a2f", "questions": [
               {"question": "Kucing ada empat kaki.", "bonus": 100, "time": 10,
                "answers": [{"answer": "Betul", "isCorrect": true}, {"answer": "Salah"}]}]}}]}]})"));
        category = engine.Find("Haiwan")->GetScript<Category>();
    }
    core::Engine engine;
    Category* category = nullptr;
};

TEST_F(CategoryTest, TheSceneSetsTheBankWithItsAnswers) {
    ASSERT_EQ(category->questions->size(), 1u);
    const Question& q = *category->questions->at(0);
    EXPECT_EQ(q.question, "Kucing ada empat kaki.");
    EXPECT_EQ(q.bonus, 100.0f);
    ASSERT_EQ(q.answers->size(), 2u);
    EXPECT_TRUE(q.answers->at(0).isCorrect);
    // The scene leaves isCorrect out for this answer, so it must default to false.
    EXPECT_FALSE(q.answers->at(1).isCorrect);
    EXPECT_EQ(category->categoryIcon.key, "UI/haiwan");
}

TEST_F(CategoryTest, AReadReplacesTheBankAndAFailedOneKeepsIt) {
    QuestionArray before = category->questions;
    // "banyak" is not a whole number, which fails the record.
    EXPECT_THROW(category->LoadXml("<bank><record><Bonus>banyak</Bonus><Answers/></record></bank>"),
                 std::runtime_error);
    // Compares the shared pointers: the very same array must still be there, not an equal copy.
    EXPECT_EQ(category->questions, before);
    category->LoadXml(R"(<bank><record><Question>Ikan hidup di dalam air.</Question><Followup>x</Followup>
        <Answers><Answer betul="true">Betul</Answer></Answers></record><record><Answers/></record></bank>)");
    // The second record counts although it has no question text, since its Answers element is
    // present, if empty.
    ASSERT_EQ(category->questions->size(), 2u);
    EXPECT_EQ(category->questions->at(0)->question, "Ikan hidup di dalam air.");
    EXPECT_EQ(category->questions->at(0)->followup, "");  // the category's reader skips follow-ups
    EXPECT_EQ(category->xmlRecords, 2);
}

}  // namespace
}  // namespace Zevrana::Types
