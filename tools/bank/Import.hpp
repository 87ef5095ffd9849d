// bijak-bank import: questions from other quiz programs' files (Moodle XML, GIFT, or CSV as
// write reads it) made into the same checked records that write writes, their embedded PNG
// pictures packaged beside the bank, and every part that a bank cannot hold listed by question.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tools/bank/BankRecords.hpp"

namespace bank {

struct ImportOptions {
    int answerObjects = 4;     // answers a question may keep: the quiz scene's answer buttons
    std::int32_t bonus = 100;  // what every imported question is worth, as the shipped banks
    std::int32_t time = 10;    // seconds to answer it
};

// A picture taken from the file: its name there (only to derive a safe name from) and its bytes,
// a PNG.
struct PictureFile {
    std::string fileName;
    std::string bytes;
};

// A question as a reader found it, before the checks that make it a record.
struct DraftAnswer {
    std::string text;
    double percent = 0;        // of the marks: 100 right, 0 wrong, anything else cannot be kept
    std::string fraction;      // the marks as the file wrote them, for the message
    std::string feedback;      // said after this answer was picked: a bank has no place for it
    std::optional<PictureFile> picture;
};

struct Draft {
    std::string label;  // "question 3", "question 3, line 12"
    std::string name;   // its name or title in the file, or its text
    std::string question;
    std::optional<PictureFile> picture;
    std::string followup;
    std::vector<DraftAnswer> answers;
    std::vector<std::string> lost;  // what the reader could not carry over, said as "the hints (2)"
};

// What an import found, in the file's order: a part not carried over or a question skipped
// (lost), or a note on something with no place in a bank that is no part of a question.
struct Finding {
    std::string text;
    bool lost = true;
};

// Collects the questions of one import: checks each draft, keeps what a bank can hold, names
// its pictures, and says what it leaves out.
class Importer {
public:
    explicit Importer(ImportOptions options) : options_(options) {}

    // A question kept (perhaps with parts left out, each said) or skipped, said why.
    void Add(Draft draft);
    // A question of a kind a bank cannot hold.
    void Skip(const std::string& label, const std::string& name, const std::string& why);
    void Note(std::string text) { findings_.push_back({std::move(text), false}); }
    // Questions a CSV file gave: they carry their own bonus, time and picture names.
    void AddRecords(std::vector<QuestionRecord> records);

    const std::vector<QuestionRecord>& Questions() const { return questions_; }
    const std::vector<Finding>& Findings() const { return findings_; }
    // The pictures to package, each by the safe name the questions use.
    struct Named {
        std::string name;
        std::string bytes;
    };
    const std::vector<Named>& Pictures() const { return pictures_; }
    std::size_t Skipped() const { return skipped_; }

private:
    std::string NamePicture(const PictureFile& picture);

    ImportOptions options_;
    std::vector<QuestionRecord> questions_;
    std::vector<Finding> findings_;
    std::vector<Named> pictures_;
    std::unordered_set<std::string> names_;                                // of pictures_
    std::unordered_map<std::string, std::vector<std::size_t>> sameBytes_;  // base and hash: pictures_
    std::unordered_map<std::string, std::size_t> nextNumber_;              // base: the next suffix to try
    std::size_t skipped_ = 0;
};

// The readers: each adds what it finds to `into`, and throws Refused for a file it cannot read
// at all (not XML, nested too deep, not a question file), naming where and what was expected.
void ReadMoodleXml(std::string_view xml, Importer& into);
void ReadGift(std::string_view text, Importer& into);

// A picture's bytes from the base64 of a file, when they are a PNG no larger than
// core::limits::kMaxImportPictureBytes; otherwise none, and `why` says what it is instead.
std::optional<PictureFile> TakePicture(std::string fileName, std::string_view base64, std::string& why);

// The name a picture is packaged under: lower-case ASCII letters, digits and '-', from its file
// name without the extension (every other character a '-', runs of them one), at most 40
// characters, "gambar" when nothing is left. Never a path: no '/', no '.', nothing absolute.
std::string SafePictureName(std::string_view fileName);

struct ImportRequest {
    std::string file;      // the file to import
    std::string bank;      // the bank to write
    std::string pictures;  // the folder of its pictures; empty: "Images" beside the bank
    ImportOptions options;
};

// The import itself, once the file is read: the findings go to `err` a line each, the summary
// to `out`. Exit code 0 when everything was carried over, 3 when the bank was written with
// findings, 1 when the file was refused or nothing in it could be imported (nothing written).
int RunImport(const ImportRequest& request, std::string text, std::ostream& out, std::ostream& err);

}  // namespace bank
