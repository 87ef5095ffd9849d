// Field tables of the quiz's records, for scene files.
#include <climits>

#include "core/Engine.hpp"
#include "quiz/QuestionBankReader.hpp"
#include "quiz/Types/Answer.hpp"
#include "quiz/Types/Player.hpp"
#include "quiz/Types/Question.hpp"

namespace Zevrana::Types {

// Ties the quiz's record structs to the names scene files use, and turns a scene's bank value into
// a shared array of questions. Each table is a function-local static, built on the first call and
// handed out by reference afterwards. A bank comes either as inline objects or as a string naming
// packaged data; both routes end in the same kind of array, and failures are reported through the
// load context.
const core::RecordType<Answer>& Answer::Record() {
    static const auto type = core::RecordType<Answer>("Answer")
                                 .Field("answer", &Answer::answer)
                                 .Field("image", &Answer::image)
                                 .Field("isCorrect", &Answer::isCorrect);
    return type;
}

const core::RecordType<Question>& Question::Record() {
    // The answers field is a shared pointer, so a question whose entry is absent keeps none; the
    // question cycle tests for that before it looks inside.
    static const auto type = core::RecordType<Question>("Question")
                                 .Field("question", &Question::question)
                                 .Field("image", &Question::image)
                                 .Field("answers", &Question::answers)
                                 .Field("followup", &Question::followup)
                                 .Field("bonus", &Question::bonus)
                                 .Field("time", &Question::time);
    return type;
}

// The scene sets the public fields; score, scoreCount and lives are the quiz's own.
const core::RecordType<Player>& Player::Record() {
    static const auto type = core::RecordType<Player>("Player")
                                 .Field("name", &Player::name)
                                 .Field("nameText", &Player::nameText)
                                 .Field("scoreText", &Player::scoreText)
                                 .Field("livesBar", &Player::livesBar)
                                 .Field("color", &Player::color);
    return type;
}

}  // namespace Zevrana::Types

namespace core {

// Assigns out only once a bank has been read in full, so a failed read leaves it as it was. This
// relies on c.Expected and c.Fail not returning, since the lines after them use the value just
// checked.
void FieldTraits<Zevrana::Types::QuestionArray>::Parse(const Json& j, Zevrana::Types::QuestionArray& out,
                                                        const LoadContext& c) {
    // Every quiz and category holds a bank, if an empty one: null would leave them none.
    if (j.is_null()) c.Expected(Expected(), j);
    if (!j.is_string()) {
        auto items = std::make_shared<Items>();
        FieldTraits<Items>::Parse(j, *items, c);
        out = std::move(items);
        return;
    }
    const std::string key = j.get<std::string>();
    Engine* engine = c.GetResolver().GetEngine();
    // Without an engine there is no packaged data to ask, so bank stays empty and Fail ends the
    // read before engine is dereferenced below.
    std::optional<Resources::Document> bank = engine ? engine->GetResources().Data(key) : std::nullopt;
    if (!bank) c.Fail("no question bank named \"" + key + "\" in the packaged data");
    Zevrana::BankReadOptions options;
    options.controllerReader = true;
    options.answerObjects = INT_MAX;  // the scene's buttons are checked by bijak-bank validate
    options.pictures = &engine->GetResources();
    Zevrana::BankReadResult r = Zevrana::ReadQuestionBank(bank->text, options, engine->GetLog());
    if (!r.Ok()) c.Fail("question bank " + bank->origin + ": " + r.error);
    out = r.questions;
}

}  // namespace core
