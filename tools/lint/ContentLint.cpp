// bijak-lint: every scene of a content folder built as the app builds it (and thrown away, never
// started), every question bank read as the quiz reads it, and what the games would do with them.
#include "tools/lint/ContentLint.hpp"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>

#include "app/HouseAdverts.hpp"
#include "app/Scripts.hpp"
#include "core/Engine.hpp"
#include "core/NumberText.hpp"
#include "core/SceneFile.hpp"
#include "matching/KUVGameController.hpp"
#include "matching/KUVPairsImageText.hpp"
#include "matching/KUVPairsTextText.hpp"
#include "progress/LevelScriptFamily.hpp"
#include "quiz/Category.hpp"
#include "quiz/QuestionBankReader.hpp"
#include "quiz/ZEVCategorySelector.hpp"
#include "quiz/ZEVGameController.hpp"
#include "services/DORLoadLevel.hpp"
#include "services/EndScreens.hpp"
#include "services/GameTimer.hpp"
#include "services/KUVLoadLevel.hpp"
#include "services/ZEVLoadLevel.hpp"
#include "tools/lint/PerfectGames.hpp"
#include "words/DORGameController.hpp"
#include "words/DORWords.hpp"
#include "words/DORWordsWithHints.hpp"
#include "words/TextUnits.hpp"

namespace lint {

namespace fs = std::filesystem;
using Zevrana::Types::Question;
using Zevrana::Types::QuestionArray;

namespace {

const char* const kUsage =
    "usage: bijak-lint [CONTENT]\n"
    "  checks the scenes, banks, word lists, pair sets and level thresholds of a content folder\n"
    "  (default: the source tree's content/); prints one line per finding, each starting with\n"
    "  the file it is in; exit 0 when clean, 1 with findings, 2 on a usage error\n";

std::string Seconds(float s) {
    return core::FormatNumber(s) + " s";
}

// The levelName of a navigation script of any of the three games, or none for another script.
const std::string* LevelNameOf(const core::Script* s) {
    // A dynamic_cast of null gives null, so a script that was not found ends at none too. The
    // pointer returned points into the script and dies with its staged object; whoever needs the
    // name later has to copy it.
    if (auto* z = dynamic_cast<const Zevrana::ZEVLoadLevel*>(s)) return &z->levelName;
    if (auto* d = dynamic_cast<const Dorlune::DORLoadLevel*>(s)) return &d->levelName;
    if (auto* k = dynamic_cast<const Kuvesta::KUVLoadLevel*>(s)) return &k->levelName;
    return nullptr;
}

// A click binding that loads the level its navigation script names.
bool IsLevelLoad(const core::Binding& b) {
    // The order matters: op, type and target are tested before they are followed. The last term
    // asks for a levelName field, not for a name in it, so a binding to a script with an empty
    // levelName still counts, which CheckNavigation needs to report it.
    return b.op && b.type && b.target.Get() &&
           (b.op->name == "LoadLevel" || b.op->name == "ExecuteLoadLevel") &&
           LevelNameOf(b.target.Get()->GetScript(*b.type));
}

// Equal by value and in the same order, numbers compared exactly. It follows every pointer in both
// lists, so none of them may be null.
bool SameQuestions(const std::vector<std::shared_ptr<Question>>& a,
                   const std::vector<std::shared_ptr<Question>>& b) {
    auto same = [](const Question& p, const Question& q) {
        // The negations compare presence: two questions without an answer list can be equal, but
        // one without a list differs from one whose list is empty.
        if (p.question != q.question || p.image != q.image || p.followup != q.followup ||
            p.bonus != q.bonus || p.time != q.time || !p.answers != !q.answers) {
            return false;
        }
        if (!p.answers) return true;
        // With both ends given, std::equal is false for lists of different length instead of
        // reading past the shorter one.
        return std::equal(p.answers->begin(), p.answers->end(), q.answers->begin(),
                          q.answers->end(), [](const auto& x, const auto& y) {
                              return x.answer == y.answer && x.image == y.image &&
                                     x.isCorrect == y.isCorrect;
                          });
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](const auto& p, const auto& q) { return same(*p, *q); });
}

// What a level-select screen says of its levels, kept once its staged objects are gone.
struct LevelSelectScreen {
    struct Button {
        bool shown = false;
        // The levelName a click of it loads; none: no click loads a level.
        std::optional<std::string> loads;
    };
    // The scene's name, its file as findings print it, and the type name of the level-select
    // script, which findings quote.
    std::string scene, file, script;
    float threshold = 0;
    // The best-score keys, from the highest level down, and how many buttons from Button2 each
    // opens.
    struct Key {
        std::string key;
        // Also the number of the button that should load the key's own level: a key with opens 2
        // belongs to the level of Button2 and newly opens Button3.
        int opens;
    };
    std::vector<Key> keys;
    // Numbered from 1, with one more button than there are keys, since Button1 needs no score.
    std::map<int, Button> buttons;  // by number
};

// The best score a perfect game of a level reaches, and how.
struct LevelFacts {
    std::string file;
    std::optional<float> best;  // none: not worked out (the category wheel, a downloaded bank)
    std::string how;
};

// Builds the scenes one after another in a single engine and keeps what must outlast them as plain
// copies: banks, level facts, level-select screens and failed scenes. Findings gather in findings_
// until Run sorts them.
class Linter {
public:
    // The path is made absolute and normal so that Add and Relative can match it as a prefix of
    // the paths the readers report. Script types are registered before any scene is built from
    // them.
    explicit Linter(const fs::path& content) : content_(fs::absolute(content).lexically_normal()) {
        app::RegisterScripts(engine_.Scripts());
        Resources().IndexFolder(content_);
    }

    std::vector<std::string> Run() {
        // Banks come before scenes because QuizLevel looks a scene's questions up in banks_ to
        // name the bank's file.
        ReadBanks();
        ReadHouseAdverts();
        for (const std::string& scene : Resources().SceneNames()) {
            // Templates are read through the levels built on them.
            if (scene.rfind("templates/", 0) != 0) LintScene(scene);
        }
        // Thresholds wait until every scene has been through, because a level-select screen may
        // come before the levels whose scores it asks for.
        for (const LevelSelectScreen& screen : screens_) CheckThresholds(screen);
        // std::unique drops neighbours only, hence the sort. Repeats do occur: two categories of
        // one scene that play the same bank give the same finding twice.
        std::sort(findings_.begin(), findings_.end());
        findings_.erase(std::unique(findings_.begin(), findings_.end()), findings_.end());
        return findings_;
    }

private:
    core::Resources& Resources() { return engine_.GetResources(); }

    // A finding; the readers' messages name files by where they lie, which a finding names below
    // the content folder.
    void Add(const std::string& file, std::string text) {
        // The closing slash goes too, so with the content at /x/content the text
        // "/x/content/data/a.xml: bad" becomes "data/a.xml: bad".
        const std::string root = content_.generic_string() + "/";
        // The search starts over after each erase and ends when no root is left, so a message that
        // names several files is shortened throughout.
        for (std::size_t at; (at = text.find(root)) != std::string::npos;)
            text.erase(at, root.size());
        findings_.push_back(file + ": " + text);
    }

    // A file as a finding names it: its path below the content folder.
    std::string Relative(const std::string& file) {
        // A load error may name its file by scene name instead of by path. Such a name is turned
        // into the scene's file through SceneFile, which comes back here with the document's
        // origin.
        if (!fs::path(file).is_absolute() && Resources().HasScene(file)) return SceneFile(file);
        const fs::path relative = fs::path(file).lexically_relative(content_);
        // lexically_relative gives an empty path when the two cannot be related and one starting
        // with ".." for a file outside the folder; both keep the name they came with.
        if (relative.empty() || *relative.begin() == "..") return file;
        return relative.generic_string();
    }
    std::string SceneFile(const std::string& scene) {
        auto doc = Resources().Scene(scene);
        // A scene whose document cannot be had still gets a name, built from where scenes lie.
        return doc ? Relative(doc->origin) : "scenes/" + scene + ".json";
    }

    // ---- banks ----

    struct Bank {
        std::string file;
        // Shared with the read result, not copied. BankOf follows it without a test, so an entry
        // may be added only with questions set.
        QuestionArray questions;
    };

    static std::string RecordName(std::size_t i, const Question& q) {
        // Counted from 1 for the reader of the finding: index 0 is "record 1", followed by the
        // quoted question if it has a text.
        return "record " + std::to_string(i + 1) +
               (q.question.empty() ? "" : " (" + core::QuoteText(q.question) + ")");
    }

    // Every file of data/Banks/, read as a scene's bank is: the controller's reader, with the
    // packaged pictures.
    void ReadBanks() {
        for (const std::string& key : Resources().DataKeys()) {
            if (key.rfind("Banks/", 0) != 0) continue;
            auto doc = Resources().Data(key);
            if (!doc) continue;
            const std::string file = Relative(doc->origin);
            // A fresh log for each bank, so that its lines are put down to the right file.
            core::Log log;
            const Zevrana::BankReadOptions options{true, INT_MAX, &Resources()};
            Zevrana::BankReadResult r = Zevrana::ReadQuestionBank(doc->text, options, log);
            // A bank that cannot be read gives this one finding and stays out of banks_, so no
            // scene is matched to it.
            if (!r.Ok()) {
                Add(file, r.error);
                continue;
            }
            // Whatever the reader logs counts as a finding, even though the bank was read.
            for (const auto& line : log.Lines()) Add(file, line.text);
            for (const auto& missing : r.missingPictures) Add(file, missing + ": no such picture");
            CheckQuestions(file, *r.questions,
                           [&](std::size_t i, const Question& q) { return RecordName(i, q); });
            banks_.push_back({file, r.questions});
        }
    }

    // What no scene changes: a question without a right answer, or a clock too short to answer.
    template <class Name>
    void CheckQuestions(const std::string& file,
                        const std::vector<std::shared_ptr<Question>>& questions, Name name) {
        // The caller's name function words the question: ReadBanks passes record names, QuizLevel
        // the field and position of questions written in a scene. Questions matched to a bank are
        // not sent here again by QuizLevel.
        for (std::size_t i = 0; i < questions.size(); ++i) {
            const Question& q = *questions[i];
            // No answer list at all counts as no right answer.
            const bool right = q.answers && std::any_of(q.answers->begin(), q.answers->end(),
                                                        [](const auto& a) { return a.isCorrect; });
            if (!right)
                Add(file, name(i, q) + ": no answer is marked correct, so no pick is right");
            const float allowed = Zevrana::TimeAllowed(q);
            // Compared with the time the quiz allows, not with the Time written in the bank; the
            // finding prints both, so the author sees which number to change.
            if (allowed < kSecondsPerAnswer) {
                Add(file, name(i, q) + ": " + Seconds(allowed) + " to answer (Time " +
                              core::FormatNumber(q.time) + ", doubled), less than the " +
                              Seconds(kSecondsPerAnswer) +
                              " a fast player needs to read the question and tap an answer");
            }
        }
    }

    // The house adverts, read as the app's advert layer reads them.
    void ReadHouseAdverts() {
        auto doc = Resources().Data("HouseAdverts");
        std::string error;
        // A folder without house adverts is no finding, and neither is a file that reads well;
        // what follows is for a file that is there and was refused.
        if (!doc || app::ReadHouseAdverts(Resources(), error)) return;
        // The message starts with the file it names.
        const std::string prefix = doc->origin + ": ";
        // Add puts the file in front itself, so the same name at the start of the message is cut
        // off. rfind with position 0 tests the start of the text only.
        Add(Relative(doc->origin),
            error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error);
    }

    // ---- scenes ----

    void LintScene(const std::string& scene) {
        core::World& world = engine_.GetWorld();
        // The scene is built into the world's staging area, inspected there and discarded. Every
        // object and script pointer taken in between is dead after DiscardStaged, which is why the
        // checks store strings and numbers.
        world.BeginStaging();
        try {
            core::BuildScene(engine_, scene);
            Inspect(scene);
        } catch (const core::LoadError& e) {
            // Remembered so that CheckThresholds does not add that this scene is no game level.
            // The error is not passed on, so the discard below is reached and the next scene
            // starts with an empty stage.
            failed_.insert(scene);
            Add(Relative(e.File()),
                (e.JsonPath().empty() ? std::string("/") : e.JsonPath()) + ": " + e.Message());
        }
        world.DiscardStaged();
    }

    // Runs while the scene is staged. It flattens the object tree, gathers what concerns the whole
    // scene, and then hands each game controller to the check of its game.
    void Inspect(const std::string& scene) {
        const std::string file = SceneFile(scene);
        std::vector<core::Object*> objects;
        for (core::Object* root : engine_.GetWorld().StagedRoots()) {
            std::vector<core::Object*> stack{root};
            while (!stack.empty()) {
                core::Object* o = stack.back();
                stack.pop_back();
                objects.push_back(o);
                // Pushed last child first, so that the first is popped next: a root with children
                // A and B is listed as root, A, what lies under A, then B. The list keeps the
                // order of the scene.
                for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it)
                    stack.push_back(*it);
            }
        }
        std::vector<const Zevrana::Types::Category*> categories;
        bool wheel = false;
        // A pass of its own ahead of the controllers: a category or the wheel may stand later in
        // the tree than the quiz controller, and QuizLevel needs them all.
        for (core::Object* o : objects) {
            CheckNavigation(file, *o);
            for (const auto& s : o->Scripts()) {
                if (auto* c = dynamic_cast<const Zevrana::Types::Category*>(s.get()))
                    categories.push_back(c);
                // Once true it stays true: one selector anywhere makes the scene a wheel game.
                wheel = wheel || dynamic_cast<const Zevrana::ZEVCategorySelector*>(s.get());
                if (auto* ls = dynamic_cast<const progress::LevelSelect*>(s.get()))
                    ReadLevelSelect(scene, file, *ls);
            }
        }
        for (core::Object* o : objects) {
            if (auto* c = o->GetScript<Zevrana::ZEVGameController>())
                QuizLevel(scene, file, *o, *c, categories, wheel);
            if (auto* c = o->GetScript<Dorlune::DORGameController>())
                WordLevel(scene, file, *o, *c);
            if (auto* c = o->GetScript<Kuvesta::KUVGameController>())
                MatchLevel(scene, file, *o, *c);
        }
    }

    // The scene names a screen loads: a navigation script's levelName (a button that loads a
    // level through one with none loads nothing) and a game's main menu.
    void CheckNavigation(const std::string& file, const core::Object& o) {
        const std::string path = o.Path();
        for (const auto& s : o.Scripts()) {
            // An empty levelName passes here, since a script that no button uses does no harm by
            // it; the button check below reports it where a click would need it.
            if (const std::string* name = LevelNameOf(s.get());
                name && !name->empty() && !Resources().HasScene(*name)) {
                Add(file, path + ": " + s->Type().name + " levelName " + core::QuoteText(*name) +
                              " names no scene");
            }
        }
        if (const auto* button = o.Get<core::Button>()) {
            for (const core::Binding& b : button->onClick) {
                // Past this test the binding's type and target are known to be set, so both can be
                // followed.
                if (!IsLevelLoad(b)) continue;
                const core::Object* target = b.target.Get();
                const std::string* name = LevelNameOf(target->GetScript(*b.type));
                if (name && name->empty()) {
                    Add(file, path + ": the button loads the level of " + target->Path() + "'s " +
                                  b.type->name + ", whose levelName is empty");
                }
            }
        }
    }

    // Unlike a levelName, an empty menu name gets no exemption: whatever is not the name of a
    // scene is reported.
    void CheckMainMenu(const std::string& file, const core::Object& o, const core::Script& s,
                       const std::string& name) {
        if (!Resources().HasScene(name)) {
            Add(file, o.Path() + ": " + s.Type().name + " mainMenuLevelName " +
                          core::QuoteText(name) + " names no scene");
        }
    }

    // ---- quiz ----

    // The bank a scene plays, known by what it holds: the loader reads a named bank into the
    // field and keeps no name. None: questions written in the scene itself.
    const Bank* BankOf(const QuestionArray& questions) const {
        // The first bank with equal content wins, so of two identical banks the one read first is
        // named. The questions passed in must not be null; QuizLevel skips those before it asks.
        for (const Bank& b : banks_) {
            if (SameQuestions(*b.questions, *questions)) return &b;
        }
        return nullptr;
    }

    // Checks each question list the scene can play against the answer buttons it has, then works
    // out the best score for CheckThresholds.
    void QuizLevel(const std::string& scene, const std::string& file, const core::Object& o,
                   const Zevrana::ZEVGameController& c,
                   const std::vector<const Zevrana::Types::Category*>& categories, bool wheel) {
        CheckMainMenu(file, o, c, c.mainMenuLevelName);
        const std::size_t buttons = c.answerObjects.size();
        // Each list goes with the words that name its field: the controller's own questions first,
        // then those of every category in the scene.
        std::vector<std::pair<QuestionArray, std::string>> played{
            {c.questions, o.Path() + ": ZEVGameController questions"}};
        for (const auto* category : categories) {
            played.emplace_back(category->questions,
                                category->GetObject().Path() + ": Category questions");
        }
        for (const auto& bankAndField : played) {
            const QuestionArray& questions = bankAndField.first;
            const std::string& field = bankAndField.second;
            if (!questions || questions->empty()) continue;
            const Bank* bank = BankOf(questions);
            // A fault in a bank is reported under the bank's file, one in questions written in the
            // scene under the scene's.
            const std::string where = bank ? bank->file : file;
            auto name = [&](std::size_t i, const Question& q) {
                return bank ? RecordName(i, q)
                            : field + " " + std::to_string(i + 1) + " (" +
                                  core::QuoteText(q.question) + ")";
            };
            // A known bank was checked in ReadBanks already; questions written in the scene are
            // seen here for the first time.
            if (!bank) CheckQuestions(file, *questions, name);
            for (std::size_t i = 0; i < questions->size(); ++i) {
                const Question& q = *(*questions)[i];
                const std::size_t answers = q.answers ? q.answers->size() : 0;
                // Asked of bank questions too, because it depends on the scene: five answers fit a
                // scene with five buttons and not one with four. The finding names both files for
                // that reason.
                if (answers > buttons) {
                    Add(where, name(i, q) + ": " + std::to_string(answers) +
                                   " answers, more than the " + std::to_string(buttons) +
                                   " answer buttons of " + file);
                }
            }
        }
        // The score starts as none and stays so for a wheel or a downloaded bank, whose questions
        // cannot be told from here; CheckThresholds then reports the score as not known.
        LevelFacts facts{file, std::nullopt, ""};
        if (wheel) {
            facts.how = "a category wheel";
        } else if (!c.xmlWebAddress.empty()) {
            facts.how = "a bank downloaded from " + c.xmlWebAddress;
        } else {
            // The controller's own grouping and limits go in, so the score is that of the
            // questions this scene would ask, not of its whole bank.
            const QuizRun run = PerfectQuiz(c.questions, {c.questionsPerGroup, c.firstQuestion,
                                                          c.questionLimit, c.sortQuestions});
            facts.best = run.score;
            facts.how = "a right first pick of every question asked: " + Tally(run.bonuses);
        }
        levels_[scene] = facts;
    }

    // ---- word game ----

    // The size and the tiles, whatever their order: two entries with one key take each other's
    // tiles, and the game, which reads the tiles' texts one after another, refuses one's order
    // while the other is shown, unless the two read alike.
    static std::string TilesKey(const std::string& text) {
        std::vector<std::string> tiles = Dorlune::DORGameController::EntryTiles(text);
        // Sorting is what makes order not count: tiles "sa", "tu" and tiles "tu", "sa", both of
        // size 2, give the key "2|sa|tu".
        std::sort(tiles.begin(), tiles.end());
        std::string key = std::to_string(Dorlune::DORGameController::EntrySize(text));
        for (const auto& t : tiles) key += "|" + t;
        return key;
    }
    // What the game checks the tiles against: their texts in the entry's order.
    static std::string Reading(const std::string& text) {
        // Entries with one key can still read alike: tiles "a", "aa" and tiles "aa", "a" both read
        // "aaa", so either order is right for both and there is no clash to report.
        std::string out;
        for (const auto& t : Dorlune::DORGameController::EntryTiles(text)) out += t;
        return out;
    }

    void WordLevel(const std::string& scene, const std::string& file, const core::Object& o,
                   const Dorlune::DORGameController& c) {
        CheckMainMenu(file, o, c, c.mainMenuLevelName);
        // The list the controller gets: each hand-over on its object, in the order they are
        // created.
        std::vector<std::string> texts;
        // Follows the list: whenever a hand-over replaces texts, this is changed with it, so that
        // findings point at the field that is really played.
        std::string field = o.Path() + ": DORGameController wordsWithHints";
        if (c.wordsWithHints) {
            for (const auto& e : *c.wordsWithHints) texts.push_back(e.word);
        }
        for (const auto& s : o.Scripts()) {
            // An empty DORWords leaves the list as it was, while a DORWordsWithHints replaces it
            // even with nothing. The last hand-over in script order decides, so this loop must
            // keep that order.
            if (auto* w = dynamic_cast<const Dorlune::DORWords*>(s.get()); w && !w->words.empty()) {
                texts = w->words;
                field = o.Path() + ": DORWords words";
            }
            if (auto* h = dynamic_cast<const Dorlune::DORWordsWithHints*>(s.get())) {
                texts.clear();
                if (h->wordsWithHints) {
                    for (const auto& e : *h->wordsWithHints) texts.push_back(e.word);
                }
                field = o.Path() + ": DORWordsWithHints wordsWithHints";
            }
        }
        // For each tile key, the indexes of the entries already passed that have it.
        std::map<std::string, std::vector<std::size_t>> byKey;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string& t = texts[i];
            const std::string where =
                field + " " + std::to_string(i + 1) + " (" + core::QuoteText(t) + ")";
            if (t.empty()) {
                Add(file, where + ": an entry with no text");
                // Skipped before front() and back() are used below, which need a character. The
                // entry still stays in texts and so in the game worked out further down.
                continue;
            }
            if (t.front() == ' ' || t.back() == ' ' || t.find("  ") != std::string::npos) {
                Add(file,
                    where +
                        ": a leading, trailing or doubled space, which the game counts as a word "
                        "of its own "
                        "(an empty tile that never reads right, or a size the tiles do not have)");
            } else if (Dorlune::DORGameController::EntryTiles(t).size() < 2) {
                // Reached only without stray spaces, so an entry gets one of these two findings,
                // not both.
                Add(file, where + ": one tile, which no swap moves, so the game never checks it");
            }
            // A key seen for the first time starts an empty list here. The entry itself is added
            // at the end of the loop, so it is compared with earlier ones only and a clash is
            // reported once, at the later entry.
            std::vector<std::size_t>& alike = byKey[TilesKey(t)];
            auto same = std::find_if(alike.begin(), alike.end(),
                                     [&](std::size_t j) { return texts[j] == t; });
            auto other = std::find_if(alike.begin(), alike.end(), [&](std::size_t j) {
                return Reading(texts[j]) != Reading(t);
            });
            auto name = [&](std::size_t j) {
                return std::to_string(j + 1) + " (" + core::QuoteText(texts[j]) + ")";
            };
            // An exact repeat goes first: if entry 3 repeats entry 1 and also shares tiles with
            // entry 2, the finding names entry 1.
            if (same != alike.end()) {
                Add(file, where + ": the same entry as " + name(*same));
            } else if (other != alike.end()) {
                Add(file, where + ": the same tiles as " + name(*other) +
                              ", so the right order of one is refused while the other is shown");
            }
            alike.push_back(i);
        }
        if (texts.empty()) Add(file, field + ": no entries: the game starts no level");

        // The tile template whose clips the game waits for, found as the game finds it.
        core::Object* letter = engine_.GetWorld().FindStaged("LettersGrid/Letter");
        // Without such a tile an empty reference is handed to the two timing functions.
        const core::ObjectRef letterRef = letter ? letter->Ref() : core::ObjectRef{};
        // Filled by position, so the order must stay that of the fields of WordRules.
        WordRules rules{c.time,
                        c.wordsPerLevel,
                        c.lettersIncrease,
                        c.bonusPerLevel,
                        c.lettersCount,
                        Dorlune::DORGameController::SpawnSeconds(letterRef),
                        Dorlune::DORGameController::CorrectSeconds(letterRef)};
        const WordRun run = PerfectWords(texts, rules);
        std::string levels;
        // Builds the part in brackets of the score's explanation, such as "3 of size 4, 2 of size
        // 5".
        for (auto [size, played] : run.levels) {
            levels += (levels.empty() ? "" : ", ") + std::to_string(played) + " of size " +
                      std::to_string(size);
        }
        const float clock = services::WholeClock(c.time);
        // The clock is judged only for a game that can be finished: when the run is stuck, its
        // seconds cover just the part before that point.
        if (!run.stuckAt && run.seconds > clock) {
            Add(file, o.Path() + ": the whole game takes at least " + Seconds(run.seconds) +
                          " at a fast player's pace (" + std::to_string(run.entries) +
                          " entries of " + std::to_string(run.tiles) + " tiles at " +
                          Seconds(kSecondsPerTile) + " a tile, and the game's own " +
                          Seconds(rules.spawnSeconds + rules.correctSeconds) +
                          " around each entry), more than its clock of " + Seconds(clock) +
                          " (time " + core::FormatNumber(c.time) + ", doubled)");
        }
        // A stuck game is kept with the score reached up to there, and the explanation says where
        // it stops, so a threshold finding can show why the best score is low.
        levels_[scene] = {
            file, run.score,
            std::to_string(run.entries) + (run.entries == 1 ? " entry" : " entries") + " at " +
                core::FormatNumber(c.bonusPerLevel) + (levels.empty() ? "" : " (" + levels + ")") +
                (run.stuckAt ? ", then the game stands still at " + core::QuoteText(*run.stuckAt)
                             : "")};
    }

    // ---- matching game ----

    void MatchLevel(const std::string& scene, const std::string& file, const core::Object& o,
                    const Kuvesta::KUVGameController& c) {
        CheckMainMenu(file, o, c, c.mainMenuLevelName);
        const Kuvesta::KUVPairsImageText* pictures = o.GetScript<Kuvesta::KUVPairsImageText>();
        const Kuvesta::KUVPairsTextText* texts = o.GetScript<Kuvesta::KUVPairsTextText>();
        // What the controller gets: each hand-over gives its set; the pictures are played when
        // there are any.
        Kuvesta::Types::PictureList pictureSet = pictures ? pictures->pairs : c.pairs;
        Kuvesta::Types::TextPairList textSet = texts ? texts->pairsTextText : c.pairsTextText;
        const std::size_t pictureCount = pictureSet ? pictureSet->size() : 0;
        const std::size_t textCount = textSet ? textSet->size() : 0;
        // No more than a finding; the check goes on with the pictures, the set that is played.
        if (pictureCount > 0 && textCount > 0) {
            Add(file, o.Path() + ": both a picture set and a text set; the game plays the " +
                          std::to_string(pictureCount) + " pictures and never shows the " +
                          std::to_string(textCount) + " text pairs");
        }
        // Every text a button of the set shows, which must be told apart from every other.
        std::map<std::string, std::string> shownBy;
        // Puts each text in one map for the whole set, so the two sides of a pair are compared
        // with each other as well as with all other pairs.
        auto shows = [&](const std::string& where, const std::string& text) {
            if (text.empty()) {
                Add(file, where + ": an empty text");
                return;
            }
            // emplace leaves an existing entry alone, so "seen" is the first place that showed the
            // text: with one text in pairs 1, 4 and 6, the findings at 4 and 6 both name pair 1.
            auto [seen, fresh] = shownBy.emplace(text, where);
            if (!fresh)
                Add(file,
                    where + ": shows " + core::QuoteText(text) + ", as " + seen->second + " does");
        };
        std::size_t pairs = 0;
        if (pictureCount > 0) {
            pairs = pictureCount;
            for (std::size_t i = 0; i < pictureCount; ++i) {
                const core::PictureRef& p = (*pictureSet)[i];
                shows(o.Path() + ": KUVPairsImageText pairs " + std::to_string(i + 1) + " (" +
                          core::QuoteText(p.key) + ")",
                      Kuvesta::KUVGameController::PictureName(p));
            }
        } else if (textCount > 0) {
            pairs = textCount;
            for (std::size_t i = 0; i < textCount; ++i) {
                const auto& p = (*textSet)[i];
                const std::string where =
                    o.Path() + ": KUVPairsTextText pairsTextText " + std::to_string(i + 1) + " (" +
                    core::QuoteText(p.firstText) + " / " + core::QuoteText(p.secondText) + ")";
                shows(where, p.firstText);
                shows(where, p.secondText);
            }
        } else {
            Add(file, o.Path() + ": no pairs: the game shows nothing");
        }
        // Run even for zero pairs, so the scene gets its entry in levels_ and a threshold on it is
        // still judged.
        const MatchRun run = PerfectMatch(
            pairs, {c.time, c.pairsCount, c.pairsIncrease, c.pairsMaximum, c.bonusPerLevel});
        std::string levels;
        for (auto n : run.levels) levels += (levels.empty() ? "" : ", ") + std::to_string(n);
        if (run.stuck) {
            // run.levels holds the levels that were played, so the one that cannot be built is the
            // next: after two levels it is level 3.
            Add(file, o.Path() + ": level " + std::to_string(run.levels.size() + 1) +
                          " would have no pairs (pairsCount " + std::to_string(c.pairsCount) +
                          ", pairsIncrease " + std::to_string(c.pairsIncrease) + ", pairsMaximum " +
                          std::to_string(c.pairsMaximum) +
                          "): the game builds no level of no pairs and stands still");
        }
        const float clock = services::WholeClock(c.time);
        // As in the word game, a run that stands still is not held against the clock.
        if (!run.stuck && run.seconds > clock) {
            Add(file, o.Path() + ": the whole game takes at least " + Seconds(run.seconds) +
                          " at a fast player's pace (" + std::to_string(pairs) + " pairs at " +
                          Seconds(kSecondsPerPair) + " a pair, and " +
                          Seconds(Kuvesta::KUVGameController::kLevelUpDelay) + " after each of " +
                          std::to_string(run.levels.size()) + " levels), more than its clock of " +
                          Seconds(clock) + " (time " + core::FormatNumber(c.time) + ", doubled)");
        }
        // Less than the whole set when the run gets stuck; the explanation then reads, for
        // instance, "6 of 10 pairs" instead of "10 pairs".
        std::size_t played = 0;
        for (auto n : run.levels) played += static_cast<std::size_t>(n);
        levels_[scene] = {file, run.score,
                          (played == pairs ? "" : std::to_string(played) + " of ") +
                              std::to_string(pairs) + " pairs at " +
                              core::FormatNumber(c.bonusPerLevel) +
                              (levels.empty() ? "" : " (levels of " + levels + ")") +
                              (run.stuck ? ", then the game stands still" : "")};
    }

    // ---- level-select screens ----

    // The level a click of the button loads: the levelName of the navigation script its first
    // LoadLevel binding calls.
    static std::optional<std::string> LevelLoadedBy(const core::Object& button) {
        if (const auto* b = button.Get<core::Button>()) {
            for (const core::Binding& binding : b->onClick) {
                // Other bindings of the button are passed over. The first that loads a level
                // settles the answer, even with an empty levelName; that case is reported by
                // CheckNavigation.
                if (!IsLevelLoad(binding)) continue;
                if (const std::string* name =
                        LevelNameOf(binding.target.Get()->GetScript(*binding.type)))
                    return *name;
            }
        }
        return std::nullopt;
    }

    // Copies what the screen promises while its objects are staged. The promises are judged in
    // CheckThresholds, when the facts of all levels are known.
    void ReadLevelSelect(const std::string& scene, const std::string& file,
                         const progress::LevelSelect& rules) {
        const progress::LevelLadder& ladder = rules.Ladder();
        LevelSelectScreen screen{scene, file, rules.Type().name, ladder.threshold, {}, {}};
        // For levels A, B and C this gives the key of B with opens 2, then the key of A with opens
        // 1. C is the last, so its score opens nothing and has no key. Stopping at 1 keeps level -
        // 1 a valid index.
        for (std::size_t level = ladder.levels.size() - 1; level >= 1; --level)
            screen.keys.push_back({services::BestScoreKey(ladder.levels[level - 1]), static_cast<int>(level)});
        // One button more than keys: three levels have two keys and Button1 to Button3.
        for (int n = 1; n <= static_cast<int>(screen.keys.size()) + 1; ++n) {
            // Found as the script finds it.
            core::Object* button =
                engine_.GetWorld().FindStaged(progress::LevelSelect::ButtonName(static_cast<std::size_t>(n)));
            // A button that is not on the screen is kept with shown false, so CheckThresholds can
            // report it by name.
            screen.buttons[n] = {button != nullptr, button ? LevelLoadedBy(*button) : std::nullopt};
        }
        screens_.push_back(std::move(screen));
    }

    // Each key opens the button after its level's: the level's best score must be able to reach
    // the threshold.
    void CheckThresholds(const LevelSelectScreen& screen) {
        // First the buttons by themselves, then each key: that its level exists, that the button
        // before the opened one loads that level, and that a perfect game of it reaches the
        // threshold.
        const std::string& file = screen.file;
        for (const auto& [n, button] : screen.buttons) {
            const std::string name = progress::LevelSelect::ButtonName(static_cast<std::size_t>(n));
            if (!button.shown) {
                Add(file, screen.script + " opens " + name + ", which the screen does not show");
            } else if (!button.loads) {
                Add(file, name + ": no click of it loads a level");
            }
        }
        // The scene a button loads, when it names one (what else is wrong with it is said above
        // and where its navigation script is).
        auto loads = [&](int n) -> std::optional<std::string> {
            // None also for a button whose levelName is no scene, so the checks below do not build
            // a second finding on a bad name.
            auto b = screen.buttons.find(n);
            if (b == screen.buttons.end() || !b->second.loads ||
                !Resources().HasScene(*b->second.loads))
                return std::nullopt;
            return b->second.loads;
        };
        const std::vector<std::string> scenes = Resources().SceneNames();
        for (const LevelSelectScreen::Key& k : screen.keys) {
            // The key cannot be taken apart into a scene name here, so the key of every scene is
            // made and compared.
            auto level = std::find_if(scenes.begin(), scenes.end(), [&](const std::string& s) {
                return services::BestScoreKey(s) == k.key;
            });
            const std::string opened = progress::LevelSelect::ButtonName(static_cast<std::size_t>(k.opens + 1));
            if (level == scenes.end()) {
                Add(file, screen.script + ": the key " + core::QuoteText(k.key) + " that opens " +
                              opened + " is the best score of no scene");
                continue;
            }
            // Button number opens must load the level whose score the key holds. With opens 1,
            // Button1 should load the level that opens Button2; if it loads another, the player
            // would earn the score in the wrong place. A button without a usable level is passed
            // over.
            if (auto before = loads(k.opens); before && *before != *level) {
                Add(file, opened + " opens with the best score of " + *level + ", but " +
                              progress::LevelSelect::ButtonName(static_cast<std::size_t>(k.opens)) + " loads " + *before);
            }
            // The opened button's level where it is known, else the button's own name, for the
            // wording of the findings.
            const std::string nextName = loads(k.opens + 1).value_or(opened);
            // Must come before the lookup: a scene that failed to load has no entry in levels_ and
            // would be reported a second time as no game level.
            if (failed_.count(*level)) continue;  // said where it fails to load
            auto facts = levels_.find(*level);
            if (facts == levels_.end()) {
                Add(file, screen.script + ": " + *level + ", whose best score opens " + nextName +
                              ", is no game level");
                continue;
            }
            const float threshold = screen.threshold;
            // A score that cannot be worked out is a finding as well, since nobody can tell from
            // here whether the next level can be opened. It goes under the level's file, as the
            // one below does.
            if (!facts->second.best) {
                Add(facts->second.file, "the best score of " + facts->second.how +
                                            " is not known, and " + core::FormatNumber(threshold) +
                                            " of it opens " + nextName + " on " + screen.scene);
            } else if (!progress::Opens(*facts->second.best, screen.threshold)) {
                Add(facts->second.file,
                    "a perfect game scores " + core::FormatNumber(*facts->second.best) + " (" +
                        facts->second.how + "), below the " + core::FormatNumber(threshold) +
                        " that opens " + nextName + " on " + screen.scene);
            }
        }
    }

    // Absolute and normal; the constructor sees to it.
    fs::path content_;
    // One engine for the whole run: its resources hold the indexed folder, its world the one scene
    // staged at the moment.
    core::Engine engine_;
    // Complete before the first scene is built and not changed after that.
    std::vector<Bank> banks_;
    // By scene name. Scenes without a game controller have no entry, which is how CheckThresholds
    // tells that a scene is no game level.
    std::map<std::string, LevelFacts> levels_;
    std::vector<LevelSelectScreen> screens_;
    std::set<std::string> failed_;  // scenes that do not load
    std::vector<std::string> findings_;
};

}  // namespace

// Each call makes its own Linter, so the folder is indexed anew and no findings carry over from an
// earlier call.
std::vector<std::string> CheckContent(const fs::path& content) {
    return Linter(content).Run();
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Looked at before the arguments are counted, so help followed by other arguments still prints
    // the usage and ends with 0.
    if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
        out << kUsage;
        return 0;
    }
    // The test for an empty argument guards args[0][0]. An empty argument is not taken for an
    // option; it goes on as a folder name and is refused below.
    if (args.size() > 1 || (!args.empty() && !args[0].empty() && args[0][0] == '-')) {
        err << "bijak-lint: "
            << (args.size() > 1 ? "one content folder at most"
                                : "unknown option \"" + args[0] + "\"")
            << "\n"
            << kUsage;
        return 2;
    }
    // The default comes from a path set when the tool is built, so it does not depend on the
    // folder the tool is started in.
    const fs::path content =
        args.empty() ? fs::path(BIJAK_SOURCE_DIR) / "content" : fs::path(args[0]);
    std::error_code ec;
    // With an error code, is_directory answers false for a path that does not exist or cannot be
    // read, instead of throwing; both end in the usage error.
    if (!fs::is_directory(content, ec)) {
        err << "bijak-lint: \"" << content.string() << "\" is not a folder\n" << kUsage;
        return 2;
    }
    if (!fs::is_directory(content / "scenes", ec)) {
        err << "bijak-lint: \"" << content.string()
            << "\" has no scenes/ folder: not a content folder\n"
            << kUsage;
        return 2;
    }
    const std::vector<std::string> findings = CheckContent(content);
    // Findings go to out and their count to err, so the output can be piped on as pure lines of
    // findings.
    for (const auto& line : findings) out << line << "\n";
    if (findings.empty()) return 0;
    err << "bijak-lint: " << findings.size() << (findings.size() == 1 ? " finding" : " findings")
        << "\n";
    return 1;
}

}  // namespace lint
