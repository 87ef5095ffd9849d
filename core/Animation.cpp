// Animation clip data: parsing and applying a pose.
#include "core/Animation.hpp"

#include <algorithm>
#include <map>

#include "core/Object.hpp"

namespace core {

namespace {
// The table is built on the first call and shared by all later ones. The map keeps its names
// sorted, so the error text in Parse, which walks it, lists the properties in alphabetical order.
// A new property needs an entry here as well as a case in AnimationClip::Apply.
const std::map<std::string, AnimProperty>& PropertyNames() {
    static const std::map<std::string, AnimProperty> names = {
        {"position.x", AnimProperty::PositionX}, {"position.y", AnimProperty::PositionY},
        {"scale.x", AnimProperty::ScaleX},       {"scale.y", AnimProperty::ScaleY},
        {"rotation", AnimProperty::Rotation},    {"size.x", AnimProperty::SizeX},
        {"size.y", AnimProperty::SizeY},         {"color.r", AnimProperty::ColorR},
        {"color.g", AnimProperty::ColorG},       {"color.b", AnimProperty::ColorB},
        {"color.a", AnimProperty::ColorA},       {"fill", AnimProperty::Fill},
        {"active", AnimProperty::Active}};
    return names;
}

// LoadContext needs a resolver, but a clip names its targets by path and looks them up only in
// Apply, so each lookup here comes back empty.
struct ClipResolver : LoadContext::Resolver {
    ObjectRef ResolveObject(std::string_view, const std::string&) override { return {}; }
    bool HasAsset(AssetKind, const std::string&) override { return false; }
};
}  // namespace

// Times outside the keys take the nearest end value, and a curve with no keys gives 0. These early
// returns also guarantee that the search below finds a key on both sides of the time.
float AnimCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key strictly later than the time. With keys at 0, 0.5, 0.5 and 1, a time of
    // 0.5 gives the key at 1 as next and the second key at 0.5 as prev, so the later of two equal
    // keys wins.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimKey& k) { return t < k.time; });
    auto prev = next - 1;
    float span = next->time - prev->time;
    // For keys [0, 0] and [0.5, 1] at time 0.25, span is 0.5 and u is 0.5, which gives the value
    // 0.5.
    float u = span > 0 ? (time - prev->time) / span : 1.0f;
    return prev->value + (next->value - prev->value) * u;
}

// Checks the top-level keys first, then reads length, loop, curves and events. Only length is
// required; the others keep their defaults when absent. Each nested LoadContext carries the key or
// index being read, so that an error can point to its place in the file.
AnimationClip AnimationClip::Parse(const std::string& name, const Json& j, const std::string& file) {
    ClipResolver resolver;
    LoadContext c(resolver, file, "");
    if (!j.is_object()) c.Expected("an animation clip object", j);
    AnimationClip clip;
    clip.name = name;
    // A misspelt optional key such as "lop" is reported here; otherwise the clip would quietly
    // keep its default.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key != "length" && key != "loop" && key != "curves" && key != "events") {
            c.Child(key).Fail("unknown key \"" + key + "\" of a clip (keys: curves, events, length, loop)");
        }
    }
    if (!j.contains("length")) c.Fail("a clip needs its \"length\" in seconds");
    FieldTraits<float>::Parse(j["length"], clip.length, c.Child("length"));
    if (clip.length < 0) c.Child("length").Expected("a length of 0 or more", j["length"]);
    if (j.contains("loop")) FieldTraits<bool>::Parse(j["loop"], clip.loop, c.Child("loop"));
    if (j.contains("curves")) {
        LoadContext cc = c.Child("curves");
        if (!j["curves"].is_array()) cc.Expected("an array of curves", j["curves"]);
        for (std::size_t i = 0; i < j["curves"].size(); ++i) {
            const Json& cj = j["curves"][i];
            LoadContext ic = cc.Child(i);
            if (!cj.is_object()) ic.Expected("a curve {\"path\", \"property\", \"keys\"}", cj);
            AnimCurve curve;
            if (cj.contains("path")) FieldTraits<std::string>::Parse(cj["path"], curve.path, ic.Child("path"));
            std::string property;
            if (!cj.contains("property")) ic.Fail("a curve needs a \"property\"");
            FieldTraits<std::string>::Parse(cj["property"], property, ic.Child("property"));
            auto found = PropertyNames().find(property);
            // Fail must not return here, because found is dereferenced right after this block.
            if (found == PropertyNames().end()) {
                std::string names;
                for (const auto& [n, p] : PropertyNames()) names += (names.empty() ? "" : ", ") + n;
                ic.Child("property").Fail("unknown property \"" + property + "\" (properties: " + names + ")");
            }
            curve.property = found->second;
            LoadContext kc = ic.Child("keys");
            // An empty array is refused too, so a parsed curve has at least one key.
            if (!cj.contains("keys") || !cj["keys"].is_array() || cj["keys"].empty()) {
                kc.Expected("an array of [time, value] keys", cj.value("keys", Json()));
            }
            for (std::size_t k = 0; k < cj["keys"].size(); ++k) {
                // A key is a pair of numbers, so it is read as a Vec2: x is the time and y the
                // value.
                Vec2 key;
                FieldTraits<Vec2>::Parse(cj["keys"][k], key, kc.Child(k));
                // Evaluate uses a binary search, which needs sorted times. Equal times are allowed
                // and make a step: [0.5, 0] followed by [0.5, 1] jumps at 0.5.
                if (!curve.keys.empty() && key.x < curve.keys.back().time) {
                    kc.Child(k).Fail("keys must be in time order");
                }
                curve.keys.push_back({key.x, key.y});
            }
            clip.curves.push_back(std::move(curve));
        }
    }
    if (j.contains("events")) {
        LoadContext ec = c.Child("events");
        if (!j["events"].is_array()) ec.Expected("an array of events", j["events"]);
        // Events stay in file order; their times need not ascend as key times must.
        for (std::size_t i = 0; i < j["events"].size(); ++i) {
            const Json& ej = j["events"][i];
            LoadContext ic = ec.Child(i);
            if (!ej.is_object()) ic.Expected("an event {\"time\", \"op\", \"arg\"}", ej);
            AnimEvent event;
            if (!ej.contains("time") || !ej.contains("op")) ic.Fail("an event needs \"time\" and \"op\"");
            FieldTraits<float>::Parse(ej["time"], event.time, ic.Child("time"));
            FieldTraits<std::string>::Parse(ej["op"], event.op, ic.Child("op"));
            if (ej.contains("arg")) event.arg = ej["arg"];
            clip.events.push_back(std::move(event));
        }
    }
    return clip;
}

// Writes the curves in order, so the later of two curves on one property wins. The time is used as
// given, without wrapping for loop, and events are not sent from here. Paths are looked up on each
// call, so the clip holds no object pointers and can pose several objects.
void AnimationClip::Apply(Object& target, float time) const {
    for (const auto& curve : curves) {
        Object* o = curve.path.empty() ? &target : target.Find(curve.path);
        // A path that finds nothing skips its own curve only; the rest of the pose still applies.
        if (!o) continue;
        float v = curve.Evaluate(time);
        RectTransform& r = o->Rect();
        // Colours go to the Image if there is one, else to the Text, else nowhere. The callback
        // sets a single channel and leaves the other three as they were.
        auto color = [&](auto channel) {
            if (auto* img = o->Get<Image>()) {
                channel(img->color);
            } else if (auto* txt = o->Get<Text>()) {
                channel(txt->color);
            }
        };
        switch (curve.property) {
            case AnimProperty::PositionX: r.anchoredPosition.x = v; break;
            case AnimProperty::PositionY: r.anchoredPosition.y = v; break;
            case AnimProperty::ScaleX: r.localScale.x = v; break;
            case AnimProperty::ScaleY: r.localScale.y = v; break;
            case AnimProperty::Rotation: r.localRotation = v; break;
            case AnimProperty::SizeX: r.sizeDelta.x = v; break;
            case AnimProperty::SizeY: r.sizeDelta.y = v; break;
            case AnimProperty::ColorR: color([v](Color& c) { c.r = v; }); break;
            case AnimProperty::ColorG: color([v](Color& c) { c.g = v; }); break;
            case AnimProperty::ColorB: color([v](Color& c) { c.b = v; }); break;
            case AnimProperty::ColorA: color([v](Color& c) { c.a = v; }); break;
            case AnimProperty::Fill:
                if (auto* img = o->Get<Image>()) img->SetFillAmount(v);
                break;
            // Values between keys are interpolated, so a threshold turns them into on or off: keys
            // [0, 0] and [1, 1] switch the object on at 0.5.
            case AnimProperty::Active: o->SetActive(v >= 0.5f); break;
        }
    }
}

}  // namespace core
