// The questions that bijak-bank writes into a bank, checked before any XML: read from CSV or
// from dump's JSON by write, built by import from other programs' files; one writer for all.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bank {

// What bijak-bank refuses: the message names the record and the field, and says what was expected.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AnswerRecord {
    std::string answer;
    bool isCorrect = false;
    std::string picture;
};

struct QuestionRecord {
    std::string question;
    std::optional<std::string> picture;  // none: no Image element
    std::string followup;
    std::int32_t bonus = 0;
    std::int32_t time = 0;
    std::vector<AnswerRecord> answers;
};

// `text` as it is, or Refused naming `where` and `field` when it holds a character that XML does
// not allow: the reader refuses a bank holding one, so no bank is written with one.
std::string Checked(std::string text, const std::string& where, const std::string& field);

// "question 3 (\"Gajah besar.\")": a record by its number and, when it has one, its text cut short.
std::string RecordName(const std::string& number, const std::string* question);

// The questions of a CSV file: question, picture, bonus, time, follow-up, then answer, correct,
// picture for each answer. Refused names the line, and the column or the field.
std::vector<QuestionRecord> QuestionsFromCsv(std::string_view text);

// The questions of dump's JSON. Refused names the question and the field.
std::vector<QuestionRecord> QuestionsFromJson(const nlohmann::json& doc);

// Writes a bank in the XML format: correctness first and the picture second on every answer.
// False, with the reason, when the file cannot be written.
bool WriteBank(const std::vector<QuestionRecord>& questions, const std::string& file, std::string& error);

}  // namespace bank
