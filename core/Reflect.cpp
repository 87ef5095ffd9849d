// Field codecs for scene files.
#include "core/Reflect.hpp"

#include <cmath>
#include <limits>

#include "core/Object.hpp"

namespace core {

LoadError::LoadError(std::string file, std::string path, std::string message)
    : std::runtime_error(file + ": " + (path.empty() ? std::string("/") : path) + ": " + message),
      file_(std::move(file)),
      path_(std::move(path)),
      message_(std::move(message)) {}

std::string JsonPointerEscape(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string DescribeJson(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

LoadContext LoadContext::Child(std::string_view key) const {
    return LoadContext(*resolver_, file_, path_ + "/" + JsonPointerEscape(key));
}

LoadContext LoadContext::Child(std::size_t index) const {
    return LoadContext(*resolver_, file_, path_ + "/" + std::to_string(index));
}

void LoadContext::Fail(const std::string& message) const { throw LoadError(file_, path_, message); }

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
    if (!found) c.Fail("no object at path \"" + path + "\"");
    out = found;
}

}  // namespace core
