// One answer slot of a quiz question.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Assets.hpp"
#include "core/Reflect.hpp"

namespace Zevrana::Types {

struct Answer {
    std::string answer;
    core::PictureRef image;
    bool isCorrect = false;

    static const core::RecordType<Answer>& Record();
};

// Shared, not copied: the question cycle shuffles a question's answers in place.
using AnswerArray = std::shared_ptr<std::vector<Answer>>;

}  // namespace Zevrana::Types
