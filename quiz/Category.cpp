// One category of the quiz's category wheel.
#include "quiz/Category.hpp"

#include <stdexcept>

#include "quiz/QuestionBankReader.hpp"

namespace Zevrana::Types {

// Fills a category's bank from XML text, passed as the text itself despite the parameter's name,
// and describes the fields a scene file may set.
void Category::LoadXml(const std::string& xmlPath) {
    BankReadOptions options;
    options.controllerReader = false;
    options.pictures = &GetEngine().GetResources();
    BankReadResult r = ReadQuestionBank(xmlPath, options, GetEngine().GetLog());
    // Set before the check, so a failed read changes this count too.
    xmlRecords = r.records;
    // Throwing before the two assignments below is what keeps the old bank and index.
    if (!r.Ok()) throw std::runtime_error("category \"" + categoryName + "\": " + r.error);
    index = static_cast<std::int32_t>(r.questions->size());
    questions = r.questions;
}

const core::ScriptType& Category::Type() {
    static const core::ScriptType type = core::ScriptClass<Category>("Category")
                                             .Field("categoryName", &Category::categoryName)
                                             .Field("categoryIcon", &Category::categoryIcon)
                                             .Field("categoryColor", &Category::categoryColor)
                                             .Field("questions", &Category::questions)
                                             .Build();
    return type;
}

}  // namespace Zevrana::Types
