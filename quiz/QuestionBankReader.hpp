// Reading the XML question format: every "record" element, at any depth, is a question. The
// quiz controller and a category read it with small differences; both build the new bank
// aside, so a read that fails leaves the bank the caller had.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Log.hpp"
#include "core/Resources.hpp"
#include "quiz/Types/Question.hpp"

namespace Zevrana {

struct BankReadOptions {
    // The controller's reader reads follow-up texts and answer pictures and checks the answer
    // count against the scene's answer buttons; a category's reader does neither.
    bool controllerReader = true;
    int answerObjects = 0;                       // answer buttons of the scene
    const core::Resources* pictures = nullptr;   // packaged pictures, looked up by name
};

struct BankReadResult {
    Types::QuestionArray questions;  // the new bank when the read succeeded
    int records = 0;                 // records found, the failing one included
    std::string error;               // names the record that broke the read
    // Picture names that matched no packaged picture (the read goes on without them), as
    // "record 3: \"gajahx\"", for the tools that check banks.
    std::vector<std::string> missingPictures;
    bool Ok() const { return error.empty(); }
};

BankReadResult ReadQuestionBank(std::string_view xml, const BankReadOptions& options, core::Log& log);

// Sees each question of a bank as it is read.
using QuestionVisitor = std::function<void(const Types::Question&)>;

// A read that keeps no bank, for the tools that check a bank or print it: the result says what
// ReadQuestionBank's would (records, error, missing pictures, the same log lines) but holds no
// questions. When the whole bank reads, `visit` (if given) then sees every question in document
// order, the same Question object each time, filled again for each record: it copies what it
// keeps. A bank that fails is never visited. `xml` is parsed where it lies and left changed.
BankReadResult VisitQuestionBank(std::string& xml, const BankReadOptions& options, core::Log& log,
                                 const QuestionVisitor& visit = {});

// The packaged picture "Images/NAME". A name is a key, never a path: anything with a slash, a
// backslash or a NUL, and the names "." and "..", yield no picture, as a missing name does.
core::PictureRef PackagedPicture(const core::Resources* pictures, std::string_view name);

// The warnings of a read, as the log shows them.
std::string AnswerCountWarning(int largestSlot);
std::string VideoWarning(const std::string& questionSoFar);

// A text as a message quotes it: at most core::limits::kMaxQuotedChars characters (cut between
// two UTF-8 characters, "..." marking the cut), control characters and the backslash written
// as escapes (\n, \t, \x01, \\), so that a message stays one short line. No quote marks added.
std::string MessageText(std::string_view text);

// The first character of UTF-8 text that XML does not allow in a document, as "U+0001", or
// empty: the control characters other than tab, line feed and carriage return, the
// surrogates, U+FFFE and U+FFFF. Bytes that form no character are left to the renderer.
std::string CharacterXmlForbids(std::string_view text);

// Writes a code point as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t c);

}  // namespace Zevrana
