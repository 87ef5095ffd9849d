// Field codecs for scene files.
#include "core/Reflect.hpp"

#include <cmath>
#include <limits>

#include "core/Limits.hpp"
#include "core/Object.hpp"

namespace core {

LoadError::LoadError(std::string file, std::string path, std::string message)
    : std::runtime_error(file + ": " + (path.empty() ? std::string("/") : path) + ": " + message),
      file_(std::move(file)),
      path_(std::move(path)),
      message_(std::move(message)) {}

namespace {
// A control character as JSON text writes it inside a string: \n, \u0001.
std::string EscapedControl(unsigned char ch) {
    switch (ch) {
        case '\b': return "\\b";
        case '\f': return "\\f";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        default: {
            static const char* const kHex = "0123456789abcdef";
            return {'\\', 'u', '0', '0', kHex[ch >> 4], kHex[ch & 15]};
        }
    }
}
}  // namespace

std::string JsonPointerEscape(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += EscapedControl(static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out;
}

namespace {
// JSON text written up to a budget of bytes and no further: a value of any size or depth costs
// no more than the budget. Every array or object writes its bracket before going down, so the
// descent ends within the budget too.
class BoundedWriter {
public:
    explicit BoundedWriter(std::size_t budget) : budget_(budget) {}
    bool Full() const { return out_.size() >= budget_; }
    void Put(std::string_view s) {
        if (!Full()) out_.append(s.substr(0, budget_ - out_.size()));
    }
    // Escaped as JSON writes it; bytes past the budget are not looked at.
    void String(std::string_view s) {
        Put("\"");
        for (std::size_t i = 0; i < s.size() && !Full(); ++i) {
            const auto ch = static_cast<unsigned char>(s[i]);
            switch (ch) {
                case '"': Put("\\\""); break;
                case '\\': Put("\\\\"); break;
                default:
                    if (ch < 0x20) {
                        Put(EscapedControl(ch));
                    } else {
                        Put(std::string_view(&s[i], 1));
                    }
            }
        }
        Put("\"");
    }
    void Value(const Json& v) {
        if (Full()) return;
        if (v.is_array()) {
            Put("[");
            bool first = true;
            for (const Json& item : v) {
                if (Full()) return;
                if (!first) Put(",");
                first = false;
                Value(item);
            }
            Put("]");
        } else if (v.is_object()) {
            Put("{");
            bool first = true;
            for (auto it = v.begin(); it != v.end() && !Full(); ++it) {
                if (!first) Put(",");
                first = false;
                String(it.key());
                Put(":");
                Value(it.value());
            }
            Put("}");
        } else if (v.is_string()) {
            String(v.get_ref<const std::string&>());
        } else {
            Put(v.dump());  // a number, true, false or null: a few characters
        }
    }
    std::string& Text() { return out_; }

private:
    std::size_t budget_;
    std::string out_;
};

// A text longer than a message quotes, cut on a character boundary to leave room for "...".
std::string CutToQuoted(std::string text) {
    if (text.size() > limits::kMaxQuotedChars) {
        std::size_t cut = limits::kMaxQuotedChars - 3;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
        text += "...";
    }
    return text;
}

// Writes the value one byte past the limit; what goes over is cut, on a character boundary, to
// leave room for "...".
template <class Write>
std::string Bounded(Write write) {
    BoundedWriter w(limits::kMaxQuotedChars + 1);
    write(w);
    return CutToQuoted(std::move(w.Text()));
}
}  // namespace

std::string DescribeJson(const Json& value) {
    return Bounded([&](BoundedWriter& w) { w.Value(value); });
}

std::string QuoteText(std::string_view text) {
    return Bounded([&](BoundedWriter& w) { w.String(text); });
}

namespace {
// Follows the nesting of a JSON text without building it, and stops at the first value that
// goes past the limit, keeping where it is. Its own memory grows with the depth, which it caps.
class NestingCheck : public nlohmann::json_sax<Json> {
public:
    bool null() override { return Item(); }
    bool boolean(bool) override { return Item(); }
    bool number_integer(number_integer_t) override { return Item(); }
    bool number_unsigned(number_unsigned_t) override { return Item(); }
    bool number_float(number_float_t, const string_t&) override { return Item(); }
    bool string(string_t&) override { return Item(); }
    bool binary(binary_t&) override { return Item(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        frames_.back().key = k;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception& e) override {
        error = e.what();
        return false;
    }

    std::string error;     // the parser's own message, when the text is not JSON
    bool tooDeep = false;  // and then where: the JSON path of the value that opened too deep
    std::string tooDeepAt;

private:
    struct Frame {
        bool array = false;
        std::size_t items = 0;
        std::string key;
    };
    bool Item() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().items;
        return true;
    }
    bool Open(bool array) {
        Item();
        if (frames_.size() >= limits::kMaxNesting) {
            tooDeep = true;
            for (const Frame& f : frames_) {
                tooDeepAt += "/" + (f.array ? std::to_string(f.items - 1) : JsonPointerEscape(f.key));
            }
            return false;
        }
        frames_.push_back({array, 0, {}});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return true;
    }
    std::vector<Frame> frames_;
};

// The parser's message ends with the token it stopped in ("last read: '...'"), which can be
// the rest of the file: it is cut like any quoted value.
std::string ParserMessage(const std::string& what) {
    const std::string marker = "last read: '";
    const std::size_t at = what.rfind(marker);
    if (at == std::string::npos) return what;
    std::string token = what.substr(at + marker.size());
    if (!token.empty() && token.back() == '\'') token.pop_back();
    return what.substr(0, at + marker.size()) + CutToQuoted(std::move(token)) + "'";
}
}  // namespace

Json ParseContentJson(const std::string& text, const std::string& file) {
    // nlohmann's parser keeps its own stack, but copies, comparisons and dumps of what it builds
    // go down value by value: the depth is checked before anything is built.
    NestingCheck check;
    if (!Json::sax_parse(text, &check)) {
        if (check.tooDeep) {
            throw LoadError(file, check.tooDeepAt,
                            "values nest more than " + std::to_string(limits::kMaxNesting) + " deep");
        }
        throw LoadError(file, "", "not valid JSON: " + ParserMessage(check.error));
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {  // the check above has read the same text
        throw LoadError(file, "", "not valid JSON: " + ParserMessage(e.what()));
    }
}

LoadContext::LoadContext(Resolver& resolver, std::string file, std::string path)
    : resolver_(&resolver),
      file_(std::make_shared<const std::string>(std::move(file))),
      step_(std::make_shared<const Step>(Step{nullptr, std::move(path)})) {}

LoadContext LoadContext::Down(std::string segment) const {
    return LoadContext(resolver_, file_, std::make_shared<const Step>(Step{step_, std::move(segment)}));
}

LoadContext LoadContext::Child(std::string_view key) const { return Down("/" + JsonPointerEscape(key)); }

LoadContext LoadContext::Child(std::size_t index) const { return Down("/" + std::to_string(index)); }

std::string LoadContext::Path() const {
    std::vector<const std::string*> segments;
    std::size_t size = 0;
    for (const Step* s = step_.get(); s; s = s->up.get()) {
        segments.push_back(&s->segment);
        size += s->segment.size();
    }
    std::string path;
    path.reserve(size);
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) path += **it;
    return path;
}

void LoadContext::Fail(const std::string& message) const { throw LoadError(*file_, Path(), message); }

void LoadContext::Expected(std::string_view what, const Json& found) const {
    Fail("expected " + std::string(what) + ", found " + DescribeJson(found));
}

ObjectRef RefRemap::Map(ObjectRef ref) const {
    Object* o = ref.Get();
    if (!o) return ref;
    auto it = map_.find(o);
    return it == map_.end() ? ref : it->second;
}

const char* AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Picture: return "picture";
        case AssetKind::Sound: return "sound";
        case AssetKind::Clip: return "animation clip";
        case AssetKind::Font: return "font";
    }
    return "asset";
}

namespace {
// A number that a float holds; anything larger would silently become infinity.
bool ToFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace

void FieldTraits<float>::Parse(const Json& j, float& out, const LoadContext& c) {
    if (!j.is_number()) c.Expected(Expected(), j);
    if (!ToFloat(j, out)) c.Expected("a number between -3.4e38 and 3.4e38", j);
}

void FieldTraits<std::int32_t>::Parse(const Json& j, std::int32_t& out, const LoadContext& c) {
    // Read as signed, a number above 2^63 would wrap round into range.
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            c.Expected("a whole number within 32 bits", j);
        }
        out = static_cast<std::int32_t>(j.get<std::uint64_t>());
        return;
    }
    if (j.is_number_integer()) {
        auto wide = j.get<std::int64_t>();
        if (wide < std::numeric_limits<std::int32_t>::min() ||
            wide > std::numeric_limits<std::int32_t>::max()) {
            c.Expected("a whole number within 32 bits", j);
        }
        out = static_cast<std::int32_t>(wide);
        return;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (std::floor(d) == d && d >= std::numeric_limits<std::int32_t>::min() &&
            d <= std::numeric_limits<std::int32_t>::max()) {
            out = static_cast<std::int32_t>(d);
            return;
        }
    }
    c.Expected(Expected(), j);
}

void FieldTraits<Vec2>::Parse(const Json& j, Vec2& out, const LoadContext& c) {
    Vec2 v;
    if (!j.is_array() || j.size() != 2 || !ToFloat(j[0], v.x) || !ToFloat(j[1], v.y)) {
        c.Expected(Expected(), j);
    }
    out = v;
}

namespace {
bool HexColor(const std::string& s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        unsigned value = 0;
        for (std::size_t k = 1 + i * 2; k < 3 + i * 2; ++k) {
            char ch = s[k];
            unsigned digit;
            if (ch >= '0' && ch <= '9') {
                digit = static_cast<unsigned>(ch - '0');
            } else if (ch >= 'a' && ch <= 'f') {
                digit = static_cast<unsigned>(ch - 'a' + 10);
            } else if (ch >= 'A' && ch <= 'F') {
                digit = static_cast<unsigned>(ch - 'A' + 10);
            } else {
                return false;
            }
            value = value * 16 + digit;
        }
        channels[i] = static_cast<float>(value) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}
}  // namespace

void FieldTraits<Color>::Parse(const Json& j, Color& out, const LoadContext& c) {
    if (j.is_string() && HexColor(j.get<std::string>(), out)) return;
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float channels[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!ToFloat(j[i], channels[i])) c.Expected(Expected(), j);
        }
        // Channels written as 0..255 would otherwise all read as full brightness.
        for (float ch : channels) {
            if (ch < 0.0f || ch > 1.0f) c.Expected("colour channels from 0 to 1", j);
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return;
    }
    c.Expected(Expected(), j);
}

void FieldTraits<ObjectRef>::Parse(const Json& j, ObjectRef& out, const LoadContext& c) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_string()) c.Expected(Expected(), j);
    std::string path = j.get<std::string>();
    ObjectRef found = c.GetResolver().ResolveObject(path, c.File());
    if (!found) c.Fail("no object at path " + QuoteText(path));
    out = found;
}

}  // namespace core
