// One quiz question with its answer slots, picture, follow-up text, bonus and time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quiz/Types/Answer.hpp"

namespace Zevrana::Types {

struct Question {
    std::string question;
    core::PictureRef image;
    AnswerArray answers;  // none until the record's "Answers" is read
    std::string followup;
    float bonus = 0.0f;
    float time = 0.0f;

    static const core::RecordType<Question>& Record();
};

// A bank: shared, not copied, so that a shuffle by the quiz reorders the array it was given.
using QuestionArray = std::shared_ptr<std::vector<std::shared_ptr<Question>>>;

}  // namespace Zevrana::Types
