// One category of the quiz's category wheel: its name, icon, colour and its own question bank.
#pragma once

#include <string>

#include "core/Engine.hpp"
#include "quiz/Types/Question.hpp"

namespace Zevrana::Types {

class Category : public core::Script {
public:
    static const core::ScriptType& Type();

    std::string categoryName;
    core::PictureRef categoryIcon;
    core::Color categoryColor;
    QuestionArray questions = std::make_shared<std::vector<std::shared_ptr<Question>>>();
    bool alreadyUsed = false;
    core::ObjectRef categoryObject;
    int xmlRecords = 0;  // records found by the last read
    std::int32_t index = 0;

    // Replaces the category's bank with the one the XML text holds (the category's reader: no
    // follow-ups, no answer pictures). A read that fails throws and leaves the bank as it was.
    void LoadXml(const std::string& xmlPath);
};

}  // namespace Zevrana::Types
