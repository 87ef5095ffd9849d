// Field tables of the quiz's records, for scene files.
#include "quiz/Types/Answer.hpp"
#include "quiz/Types/Player.hpp"
#include "quiz/Types/Question.hpp"

namespace Zevrana::Types {

const core::RecordType<Answer>& Answer::Record() {
    static const auto type = core::RecordType<Answer>("Answer")
                                 .Field("answer", &Answer::answer)
                                 .Field("image", &Answer::image)
                                 .Field("isCorrect", &Answer::isCorrect);
    return type;
}

const core::RecordType<Question>& Question::Record() {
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
