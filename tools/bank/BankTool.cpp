// bijak-bank: validate and dump question banks.
#include "tools/bank/BankTool.hpp"

#include <filesystem>
#include <fstream>
#include <cmath>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "core/Log.hpp"
#include "core/Resources.hpp"
#include "quiz/QuestionBankReader.hpp"

namespace bank {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const char* kUsage =
    "usage: bijak-bank validate FILE [--answer-objects N] [--images DIR]\n"
    "       bijak-bank dump FILE [--answer-objects N] [--images DIR] [--category]\n"
    "       bijak-bank write IN.csv|IN.json OUT.xml\n";

struct Command {
    std::string verb;
    std::string file;
    int answerObjects = 4;
    std::string images;
    bool category = false;
};

bool Parse(const std::vector<std::string>& args, Command& c, std::string& error) {
    if (args.size() < 2) {
        error = "a command and a file are needed";
        return false;
    }
    c.verb = args[0];
    c.file = args[1];
    if (c.verb == "write") {
        if (args.size() != 3) {
            error = "write needs IN and OUT.xml";
            return false;
        }
        c.images = args[2];  // the output file
        return true;
    }
    if (c.verb != "validate" && c.verb != "dump") {
        error = "unknown command \"" + c.verb + "\"";
        return false;
    }
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--category" && c.verb == "dump") {
            c.category = true;
        } else if ((args[i] == "--answer-objects" || args[i] == "--images") && i + 1 < args.size()) {
            if (args[i] == "--images") {
                c.images = args[++i];
                continue;
            }
            try {
                std::size_t used = 0;
                c.answerObjects = std::stoi(args[++i], &used);
                if (used != args[i].size() || c.answerObjects < 0) throw std::invalid_argument("");
            } catch (const std::exception&) {
                error = "--answer-objects needs a whole number of 0 or more";
                return false;
            }
        } else {
            error = "unknown option \"" + args[i] + "\"";
            return false;
        }
    }
    return true;
}

// The pictures a bank may name: the files of a folder, or the app's packaged ones.
void IndexPictures(const Command& c, core::Resources& pictures) {
    if (c.images.empty()) {
        pictures.IndexFolder(fs::path(BIJAK_SOURCE_DIR) / "content");
        return;
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(c.images, ec)) {
        if (entry.is_regular_file(ec)) {
            pictures.Add(core::AssetKind::Picture, "Images/" + entry.path().stem().string(), {entry.path(), 0.0f});
        }
    }
}

Json PictureName(const core::PictureRef& p) {
    if (!p) return nullptr;
    const std::string prefix = "Images/";
    return p.key.rfind(prefix, 0) == 0 ? p.key.substr(prefix.size()) : p.key;
}

// One CSV record per line; quoted fields may hold commas, quotes ("") and line breaks.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (quoted) {
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == '"') {
            quoted = true;
            any = true;
        } else if (ch == ',') {
            row.push_back(field);
            field.clear();
            any = true;
        } else if (ch == '\n' || ch == '\r') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any || !field.empty()) {
                row.push_back(field);
                rows.push_back(row);
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += ch;
            any = true;
        }
    }
    if (any || !field.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// The questions of a CSV file, in the shape that dump prints.
Json QuestionsFromCsv(const std::string& text, std::string& error) {
    Json questions = Json::array();
    int line = 0;
    for (const auto& row : ReadCsv(text)) {
        ++line;
        if (row.size() < 5 || (row.size() - 5) % 3 != 0) {
            error = "line " + std::to_string(line) +
                    ": expected question, picture, bonus, time, follow-up, then answer, correct, picture "
                    "for each answer";
            return {};
        }
        auto number = [&](const std::string& s, const char* what) -> Json {
            try {
                std::size_t used = 0;
                double v = std::stod(s, &used);
                if (used == s.size()) return v;
            } catch (const std::exception&) {
            }
            error = "line " + std::to_string(line) + ": " + what + " \"" + s + "\" is not a number";
            return nullptr;
        };
        Json q = {{"question", row[0]}, {"image", row[1].empty() ? Json(nullptr) : Json(row[1])},
                  {"followup", row[4]}, {"answers", Json::array()}};
        q["bonus"] = number(row[2], "bonus");
        q["time"] = number(row[3], "time");
        if (!error.empty()) return {};
        for (std::size_t i = 5; i < row.size(); i += 3) {
            std::string correct = row[i + 1];
            for (char& ch : correct) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (correct != "true" && correct != "false") {
                error = "line " + std::to_string(line) + ": correct must be true or false, not \"" + row[i + 1] + "\"";
                return {};
            }
            q["answers"].push_back({{"answer", row[i]},
                                    {"isCorrect", correct == "true"},
                                    {"image", row[i + 2].empty() ? Json(nullptr) : Json(row[i + 2])}});
        }
        questions.push_back(q);
    }
    return questions;
}

// Writes a bank in the XML format: correctness first and the picture second on every answer.
bool WriteBank(const Json& questions, const std::string& file, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_node bankNode = doc.append_child("bank");
    int n = 0;
    for (const auto& q : questions) {
        ++n;
        auto whole = [&](const char* key) -> std::string {
            const Json& v = q.contains(key) ? q[key] : Json(0);
            if (!v.is_number() || std::floor(v.get<double>()) != v.get<double>() ||
                std::fabs(v.get<double>()) > 2147483647.0) {
                error = "question " + std::to_string(n) + ": " + key + " must be a whole number";
                return {};
            }
            return std::to_string(static_cast<long long>(v.get<double>()));
        };
        pugi::xml_node record = bankNode.append_child("record");
        record.append_child("Question").text() = q.value("question", "").c_str();
        if (q.contains("image") && q["image"].is_string()) {
            record.append_child("Image").text() = q["image"].get<std::string>().c_str();
        }
        if (!q.value("followup", "").empty()) record.append_child("Followup").text() = q.value("followup", "").c_str();
        std::string bonus = whole("bonus"), time = whole("time");
        if (!error.empty()) return false;
        record.append_child("Bonus").text() = bonus.c_str();
        record.append_child("Time").text() = time.c_str();
        pugi::xml_node answers = record.append_child("Answers");
        for (const auto& a : q.value("answers", Json::array())) {
            pugi::xml_node answer = answers.append_child("Answer");
            answer.append_attribute("correct") = a.value("isCorrect", false) ? "true" : "false";
            std::string picture = a.contains("image") && a["image"].is_string() ? a["image"].get<std::string>() : "";
            answer.append_attribute("picture") = picture.c_str();
            answer.text() = a.value("answer", "").c_str();
        }
    }
    if (!doc.save_file(file.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
        error = "cannot write \"" + file + "\"";
        return false;
    }
    return true;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Command c;
    std::string error;
    if (!Parse(args, c, error)) {
        err << "bijak-bank: " << error << "\n" << kUsage;
        return 2;
    }
    std::ifstream in(c.file, std::ios::binary);
    if (!in) {
        err << "bijak-bank: cannot read \"" << c.file << "\"\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (c.verb == "write") {
        Json questions;
        std::string input = text.str();
        std::size_t first = input.find_first_not_of(" \t\r\n");
        if (first != std::string::npos && input[first] == '{') {
            Json j = Json::parse(input, nullptr, false);
            if (j.is_discarded() || !j.contains("questions") || !j["questions"].is_array()) {
                err << "bijak-bank: \"" << c.file << "\" is not the JSON that dump prints\n";
                return 1;
            }
            questions = j["questions"];
        } else {
            questions = QuestionsFromCsv(input, error);
        }
        if (!error.empty() || !WriteBank(questions, c.images, error)) {
            err << "bijak-bank: " << c.file << ": " << error << "\n";
            return 1;
        }
        out << "wrote " << questions.size() << " questions to " << c.images << "\n";
        return 0;
    }
    core::Resources pictures;
    IndexPictures(c, pictures);
    core::Log log;
    Zevrana::BankReadResult r =
        Zevrana::ReadQuestionBank(text.str(), {!c.category, c.answerObjects, &pictures}, log);
    if (c.verb == "validate") {
        for (const auto& line : log.Lines()) out << core::LogLevelName(line.level) << ": " << line.text << "\n";
        // The game shows no picture for these; a designer wants to know.
        for (const auto& missing : r.missingPictures) out << "warning: " << missing << ": no such picture\n";
        if (r.Ok()) {
            out << "ok: " << r.questions->size() << " questions\n";
        } else {
            out << "error: " << r.error << "\n";
        }
        return r.Ok() ? 0 : 1;
    }
    Json dump;
    dump["ok"] = r.Ok();
    dump["error"] = r.Ok() ? Json(nullptr) : Json(r.error);
    dump["log"] = Json::array();
    for (const auto& line : log.Lines()) {
        dump["log"].push_back({{"level", std::string(core::LogLevelName(line.level))}, {"text", line.text}});
    }
    dump["questions"] = Json::array();
    if (r.Ok()) {
        for (const auto& q : *r.questions) {
            Json answers = Json::array();
            if (q->answers) {
                for (const auto& a : *q->answers) {
                    answers.push_back({{"answer", a.answer}, {"image", PictureName(a.image)}, {"isCorrect", a.isCorrect}});
                }
            }
            dump["questions"].push_back({{"question", q->question},
                                         {"image", PictureName(q->image)},
                                         {"answers", answers},
                                         {"followup", q->followup},
                                         {"bonus", q->bonus},
                                         {"time", q->time}});
        }
    }
    out << dump.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    return r.Ok() ? 0 : 1;
}

}  // namespace bank
