// Field codecs: how a value of each field type is read from a scene file, copied with its object
// and pointed into the copy. Script classes, records and components name their fields in one
// table each; nothing else is reflected.
#pragma once

#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/Assets.hpp"
#include "core/Handle.hpp"
#include "core/Math.hpp"

namespace core {

using Json = nlohmann::json;
class Object;
class Engine;

// A scene file problem: the file, the JSON path inside it (a JSON pointer) and what was expected.
class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, std::string path, std::string message);
    const std::string& File() const { return file_; }
    const std::string& JsonPath() const { return path_; }
    const std::string& Message() const { return message_; }

private:
    std::string file_;
    std::string path_;
    std::string message_;
};

// What a value is being read against: where it sits, and how object paths and assets resolve.
// A context is cheap to copy and to go down from: each one adds its own step of the JSON path
// and shares the steps above it, so a deep file costs memory in step with its depth.
class LoadContext {
public:
    struct Resolver {
        virtual ~Resolver() = default;
        // An object path of the file (shown or hidden objects); none when nothing matches.
        virtual ObjectRef ResolveObject(std::string_view path, const std::string& file) = 0;
        virtual bool HasAsset(AssetKind kind, const std::string& key) = 0;
        // The run the file is loaded into; none where no engine takes part (clip files).
        virtual Engine* GetEngine() { return nullptr; }
    };

    LoadContext(Resolver& resolver, std::string file, std::string path);

    LoadContext Child(std::string_view key) const;
    LoadContext Child(std::size_t index) const;
    const std::string& File() const { return *file_; }
    // The JSON pointer of the value, written out when asked for (an error, mostly).
    std::string Path() const;
    Resolver& GetResolver() const { return *resolver_; }

    [[noreturn]] void Fail(const std::string& message) const;
    // "expected a number, found "abc""
    [[noreturn]] void Expected(std::string_view what, const Json& found) const;

private:
    struct Step {
        std::shared_ptr<const Step> up;
        std::string segment;  // "/key" or "/3"; the whole starting path at the top
    };
    LoadContext(Resolver* resolver, std::shared_ptr<const std::string> file, std::shared_ptr<const Step> step)
        : resolver_(resolver), file_(std::move(file)), step_(std::move(step)) {}
    LoadContext Down(std::string segment) const;

    Resolver* resolver_;
    std::shared_ptr<const std::string> file_;
    std::shared_ptr<const Step> step_;
};

// A key as one step of the JSON path that a message names: '~' and '/' escaped as a JSON pointer
// does, control characters as JSON text writes them, so that the message stays on one line.
std::string JsonPointerEscape(std::string_view key);
// A value as JSON text for a message, cut to limits::kMaxQuotedChars characters; only what is
// shown is visited, so a value of any size or depth costs no more than that.
std::string DescribeJson(const Json& value);
// A text from a file, quoted for a message and cut the same way: "Images/anjing".
std::string QuoteText(std::string_view text);
// Reads the JSON text of a content file (a scene, a prefab, a clip). Text that is not JSON, or
// that nests values more than limits::kMaxNesting deep, is refused with a LoadError naming the
// file and, for nesting, the JSON path of the value that went too deep.
Json ParseContentJson(const std::string& text, const std::string& file);

// Maps handles into a copied subtree; handles outside it stay as they were.
class RefRemap {
public:
    void Add(const Object* original, ObjectRef copy) { map_[original] = copy; }
    ObjectRef Map(ObjectRef ref) const;

private:
    std::unordered_map<const Object*, ObjectRef> map_;
};

template <class E>
struct EnumNames;  // specialise with `static constexpr std::pair<const char*, E> values[]`

template <class T>
concept RecordWithFields = requires { T::Record(); };

template <class T>
concept NamedEnum = std::is_enum_v<T> && requires { EnumNames<T>::values; };

template <class T, class Enable = void>
struct FieldTraits;  // a field type without a specialisation does not compile

// A table of named fields of an owner type (a script class, a record, a component).
template <class Owner>
class FieldTable {
public:
    struct Entry {
        std::string name;
        std::string expected;
        std::function<void(Owner&, const Json&, const LoadContext&)> parse;
        std::function<void(Owner&, const Owner&)> copy;
        std::function<void(Owner&, const RefRemap&)> remap;
    };

    template <class F, class Base>
    void Add(std::string name, F Base::*member) {
        Entry e;
        e.name = std::move(name);
        e.expected = FieldTraits<F>::Expected();
        e.parse = [member](Owner& o, const Json& j, const LoadContext& c) {
            FieldTraits<F>::Parse(j, static_cast<Base&>(o).*member, c);
        };
        e.copy = [member](Owner& dst, const Owner& src) {
            static_cast<Base&>(dst).*member =
                FieldTraits<F>::Copy(static_cast<const Base&>(src).*member);
        };
        e.remap = [member](Owner& o, const RefRemap& m) {
            FieldTraits<F>::Remap(static_cast<Base&>(o).*member, m);
        };
        entries_.push_back(std::move(e));
    }
    void AddEntry(Entry e) { entries_.push_back(std::move(e)); }

    const Entry* Find(std::string_view name) const {
        for (const auto& e : entries_) {
            if (e.name == name) return &e;
        }
        return nullptr;
    }
    const std::vector<Entry>& Entries() const { return entries_; }
    std::string Names() const {
        std::string out;
        for (const auto& e : entries_) out += (out.empty() ? "" : ", ") + e.name;
        return out;
    }

    // Reads a JSON object of field values; an unknown key names the fields that exist.
    void ParseObject(Owner& owner, const Json& j, const LoadContext& ctx,
                     std::string_view ownerName) const {
        if (!j.is_object()) ctx.Expected("an object of field values", j);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const Entry* e = Find(it.key());
            LoadContext child = ctx.Child(it.key());
            if (!e) {
                child.Fail("unknown field " + QuoteText(it.key()) + " of " + std::string(ownerName) +
                           " (fields: " + Names() + ")");
            }
            e->parse(owner, it.value(), child);
        }
    }
    void CopyAll(Owner& dst, const Owner& src) const {
        for (const auto& e : entries_) e.copy(dst, src);
    }
    void RemapAll(Owner& o, const RefRemap& m) const {
        for (const auto& e : entries_) e.remap(o, m);
    }

private:
    std::vector<Entry> entries_;
};

// A plain game record (a question, an answer...) with its field table.
template <class T>
class RecordType {
public:
    explicit RecordType(std::string name) : name_(std::move(name)) {}
    template <class F, class Base>
    RecordType& Field(std::string name, F Base::*member) {
        table_.Add(std::move(name), member);
        return *this;
    }
    const std::string& Name() const { return name_; }
    const FieldTable<T>& Table() const { return table_; }

private:
    std::string name_;
    FieldTable<T> table_;
};

// ---- codecs ----

template <class T>
struct BasicTraits {
    static T Copy(const T& v) { return v; }
    static void Remap(T&, const RefRemap&) {}
};

template <>
struct FieldTraits<bool> : BasicTraits<bool> {
    static const char* Expected() { return "a boolean"; }
    static void Parse(const Json& j, bool& out, const LoadContext& c) {
        if (!j.is_boolean()) c.Expected(Expected(), j);
        out = j.get<bool>();
    }
};

template <>
struct FieldTraits<std::int32_t> : BasicTraits<std::int32_t> {
    static const char* Expected() { return "a whole number"; }
    static void Parse(const Json& j, std::int32_t& out, const LoadContext& c);
};

template <>
struct FieldTraits<float> : BasicTraits<float> {
    static const char* Expected() { return "a number"; }
    static void Parse(const Json& j, float& out, const LoadContext& c);
};

template <>
struct FieldTraits<std::string> : BasicTraits<std::string> {
    static const char* Expected() { return "a string"; }
    static void Parse(const Json& j, std::string& out, const LoadContext& c) {
        if (!j.is_string()) c.Expected(Expected(), j);
        out = j.get<std::string>();
    }
};

template <>
struct FieldTraits<Vec2> : BasicTraits<Vec2> {
    static const char* Expected() { return "a pair of numbers [x, y]"; }
    static void Parse(const Json& j, Vec2& out, const LoadContext& c);
};

template <>
struct FieldTraits<Color> : BasicTraits<Color> {
    static const char* Expected() {
        return "a colour [r, g, b] or [r, g, b, a] (channels 0 to 1) or \"#rrggbb[aa]\"";
    }
    static void Parse(const Json& j, Color& out, const LoadContext& c);
};

template <>
struct FieldTraits<ObjectRef> {
    static const char* Expected() { return "an object path or null"; }
    static void Parse(const Json& j, ObjectRef& out, const LoadContext& c);
    static ObjectRef Copy(const ObjectRef& v) { return v; }
    static void Remap(ObjectRef& v, const RefRemap& m) { v = m.Map(v); }
};

template <class C>
struct FieldTraits<Ref<C>> {
    static std::string Expected() {
        return std::string("the path of an object with a ") + C::kKind + " component, or null";
    }
    static void Parse(const Json& j, Ref<C>& out, const LoadContext& c) {
        ObjectRef target;
        FieldTraits<ObjectRef>::Parse(j, target, c);
        if (target && !Ref<C>(target)) {
            c.Fail("object " + QuoteText(j.get_ref<const std::string&>()) + " has no " + C::kKind + " component");
        }
        out = Ref<C>(target);
    }
    static Ref<C> Copy(const Ref<C>& v) { return v; }
    static void Remap(Ref<C>& v, const RefRemap& m) { v = Ref<C>(m.Map(v.GetObject())); }
};

const char* AssetKindName(AssetKind kind);

template <AssetKind K>
struct FieldTraits<AssetName<K>> : BasicTraits<AssetName<K>> {
    static std::string Expected() { return std::string("the name of a ") + AssetKindName(K) + " or null"; }
    static void Parse(const Json& j, AssetName<K>& out, const LoadContext& c) {
        if (j.is_null()) {
            out = {};
            return;
        }
        if (!j.is_string()) c.Expected(Expected(), j);
        std::string key = j.get<std::string>();
        if (!c.GetResolver().HasAsset(K, key)) {
            c.Fail(std::string("unknown ") + AssetKindName(K) + " " + QuoteText(key));
        }
        out.key = std::move(key);
    }
};

template <NamedEnum E>
struct FieldTraits<E> : BasicTraits<E> {
    static std::string Expected() {
        std::string names;
        for (const auto& [name, value] : EnumNames<E>::values) {
            names += (names.empty() ? "" : ", ") + std::string("\"") + name + "\"";
        }
        return "one of " + names;
    }
    static void Parse(const Json& j, E& out, const LoadContext& c) {
        if (j.is_string()) {
            for (const auto& [name, value] : EnumNames<E>::values) {
                if (j.get<std::string>() == name) {
                    out = value;
                    return;
                }
            }
        }
        c.Expected(Expected(), j);
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string Expected() { return std::string("an array of ") + ExpectedOf(); }
    static std::string ExpectedOf() { return std::string(FieldTraits<T>::Expected()); }
    static void Parse(const Json& j, std::vector<T>& out, const LoadContext& c) {
        if (!j.is_array()) c.Expected(Expected(), j);
        std::vector<T> items(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) FieldTraits<T>::Parse(j[i], items[i], c.Child(i));
        out = std::move(items);
    }
    static std::vector<T> Copy(const std::vector<T>& v) {
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& item : v) out.push_back(FieldTraits<T>::Copy(item));
        return out;
    }
    static void Remap(std::vector<T>& v, const RefRemap& m) {
        for (auto& item : v) FieldTraits<T>::Remap(item, m);
    }
};

// A value that may be absent: null in a scene file, and different from an empty value.
template <class T>
struct FieldTraits<std::optional<T>> {
    static std::string Expected() { return std::string(FieldTraits<T>::Expected()) + " or null"; }
    static void Parse(const Json& j, std::optional<T>& out, const LoadContext& c) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        T value{};
        FieldTraits<T>::Parse(j, value, c);
        out = std::move(value);
    }
    static std::optional<T> Copy(const std::optional<T>& v) {
        return v ? std::optional<T>(FieldTraits<T>::Copy(*v)) : std::nullopt;
    }
    static void Remap(std::optional<T>& v, const RefRemap& m) {
        if (v) FieldTraits<T>::Remap(*v, m);
    }
};

// A shared value (an array the game reorders in place, a record several arrays hold). A copied
// object gets its own value, as a copy of the scene would.
template <class T>
struct FieldTraits<std::shared_ptr<T>> {
    static std::string Expected() { return std::string(FieldTraits<T>::Expected()) + " or null"; }
    static void Parse(const Json& j, std::shared_ptr<T>& out, const LoadContext& c) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        auto value = std::make_shared<T>();
        FieldTraits<T>::Parse(j, *value, c);
        out = std::move(value);
    }
    static std::shared_ptr<T> Copy(const std::shared_ptr<T>& v) {
        return v ? std::make_shared<T>(FieldTraits<T>::Copy(*v)) : nullptr;
    }
    static void Remap(std::shared_ptr<T>& v, const RefRemap& m) {
        if (v) FieldTraits<T>::Remap(*v, m);
    }
};

template <RecordWithFields T>
struct FieldTraits<T> {
    static std::string Expected() { return "an object of " + T::Record().Name() + " fields"; }
    static void Parse(const Json& j, T& out, const LoadContext& c) {
        T value{};
        T::Record().Table().ParseObject(value, j, c, T::Record().Name());
        out = std::move(value);
    }
    static T Copy(const T& v) {
        T out{};
        T::Record().Table().CopyAll(out, v);
        return out;
    }
    static void Remap(T& v, const RefRemap& m) { T::Record().Table().RemapAll(v, m); }
};

// ---- operation arguments ----

// Reads an argument as the type an operation takes; numbers convert between whole and not.
template <class A>
A ArgCast(const std::any& value) {
    using D = std::decay_t<A>;
    if (const D* p = std::any_cast<D>(&value)) return *p;
    if constexpr (std::is_arithmetic_v<D> && !std::is_same_v<D, bool>) {
        if (const auto* p = std::any_cast<std::int32_t>(&value)) return static_cast<D>(*p);
        if (const auto* p = std::any_cast<float>(&value)) return static_cast<D>(*p);
        if (const auto* p = std::any_cast<double>(&value)) return static_cast<D>(*p);
    }
    if constexpr (std::is_same_v<D, std::string>) {
        if (const auto* p = std::any_cast<const char*>(&value)) return std::string(*p);
    }
    if (!value.has_value()) throw std::invalid_argument("operation needs an argument, none given");
    throw std::invalid_argument(std::string("argument of the wrong type: got ") +
                                value.type().name());
}

}  // namespace core
