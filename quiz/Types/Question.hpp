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

namespace core {

// A bank in a scene file: an array of Question objects, or the name of a question bank in the
// packaged data ("Banks/QB_Game1" for content/data/Banks/QB_Game1.xml), read when the scene loads.
template <>
struct FieldTraits<Zevrana::Types::QuestionArray> {
    using Items = std::vector<std::shared_ptr<Zevrana::Types::Question>>;
    static std::string Expected() { return "an array of Question objects or the name of a question bank"; }
    static void Parse(const Json& j, Zevrana::Types::QuestionArray& out, const LoadContext& c);
    static Zevrana::Types::QuestionArray Copy(const Zevrana::Types::QuestionArray& v) {
        return v ? std::make_shared<Items>(FieldTraits<Items>::Copy(*v)) : nullptr;
    }
    static void Remap(Zevrana::Types::QuestionArray& v, const RefRemap& m) {
        if (v) FieldTraits<Items>::Remap(*v, m);
    }
};

}  // namespace core
