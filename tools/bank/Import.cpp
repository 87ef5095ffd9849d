// bijak-bank import: the checks every imported question goes through, its pictures, and the
// command that reads a file, packages its pictures and writes the bank.
#include "tools/bank/Import.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "core/Limits.hpp"
#include "core/Reflect.hpp"
#include "quiz/QuestionBankReader.hpp"

namespace bank {

namespace fs = std::filesystem;

namespace {

std::string AnswerName(std::size_t index, const std::string& text) {
    return "answer " + std::to_string(index + 1) + (text.empty() ? "" : " (" + core::QuoteText(text) + ")");
}

// "U+0001" for the first character of `text` that XML does not allow, or empty.
std::string Forbidden(const std::string& text) { return Zevrana::CharacterXmlForbids(text); }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// What a file's bytes are when they are no PNG, for the message.
std::string NotPng(std::string_view bytes) {
    if (StartsWith(bytes, "\xFF\xD8\xFF")) return "a JPEG picture; only PNG pictures are packaged";
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return "a GIF picture; only PNG pictures are packaged";
    if (StartsWith(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP") return "a WebP picture; only PNG pictures are packaged";
    if (StartsWith(bytes, "BM")) return "a BMP picture; only PNG pictures are packaged";
    if (bytes.substr(0, 512).find("<svg") != std::string_view::npos) return "an SVG drawing; only PNG pictures are packaged";
    return "not a picture of a kind this tool knows; only PNG pictures are packaged";
}

bool IsBase64Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Which reader a file is for.
enum class Kind { MoodleXml, Gift, Csv };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::MoodleXml:
            return "Moodle XML";
        case Kind::Gift:
            return "GIFT";
        case Kind::Csv:
            return "CSV";
    }
    return "";
}

// Marks that only GIFT writes: a comment, a title or a category at the start of a line, or an
// answer block whose content starts as GIFT's answers do.
bool LooksLikeGift(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            line.remove_prefix(first);
            if (StartsWith(line, "//") || StartsWith(line, "::") || StartsWith(line, "$CATEGORY:")) return true;
        }
        pos = end + 1;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] != '{') continue;
        const std::size_t first = text.find_first_not_of(" \t\r\n", i + 1);
        if (first == std::string_view::npos) return false;
        const char c = text[first];
        if (c == '}' || c == '=' || c == '~' || c == '#') return true;
        std::string_view word = text.substr(first, 6);
        std::size_t letters = 0;
        while (letters < word.size() && std::isalpha(static_cast<unsigned char>(word[letters]))) ++letters;
        std::string lower;
        for (std::size_t k = 0; k < letters; ++k) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(word[k])));
        if (lower == "t" || lower == "f" || lower == "true" || lower == "false") return true;
    }
    return false;
}

bool ReadsAsCsv(std::string_view text) {
    try {
        return !QuestionsFromCsv(text).empty();
    } catch (const Refused&) {
        return false;
    }
}

// By content: XML starts with '<' (or a UTF-16 byte order mark); between GIFT and CSV, the one
// the text reads as, and the file's extension when it reads as both or neither.
Kind Detect(std::string_view text, const std::string& file) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '<') return Kind::MoodleXml;
    if (StartsWith(text, "\xFF\xFE") || StartsWith(text, "\xFE\xFF")) return Kind::MoodleXml;
    std::string extension = fs::path(file).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool gift = LooksLikeGift(text), csv = ReadsAsCsv(text);
    if (gift != csv) return gift ? Kind::Gift : Kind::Csv;
    if (extension == ".csv") return Kind::Csv;
    if (extension == ".gift" || extension == ".txt") return Kind::Gift;
    return gift ? Kind::Gift : Kind::Csv;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool ReadWhole(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A new file with these bytes; never one that is there already, nor through a link.
bool WriteNew(const fs::path& file, const std::string& bytes, std::string& error) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "cannot write \"" + file.string() + "\": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write \"" + file.string() + "\": " + std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        error = "cannot write \"" + file.string() + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

// --- the questions ------------------------------------------------------------------------------

void Importer::Skip(const std::string& label, const std::string& name, const std::string& why) {
    findings_.push_back({RecordName(label, &name) + ": skipped: " + why, true});
    ++skipped_;
}

void Importer::Add(Draft d) {
    const std::string who = RecordName(d.label, &d.name);
    std::vector<std::string> lost = std::move(d.lost);
    // Marks: only an answer worth all of them is a right one in the quiz.
    std::size_t right = 0;
    for (std::size_t i = 0; i < d.answers.size(); ++i) {
        const DraftAnswer& a = d.answers[i];
        if (a.percent == 100) {
            ++right;
        } else if (a.percent > 0) {
            lost.push_back("partial marks: " + AnswerName(i, a.text) + " gives " + Zevrana::MessageText(a.fraction) +
                           " % of the marks; it is imported as a wrong answer");
        } else if (a.percent < 0) {
            lost.push_back("the penalty of " + AnswerName(i, a.text) + ", " + Zevrana::MessageText(a.fraction) +
                           " % of the marks; it is imported as a wrong answer");
        }
        if (!a.feedback.empty()) lost.push_back("the feedback of " + AnswerName(i, a.text));
    }
    if (d.answers.empty()) return Skip(d.label, d.name, "it has no answers");
    if (right == 0) {
        std::string shares;
        std::size_t shown = 0, positive = 0;
        for (const DraftAnswer& a : d.answers) {
            if (a.percent <= 0) continue;
            if (++positive > 8) continue;
            shares += (shown++ ? ", " : "") + Zevrana::MessageText(a.fraction) + " %";
        }
        if (positive > shown) shares += ", ... and " + std::to_string(positive - shown) + " more";
        return Skip(d.label, d.name,
                    "no answer gives full marks, so none would be right in the quiz" +
                        (shares.empty() ? std::string() : " (the marks are shared: " + shares + ")"));
    }
    // Answers past the quiz's buttons: the right ones are kept first, then the wrong ones in order.
    const std::size_t most = static_cast<std::size_t>(std::max(options_.answerObjects, 0));
    std::vector<bool> keep(d.answers.size(), false);
    std::size_t kept = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < d.answers.size() && kept < most; ++i) {
            if (!keep[i] && (pass == 1 || d.answers[i].percent == 100)) {
                keep[i] = true;
                ++kept;
            }
        }
    }
    for (std::size_t i = 0; i < d.answers.size(); ++i) {
        if (!keep[i]) {
            lost.push_back(AnswerName(i, d.answers[i].text) + ": the quiz shows " + std::to_string(most) +
                           " answers (--answer-objects)");
        }
    }
    // Texts that the reader refuses in a bank; the question cannot be written with them.
    auto refuse = [&](const std::string& text, const std::string& what) {
        const std::string bad = Forbidden(text);
        if (bad.empty()) return false;
        Skip(d.label, d.name, what + " holds " + bad + ", a character XML does not allow in a text");
        return true;
    };
    if (refuse(d.question, "the question text") || refuse(d.followup, "the follow-up")) return;
    for (std::size_t i = 0; i < d.answers.size(); ++i) {
        if (keep[i] && refuse(d.answers[i].text, AnswerName(i, {}))) return;
    }
    QuestionRecord record;
    record.question = std::move(d.question);
    record.followup = std::move(d.followup);
    record.bonus = options_.bonus;
    record.time = options_.time;
    if (d.picture) record.picture = NamePicture(*d.picture);
    for (std::size_t i = 0; i < d.answers.size(); ++i) {
        if (!keep[i]) continue;
        DraftAnswer& a = d.answers[i];
        record.answers.push_back({std::move(a.text), a.percent == 100, a.picture ? NamePicture(*a.picture) : ""});
    }
    questions_.push_back(std::move(record));
    // Each part once, however often the file repeats it, and a count past the limit.
    std::unordered_set<std::string> said;
    std::size_t more = 0;
    for (const std::string& part : lost) {
        if (!said.insert(part).second) continue;
        if (said.size() > core::limits::kMaxListedParts) {
            ++more;
        } else {
            findings_.push_back({who + ": not carried over: " + part, true});
        }
    }
    if (more) findings_.push_back({who + ": not carried over: " + Plural(more, "more part", "more parts"), true});
}

void Importer::AddRecords(std::vector<QuestionRecord> records) {
    for (QuestionRecord& r : records) questions_.push_back(std::move(r));
}

std::string Importer::NamePicture(const PictureFile& picture) {
    const std::string base = SafePictureName(picture.fileName);
    // The same picture again under the same name is one file; another picture gets the next free
    // name of its base. Both found by hash: a file may hold thousands of pictures named alike.
    std::string key = base;
    key += '\0';
    key += std::to_string(std::hash<std::string_view>{}(picture.bytes));
    std::vector<std::size_t>& alike = sameBytes_[key];
    for (std::size_t index : alike) {
        if (pictures_[index].bytes == picture.bytes) return pictures_[index].name;
    }
    std::string name = base;
    std::size_t& next = nextNumber_[base];
    next = std::max<std::size_t>(next, 2);
    while (names_.count(name)) name = base + "-" + std::to_string(next++);
    names_.insert(name);
    alike.push_back(pictures_.size());
    pictures_.push_back({name, picture.bytes});
    return name;
}

// --- pictures -----------------------------------------------------------------------------------

std::string SafePictureName(std::string_view fileName) {
    // The extension: a dot and up to five letters or digits at the end.
    const std::size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos && dot + 1 < fileName.size() && fileName.size() - dot - 1 <= 5 &&
        std::all_of(fileName.begin() + static_cast<std::ptrdiff_t>(dot) + 1, fileName.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) && !(c & 0x80); })) {
        fileName = fileName.substr(0, dot);
    }
    constexpr std::size_t kMostChars = 40;
    std::string name;
    bool gap = false;
    for (char c : fileName) {
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
            if (gap && !name.empty()) name += '-';
            gap = false;
            name += lower;
            if (name.size() >= kMostChars) break;
        } else {
            gap = true;
        }
    }
    name.resize(std::min(name.size(), kMostChars));
    while (!name.empty() && name.back() == '-') name.pop_back();
    return name.empty() ? "gambar" : name;
}

std::optional<PictureFile> TakePicture(std::string fileName, std::string_view base64, std::string& why) {
    const std::size_t letters =
        static_cast<std::size_t>(std::count_if(base64.begin(), base64.end(), [](char c) { return !IsBase64Space(c); }));
    // Four letters of base64 for every three bytes: the size is known before anything is decoded.
    const std::size_t most = letters / 4 * 3 + 3;
    if (letters / 4 * 3 > core::limits::kMaxImportPictureBytes + 2) {
        why = "larger than the " + std::to_string(core::limits::kMaxImportPictureBytes >> 20) +
              " MiB a packaged picture may be";
        return std::nullopt;
    }
    std::string bytes(most, '\0');
    std::size_t length = 0;
    bool decoded = false;
    for (int variant : {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_ORIGINAL_NO_PADDING}) {
        if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), base64.data(),
                              base64.size(), " \t\r\n", &length, nullptr, variant) == 0) {
            decoded = true;
            break;
        }
    }
    if (!decoded) {
        why = "its base64 text is damaged, so it cannot be decoded";
        return std::nullopt;
    }
    bytes.resize(length);
    if (length > core::limits::kMaxImportPictureBytes) {
        why = "larger than the " + std::to_string(core::limits::kMaxImportPictureBytes >> 20) +
              " MiB a packaged picture may be";
        return std::nullopt;
    }
    // A PNG starts with its signature and then its header chunk, 13 bytes long.
    if (!StartsWith(bytes, "\x89PNG\r\n\x1a\n")) {
        why = NotPng(bytes);
        return std::nullopt;
    }
    if (bytes.substr(8, 8) != std::string_view("\0\0\0\x0dIHDR", 8)) {
        why = "a damaged PNG: it has no header after its signature";
        return std::nullopt;
    }
    return PictureFile{std::move(fileName), std::move(bytes)};
}

// --- the command --------------------------------------------------------------------------------

int RunImport(const ImportRequest& request, std::string text, std::ostream& out, std::ostream& err) {
    const std::string says = "bijak-bank: " + request.file + ": ";
    if (StartsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);
    const Kind kind = Detect(text, request.file);
    Importer into(request.options);
    try {
        switch (kind) {
            case Kind::MoodleXml:
                ReadMoodleXml(text, into);
                break;
            case Kind::Gift:
                ReadGift(text, into);
                break;
            case Kind::Csv:
                into.AddRecords(QuestionsFromCsv(text));
                break;
        }
    } catch (const Refused& e) {
        err << says << e.what() << "\n";
        return 1;
    }
    bool lost = false;
    for (const Finding& f : into.Findings()) {
        err << says << (f.lost ? "" : "note: ") << f.text << "\n";
        lost = lost || f.lost;
    }
    if (into.Questions().empty()) {
        err << says << "nothing to import: "
            << (into.Skipped() ? Plural(into.Skipped(), "question", "questions") + " skipped and none carried over"
                               : "no question in it as " + std::string(KindName(kind)) + " writes one")
            << "; no bank written\n";
        return 1;
    }
    // Every picture is checked against the folder before anything is written: a refusal leaves
    // the folder and the bank as they were.
    const fs::path folder = request.pictures.empty() ? fs::path(request.bank).parent_path() / "Images"
                                                     : fs::path(request.pictures);
    std::vector<const Importer::Named*> toWrite;
    for (const Importer::Named& p : into.Pictures()) {
        const fs::path file = folder / (p.name + ".png");
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(file, ec);
        if (!fs::exists(status)) {
            toWrite.push_back(&p);
            continue;
        }
        std::string there;
        if (!fs::is_regular_file(status) || !ReadWhole(file, there) || there != p.bytes) {
            err << "bijak-bank: " << file.string()
                << ": another file is there already; it is not overwritten, and nothing was written (move it "
                   "away, or give another folder with --pictures)\n";
            return 1;
        }
    }
    if (!toWrite.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            err << "bijak-bank: cannot make the folder \"" << folder.string() << "\": " << ec.message() << "\n";
            return 1;
        }
    }
    std::string error;
    for (const Importer::Named* p : toWrite) {
        if (!WriteNew(folder / (p->name + ".png"), p->bytes, error)) {
            err << "bijak-bank: " << error << "\n";
            return 1;
        }
    }
    if (!WriteBank(into.Questions(), request.bank, error)) {
        err << "bijak-bank: " << error << "\n";
        return 1;
    }
    out << "imported " << Plural(into.Questions().size(), "question", "questions") << " to " << request.bank
        << ", skipped " << into.Skipped() << " (" << KindName(kind);
    if (!into.Pictures().empty()) {
        out << "; " << Plural(into.Pictures().size(), "picture", "pictures") << " in " << folder.string();
    }
    out << ")\n";
    return lost ? 3 : 0;
}

}  // namespace bank
