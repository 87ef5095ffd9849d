// Building scenes from their files.
//
// Scene file:  {"canvas": [w, h], "template": "OtherScene", "objects": [OBJECT...],
//               "overrides": {"Path/To/Object": PATCH}, "remove": ["Path/To/Object"]}
// OBJECT:      {"name", "tag", "active", "rect": {...}, "text": {...}, "image": {...},
//               "button": {...}, "grid": {...}, "slider": {...}, "animation": {...},
//               "animator": {...}, "sound": {...}, "selection": {...},
//               "scripts": [{"type": "ZEVLoadLevel", "fields": {...}}], "children": [OBJECT...]}
//              (each script type once), or a prefab instance: {"prefab": "Name", ...the same keys
//               on top of the prefab's root..., "overrides": {"Child/Path": PATCH}}, named by
//               its own "name" or else the prefab root's
// PATCH:       the keys of OBJECT; components and script fields merge into what is there,
//              "scripts" may also be {"Type": {fields}}, "children" are added.
// Object paths in values are resolved from the roots of the scene in a scene file, and from the
// prefab's root in a prefab file ("." is the root itself), hidden objects included.
// Colours are [r, g, b], [r, g, b, a] with channels from 0 to 1, or "#rrggbb[aa]". A template or
// prefab that comes back to itself is an error, as is nesting more than 16 deep.
#include "core/SceneFile.hpp"

#include <algorithm>
#include <functional>
#include <set>

#include "core/Engine.hpp"
#include "core/Limits.hpp"

namespace core {

// ---- component field tables ----

template <>
struct EnumNames<TextAlign> {
    // These spellings are the values content files use for "alignment", so renaming one here
    // breaks the files that already contain it.
    static constexpr std::pair<const char*, TextAlign> values[] = {
        {"upperLeft", TextAlign::UpperLeft}, {"upper", TextAlign::Upper},
        {"upperRight", TextAlign::UpperRight}, {"left", TextAlign::Left},
        {"center", TextAlign::Center}, {"right", TextAlign::Right},
        {"lowerLeft", TextAlign::LowerLeft}, {"lower", TextAlign::Lower},
        {"lowerRight", TextAlign::LowerRight}};
};
template <>
struct EnumNames<ImageType> {
    static constexpr std::pair<const char*, ImageType> values[] = {{"simple", ImageType::Simple},
                                                                   {"filled", ImageType::Filled}};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr std::pair<const char*, FillMethod> values[] = {
        {"horizontal", FillMethod::Horizontal},
        {"vertical", FillMethod::Vertical},
        {"radial360", FillMethod::Radial360}};
};

// A binding in a scene file: {"target": PATH, "script": TYPE, "op": NAME, "arg": VALUE}, or
// {"target": PATH, "op": "SetActive", "arg": true|false} to show or hide the target.
struct BindingResolver {
    virtual ~BindingResolver() = default;
    virtual const ScriptType* FindScriptType(const std::string& name) = 0;
    // Asked while a binding is parsed: true means the event hands its own value to the operation,
    // so a one-argument operation may leave out "arg".
    virtual bool EventPassesValue() const = 0;
};

namespace {

class Builder;

// Starts a component's table with the shared "enabled" key, then lets the callback add the rest.
// RectFields does not go through here, so "rect" has no "enabled" key.
template <class C>
FieldTable<C> MakeTable(std::function<void(FieldTable<C>&)> fill) {
    FieldTable<C> t;
    t.Add("enabled", &Component::enabled);
    fill(t);
    return t;
}

// The table is built on the first call and then lives until the program ends. PatchComponent
// relies on that: its queued steps keep a reference to the table and use it after the call has
// returned. The other tables handed to PatchComponent follow the same pattern, and a new one must
// too.
const FieldTable<Text>& TextFields() {
    static const auto t = MakeTable<Text>([](auto& t) {
        t.Add("text", &Text::text);
        t.Add("font", &Text::font);
        t.Add("fontSize", &Text::fontSize);
        t.Add("bestFit", &Text::bestFit);
        t.Add("minFontSize", &Text::minFontSize);
        t.Add("color", &Text::color);
        t.Add("alignment", &Text::alignment);
        t.Add("raycastTarget", &Text::raycastTarget);
    });
    return t;
}

const FieldTable<Image>& ImageFields() {
    static const auto t = MakeTable<Image>([](auto& t) {
        t.Add("picture", &Image::picture);
        t.Add("color", &Image::color);
        t.Add("type", &Image::type);
        t.Add("fillMethod", &Image::fillMethod);
        t.Add("fillOrigin", &Image::fillOrigin);
        t.Add("fillAmount", &Image::fillAmount);
        t.Add("fillClockwise", &Image::fillClockwise);
        t.Add("preserveAspect", &Image::preserveAspect);
        t.Add("raycastTarget", &Image::raycastTarget);
        t.Add("sliceBorder", &Image::sliceBorder);
        t.Add("clipChildren", &Image::clipChildren);
        t.Add("clipTo", &Image::clipTo);
    });
    return t;
}

}  // namespace

// This specialization has to be declared before the tables whose fields hold bindings, because
// adding such a field makes the compiler need these traits. The body of Parse can wait until the
// end of the file.
template <>
struct FieldTraits<Binding> {
    static const char* Expected() {
        return "a binding {\"target\": path, \"script\": type, \"op\": name, \"arg\": value}";
    }
    static void Parse(const Json& j, Binding& out, const LoadContext& c);
    static Binding Copy(const Binding& b) { return b; }
    // Points the target at its counterpart in the remapped tree. The argument is remapped just
    // when the operation says how; a SetActive binding has an argument but no operation, which is
    // why op is tested before it is used.
    static void Remap(Binding& b, const RefRemap& m) {
        b.target = m.Map(b.target);
        if (b.hasArg && b.op && b.op->remapArg) b.op->remapArg(b.arg, m);
    }
};

namespace {

const FieldTable<Button>& ButtonFields() {
    static const auto t = MakeTable<Button>([](auto& t) {
        t.Add("interactable", &Button::interactable);
        t.Add("navigation", &Button::navigation);
        t.Add("onClick", &Button::onClick);
    });
    return t;
}

const FieldTable<GridLayout>& GridFields() {
    static const auto t = MakeTable<GridLayout>([](auto& t) {
        t.Add("cellSize", &GridLayout::cellSize);
        t.Add("spacing", &GridLayout::spacing);
        t.Add("columns", &GridLayout::columns);
    });
    return t;
}

}  // namespace

// The slider's value gets a hand-made entry here, because it must be stored raw instead of passing
// through SetValueWithoutNotify.
struct ComponentFields {
    static const FieldTable<Slider>& SliderFields() {
        static const auto t = MakeTable<Slider>([](auto& t) {
            t.Add("minValue", &Slider::minValue);
            t.Add("maxValue", &Slider::maxValue);
            t.Add("wholeNumbers", &Slider::wholeNumbers);
            t.Add("interactable", &Slider::interactable);
            t.Add("onValueChanged", &Slider::onValueChanged);
            t.Add("handleRect", &Slider::handleRect);
            t.Add("fillRect", &Slider::fillRect);
            // Writes value_ without clamping, since the limits may still change. If a prefab sets
            // "value" to 7 and an override later raises "maxValue" to 10, the 7 has to survive
            // until then. FinishComponents applies the limits once the queue has been worked
            // through.
            typename FieldTable<Slider>::Entry value;
            value.name = "value";
            value.expected = "a number";
            value.parse = [](Slider& s, const Json& j, const LoadContext& c) {
                FieldTraits<float>::Parse(j, s.value_, c);
            };
            value.copy = [](Slider& dst, const Slider& src) { dst.value_ = src.value_; };
            // A number refers to no object, so there is nothing to map.
            value.remap = [](Slider&, const RefRemap&) {};
            t.AddEntry(std::move(value));
        });
        return t;
    }
};

namespace {

const FieldTable<AnimationPlayer>& AnimationFields() {
    static const auto t = MakeTable<AnimationPlayer>([](auto& t) {
        // Parsing stores the clip keys; the clip data is fetched later, in FinishComponents.
        t.Add("clips", &AnimationPlayer::clips);
        t.Add("defaultClip", &AnimationPlayer::defaultClip);
        t.Add("playAutomatically", &AnimationPlayer::playAutomatically);
    });
    return t;
}

const FieldTable<AnimationStateMachine>& AnimatorFields() {
    static const auto t = MakeTable<AnimationStateMachine>([](auto& t) {
        t.Add("states", &AnimationStateMachine::states);
        t.Add("defaultState", &AnimationStateMachine::defaultState);
        t.Add("speed", &AnimationStateMachine::speed);
    });
    return t;
}

const FieldTable<SoundSource>& SoundFields() {
    static const auto t = MakeTable<SoundSource>([](auto& t) {
        t.Add("clip", &SoundSource::clip);
        t.Add("volume", &SoundSource::volume);
        t.Add("pitch", &SoundSource::pitch);
        t.Add("loop", &SoundSource::loop);
        t.Add("playOnAwake", &SoundSource::playOnAwake);
        t.Add("mute", &SoundSource::mute);
    });
    return t;
}

const FieldTable<Selection>& SelectionFields() {
    static const auto t =
        MakeTable<Selection>([](auto& t) {
            t.Add("firstSelected", &Selection::firstSelected);
            t.Add("showSelection", &Selection::showSelection);
        });
    return t;
}

// The file's names differ from the members here: "position" is anchoredPosition and "size" is
// sizeDelta. ApplyPatch reads these fields at once instead of queuing them, so they take effect
// while the tree is still being built.
const FieldTable<RectTransform>& RectFields() {
    static const FieldTable<RectTransform> t = [] {
        FieldTable<RectTransform> t;
        t.Add("anchorMin", &RectTransform::anchorMin);
        t.Add("anchorMax", &RectTransform::anchorMax);
        t.Add("pivot", &RectTransform::pivot);
        t.Add("position", &RectTransform::anchoredPosition);
        t.Add("size", &RectTransform::sizeDelta);
        t.Add("scale", &RectTransform::localScale);
        t.Add("rotation", &RectTransform::localRotation);
        return t;
    }();
    return t;
}

// Where values of one file resolve their object paths: the scene's roots, or a prefab root.
struct Scope {
    // The origin of the document, which error messages name as the place of the fault.
    std::string file;
    Object* root = nullptr;  // nullptr: the scene
};

// A field assignment waiting until every object of the scene exists.
struct Pending {
    // Parses one JSON object into one component or script. It holds references into the documents
    // kept by the Builder, so it must run while that Builder exists.
    std::function<void(const LoadContext&)> apply;
    // Finish makes this the current scope before calling apply, so paths resolve as the file that
    // wrote them means them.
    Scope scope;
    LoadContext where;
    ObjectRef object;  // whose values these are; skipped when "remove" took it out
};

// Templates and prefabs deeper than this are surely a mistake, even without a loop.
constexpr std::size_t kMaxChain = limits::kMaxTemplateNesting;

// Spells out a loop for an error message: names {"A", "B"} with next "A" give "A -> B -> A".
std::string Chain(const std::vector<std::string>& names, const std::string& next) {
    std::string out;
    for (const auto& n : names) out += n + " -> ";
    return out + next;
}

// One list serves objects, prefab roots, instances and patches. It therefore lets "prefab" and
// "overrides" through everywhere, and the callers reject them where they do not belong, with a
// message of their own.
const std::set<std::string>& ObjectKeys() {
    static const std::set<std::string> keys = {
        "name", "tag", "active", "rect", "text", "image", "button", "grid", "slider", "animation",
        "animator", "sound", "selection", "scripts", "children", "prefab", "overrides"};
    return keys;
}

// Joins the keys in the set's sorted order, so {"type", "fields"} reads "fields, type".
std::string KeyList(const std::set<std::string>& keys) {
    std::string out;
    for (const auto& k : keys) out += (out.empty() ? "" : ", ") + k;
    return out;
}

// Loads one scene in two phases. BuildTopScene creates the objects, components and scripts and
// queues their field values; Finish then assigns those values, so a path may name an object that
// appears later in the file or in another file. It is also the resolver that the field parsers
// call back into for objects, assets and script types.
class Builder : public LoadContext::Resolver, public BindingResolver {
public:
    explicit Builder(Engine& engine) : engine_(engine), world_(engine.GetWorld()) {}

    // Returns the reference canvas size. The objects themselves end up among the world's staged
    // roots. Field values are not yet set when this returns; Finish has to follow.
    Vec2 BuildTopScene(const std::string& name) {
        auto doc = engine_.GetResources().Scene(name);
        if (!doc) throw LoadError(name, "", "no scene named " + QuoteText(name) + " in the content");
        return BuildSceneFile(name, *doc);
    }

    // Calls itself for the template first, so the template's objects are already among the staged
    // roots when this scene's own parts are read. Then come the scene's objects, its overrides and
    // its removals, in that order: overrides can reach both inherited and new objects, and a
    // removal works on the finished tree.
    Vec2 BuildSceneFile(const std::string& name, const Resources::Document& doc) {
        // Pushed before the template is looked at, so a scene that names itself is caught as well:
        // "A" with template "A" fails with "A -> A".
        templateChain_.push_back(name);
        // Kept for the whole build because queued field values refer into it after this function
        // has returned.
        const Json& j = Keep(ParseText(doc.text, doc.origin));
        Scope scope{doc.origin, nullptr};
        LoadContext root = Ctx(scope, "");
        static const std::set<std::string> sceneKeys = {"canvas", "template", "objects", "overrides",
                                                        "remove"};
        if (!j.is_object()) root.Expected("a scene object", j);
        CheckKeys(j, sceneKeys, root, "scene");
        // The reference canvas, unless the scene or its template declares another.
        Vec2 canvas{1280.0f, 720.0f};
        if (j.contains("template")) {
            LoadContext c = root.Child("template");
            if (!j["template"].is_string()) c.Expected("the name of a template scene", j["template"]);
            std::string base = j["template"].get<std::string>();
            if (std::find(templateChain_.begin(), templateChain_.end(), base) != templateChain_.end()) {
                c.Fail("template loop: " + Chain(templateChain_, base));
            }
            // The chain already includes the current scene, so up to kMaxChain scene files can be
            // stacked, and the next one fails.
            if (templateChain_.size() >= kMaxChain) {
                c.Fail("templates nest more than " + std::to_string(kMaxChain) + " deep");
            }
            auto baseDoc = engine_.GetResources().Scene(base);
            if (!baseDoc) c.Fail("no scene named " + QuoteText(base) + " in the content");
            // The template's canvas is inherited here and replaced below if this scene declares
            // its own.
            canvas = BuildSceneFile(base, *baseDoc);
        }
        if (j.contains("canvas")) {
            LoadContext c = root.Child("canvas");
            FieldTraits<Vec2>::Parse(j["canvas"], canvas, c);
            // Both sides must be positive: [1280, 0] is rejected. Putting the negation around the
            // whole test makes a NaN fail too.
            if (!(canvas.x > 0 && canvas.y > 0)) c.Expected("a canvas size [w, h] above 0", j["canvas"]);
        }
        if (j.contains("objects")) {
            LoadContext c = root.Child("objects");
            if (!j["objects"].is_array()) c.Expected("an array of objects", j["objects"]);
            for (std::size_t i = 0; i < j["objects"].size(); ++i) {
                // A null parent makes the object a root of the scene.
                BuildObject(j["objects"][i], nullptr, scope, c.Child(i));
            }
        }
        if (j.contains("overrides")) ApplyOverrides(j["overrides"], nullptr, scope, root.Child("overrides"));
        if (j.contains("remove")) {
            LoadContext c = root.Child("remove");
            const Json& list = j["remove"];
            if (!list.is_array()) c.Expected("an array of object paths", list);
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (!list[i].is_string()) c.Child(i).Expected("an object path", list[i]);
                // Paths are looked up one at a time, after the earlier removals have taken effect.
                // Listing "Panel/Row" and then "Panel/Row/Icon" therefore fails at the second
                // entry, unless another object answers to that path.
                Object* target = ResolveIn(nullptr, list[i].get<std::string>());
                if (!target) c.Child(i).Fail("no object at path " + QuoteText(list[i].get_ref<const std::string&>()));
                world_.DetachFromParent(*target);
                // Remembered so that FreeDetached can release it; from here on InScene is false
                // for the object and for what hangs below it, and Finish skips their queued
                // values.
                detached_.push_back(target->Ref());
            }
        }
        templateChain_.pop_back();
        return canvas;
    }

    // Call once, after BuildTopScene has returned. The order matters: values are assigned first,
    // FinishComponents then works from the final values, and the removed objects are freed last.
    void Finish() {
        // Field values, in the order they were written: a template first, its overrides after.
        // Values of removed objects are not read: what they point at may have gone with them.
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            Pending& p = pending_[i];
            if (!p.apply || !InScene(p.object)) continue;
            // ResolveObject reads this member, so it has to be set before the step runs.
            currentScope_ = p.scope;
            p.apply(p.where);
        }
        FinishComponents();
        FreeDetached();
    }

    // Objects taken out by "remove" hang in no tree, so the staging area cannot free them.
    void FreeDetached() {
        // Also runs when a load fails. A reference whose object is already gone gives null and is
        // skipped, and clearing the list afterwards makes a second call harmless.
        for (ObjectRef ref : detached_) {
            if (Object* o = ref.Get()) world_.FreeDetachedStaged(*o);
        }
        detached_.clear();
    }

    // LoadContext::Resolver
    ObjectRef ResolveObject(std::string_view path, const std::string&) override {
        // A path that leads nowhere gives an empty reference instead of an exception, leaving it
        // to the caller to report the problem with its own context.
        Object* o = ResolveIn(currentScope_.root, path);
        return o ? o->Ref() : ObjectRef{};
    }
    bool HasAsset(AssetKind kind, const std::string& key) override {
        return engine_.GetResources().Has(kind, key);
    }
    Engine* GetEngine() override { return &engine_; }
    // BindingResolver
    const ScriptType* FindScriptType(const std::string& name) override {
        return engine_.Scripts().Find(name);
    }
    // PatchComponent's queued steps set this just before parsing a component: true for a Slider,
    // false for the other kinds.
    bool EventPassesValue() const override { return eventPassesValue_; }
    void SetEventPassesValue(bool v) { eventPassesValue_ = v; }

private:
    // The context carries this Builder as its resolver, which is how a field parser deep inside a
    // table gets back to it.
    LoadContext Ctx(const Scope& scope, const std::string& path) {
        return LoadContext(*this, scope.file, path);
    }

    // The pending field values point into the parsed documents, so they live as long as the build.
    Json& Keep(Json document) {
        // Each document sits in its own allocation, so the returned reference stays valid when the
        // vector grows. Holding Json values directly in the vector would move them and leave the
        // queued steps with dangling references.
        documents_.push_back(std::make_unique<Json>(std::move(document)));
        return *documents_.back();
    }

    Json ParseText(const std::string& text, const std::string& origin) { return ParseContentJson(text, origin); }

    // Makes a misspelt key an error instead of silently ignoring it. Callers check that j is an
    // object before they get here.
    static void CheckKeys(const Json& j, const std::set<std::string>& keys, const LoadContext& c,
                          const char* what) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!keys.count(it.key())) {
                c.Child(it.key()).Fail("unknown key " + QuoteText(it.key()) + " of " + what +
                                       " (keys: " + KeyList(keys) + ")");
            }
        }
    }

    // With a root, "" and "." mean the root itself, and "./A/B" is the same as "A/B". Without one,
    // the first part of the path must be the name of a scene root, and "." has no special meaning.
    // Returns null when nothing matches.
    Object* ResolveIn(Object* root, std::string_view path) {
        if (root) {
            if (path.empty() || path == ".") return root;
            if (path.substr(0, 2) == "./") path.remove_prefix(2);
            return root->Find(path);
        }
        std::size_t slash = path.find('/');
        // Without a slash, find gives npos and substr takes the whole path, so "Menu" is compared
        // as it stands.
        std::string_view first = path.substr(0, slash);
        for (Object* r : stagedRoots()) {
            if (r->Name() != first) continue;
            if (slash == std::string_view::npos) return r;
            // Roots may share a name. For "Menu/Play", a first "Menu" without a "Play" does not
            // end the search; the next "Menu" is tried.
            if (Object* found = r->Find(path.substr(slash + 1))) return found;
        }
        return nullptr;
    }

    const std::vector<Object*>& stagedRoots() { return world_.StagedRoots(); }

    // Climbs to the topmost ancestor and checks that it is a staged root. This also rules out the
    // descendants of a removed object, which still have a parent but no longer reach the scene.
    bool InScene(ObjectRef ref) {
        Object* o = ref.Get();
        if (!o) return false;
        while (o->Parent()) o = o->Parent();
        const auto& roots = stagedRoots();
        return std::find(roots.begin(), roots.end(), o) != roots.end();
    }

    // Children of children are counted across files: a prefab's tree hangs below the object of
    // the instance, and overrides add children to objects of any depth.
    Object& NewObject(Object* parent, const LoadContext& c) {
        // Counts the ancestors the new object would have and stops at the limit. With a limit of
        // 3, an object with two ancestors is allowed and one with three fails. A null parent
        // counts as zero.
        std::size_t levels = 0;
        for (const Object* o = parent; o && levels < limits::kMaxNesting; o = o->Parent()) ++levels;
        if (levels >= limits::kMaxNesting) {
            c.Fail("objects nest more than " + std::to_string(limits::kMaxNesting) + " deep");
        }
        // Created without a name; the ApplyPatch call that follows fills it in.
        return world_.Create("", parent);
    }

    void BuildObject(const Json& j, Object* parent, const Scope& scope, const LoadContext& c) {
        if (!j.is_object()) c.Expected("an object", j);
        CheckKeys(j, ObjectKeys(), c, "an object");
        // Handled before the check for "name", because an instance may take its name from the
        // prefab's root.
        if (j.contains("prefab")) {
            BuildPrefabInstance(j, parent, scope, c);
            return;
        }
        if (j.contains("overrides")) c.Child("overrides").Fail("\"overrides\" belongs to prefab instances");
        Object& o = NewObject(parent, c);
        if (!j.contains("name")) c.Fail("an object needs a \"name\"");
        ApplyPatch(j, o, scope, c);
    }

    // Applies three layers to one object: the prefab's root, the instance's own keys, then the
    // instance's overrides. Later layers win key by key. If the prefab's text has "fontSize" 20
    // and a colour, and the instance gives "fontSize" 24, the result is 24 in the prefab's colour.
    void BuildPrefabInstance(const Json& j, Object* parent, const Scope& scope, const LoadContext& c) {
        LoadContext pc = c.Child("prefab");
        if (!j["prefab"].is_string()) pc.Expected("the name of a prefab", j["prefab"]);
        std::string name = j["prefab"].get<std::string>();
        if (std::find(prefabChain_.begin(), prefabChain_.end(), name) != prefabChain_.end()) {
            pc.Fail("prefab loop: " + Chain(prefabChain_, name));
        }
        if (prefabChain_.size() >= kMaxChain) pc.Fail("prefabs nest more than " + std::to_string(kMaxChain) + " deep");
        auto doc = engine_.GetResources().Prefab(name);
        if (!doc) pc.Fail("no prefab named " + QuoteText(name));
        const Json& pj = Keep(ParseText(doc->text, doc->origin));
        Object& root = NewObject(parent, c);
        // Paths inside the prefab start at this particular root, so two instances of one prefab
        // each refer to their own children.
        Scope inner{doc->origin, &root};
        LoadContext rc = Ctx(inner, "");
        if (!pj.is_object()) rc.Expected("a prefab object", pj);
        CheckKeys(pj, ObjectKeys(), rc, "an object");
        if (pj.contains("prefab") || pj.contains("overrides")) rc.Fail("a prefab's root cannot itself be a prefab instance");
        // Only the prefab's own contents are inside it: children the instance adds may be
        // instances of the same prefab.
        prefabChain_.push_back(name);
        ApplyPatch(pj, root, inner, rc);
        prefabChain_.pop_back();
        // The instance's own values go on top, resolved in the instance's file.
        Json& own = Keep(j);
        own.erase("prefab");
        own.erase("overrides");
        ApplyPatch(own, root, scope, c);
        // Checked after both layers, since either of them may supply the name.
        if (root.Name().empty()) c.Fail("a prefab instance needs a \"name\", here or in the prefab's root");
        // The keys are paths below this instance's root, but object paths within the patches
        // resolve in the file that holds the instance.
        if (j.contains("overrides")) ApplyOverrides(j["overrides"], &root, scope, c.Child("overrides"));
    }

    // A null base means paths start at the scene's roots. Each target is looked up right before
    // its patch is applied, so a rename or added children from one patch already count for the
    // paths that come after it.
    void ApplyOverrides(const Json& j, Object* base, const Scope& scope, const LoadContext& c) {
        if (!j.is_object()) c.Expected("an object of paths to patches", j);
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext oc = c.Child(it.key());
            Object* target = ResolveIn(base, it.key());
            if (!target) oc.Fail("no object at path " + QuoteText(it.key()) + " to override");
            if (!it.value().is_object()) oc.Expected("a patch object", it.value());
            CheckKeys(it.value(), ObjectKeys(), oc, "a patch");
            if (it.value().contains("prefab") || it.value().contains("overrides")) {
                oc.Fail("a patch cannot turn an object into a prefab instance");
            }
            ApplyPatch(it.value(), *target, scope, oc);
        }
    }

    // Adds or removes the component immediately but queues its field values. A missing key changes
    // nothing and null removes the component. Sharing this path between new objects and overrides
    // is what makes values merge: a later step assigns just the keys it was given.
    template <class C>
    void PatchComponent(const Json& j, const char* key, Object& o, const Scope& scope,
                        const LoadContext& c, const FieldTable<C>& table) {
        if (!j.contains(key)) return;
        LoadContext cc = c.Child(key);
        const Json& value = j[key];
        if (value.is_null()) {
            // Values queued earlier for this component are not withdrawn; if no such component is
            // there when they run, they are dropped.
            o.Remove<C>();
            return;
        }
        if (!value.is_object()) cc.Expected(std::string("the fields of a ") + key + " component", value);
        o.Add<C>();
        ObjectRef ref = o.Ref();
        // A slider's event hands over its value, so its bindings may omit "arg"; those of other
        // components may not.
        bool passesValue = std::is_same_v<C, Slider>;
        // The step outlives this call, so what it captures must too: the value lies in a kept
        // document, the table is static and the key is a string literal. The object is held as a
        // reference that can be tested, and the component is looked up afresh when the step runs.
        pending_.push_back({[this, ref, &table, &value, key, passesValue](const LoadContext& ctx) {
                                C* component = ref.Get() ? ref.Get()->template Get<C>() : nullptr;
                                if (!component) return;
                                SetEventPassesValue(passesValue);
                                table.ParseObject(*component, value, ctx, std::string(key) + " component");
                            },
                            scope, cc, ref});
    }

    // Accepts both forms of "scripts", the array and the object keyed by type, and brings them to
    // the same steps in fieldsOf.
    void PatchScripts(const Json& value, Object& o, const Scope& scope, const LoadContext& c) {
        // Errors about the script type are reported at tc and errors about its values at fc; the
        // object form has one place for both.
        auto fieldsOf = [&](const std::string& typeName, const Json& fields, const LoadContext& tc,
                            const LoadContext& fc) {
            const ScriptType* type = engine_.Scripts().Find(typeName);
            if (!type) {
                std::string known;
                for (const auto& n : engine_.Scripts().Names()) known += (known.empty() ? "" : ", ") + n;
                tc.Fail("unknown script " + QuoteText(typeName) + " (scripts: " + known + ")");
            }
            // A script that is already there, for instance from the prefab, is kept and gets the
            // new values on top. Creating missing ones now, before the queue runs, lets a binding
            // find a script on an object built later.
            if (!o.GetScript(*type)) {
                // A script's constructor is the game's code: what it throws stops this load only.
                try {
                    o.AddScript(*type);
                } catch (const std::exception& e) {
                    tc.Fail(typeName + " could not be made: " + e.what());
                }
            }
            // No values is fine: the script is added and keeps the defaults its constructor gave
            // it.
            if (fields.is_null()) return;
            if (!fields.is_object()) fc.Expected("an object of field values", fields);
            ObjectRef ref = o.Ref();
            pending_.push_back({[ref, type, &fields](const LoadContext& ctx) {
                                    Object* obj = ref.Get();
                                    Script* s = obj ? obj->GetScript(*type) : nullptr;
                                    if (s) type->fields.ParseObject(*s, fields, ctx, type->name);
                                },
                                scope, fc, ref});
        };
        if (value.is_array()) {
            // Covers this one array. The same type in a prefab and again in its instance is a
            // merge, not a duplicate.
            std::set<std::string> listed;
            for (std::size_t i = 0; i < value.size(); ++i) {
                LoadContext sc = c.Child(i);
                const Json& s = value[i];
                if (!s.is_object()) sc.Expected("a script {\"type\": name, \"fields\": {...}}", s);
                CheckKeys(s, {"type", "fields"}, sc, "a script");
                if (!s.contains("type") || !s["type"].is_string()) {
                    sc.Child("type").Expected("the name of a script class", s.value("type", Json()));
                }
                // Entries of one type merge into one script, so a second would quietly
                // overwrite the first one's fields.
                const std::string& typeName = s["type"].get_ref<const std::string&>();
                if (!listed.insert(typeName).second) {
                    sc.Child("type").Fail(typeName + " is listed twice; an object carries one script of each type");
                }
                // Must be a named const object. Both branches of the conditional below are then
                // lvalues of the same type, so fieldsOf gets a reference into the document itself.
                // A temporary here would turn the result into a copy, and the queued step would
                // refer to something already destroyed.
                static const Json kNoFields;
                fieldsOf(typeName, s.contains("fields") ? s["fields"] : kNoFields, sc.Child("type"),
                         sc.Child("fields"));
            }
        } else if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it) {
                LoadContext sc = c.Child(it.key());
                fieldsOf(it.key(), it.value(), sc, sc);
            }
        } else {
            c.Expected("an array of scripts, or an object of script types to field values", value);
        }
    }

    // Used for new objects, prefab roots and overrides alike; keys that are absent leave the
    // object as it is. Name, tag, active state and rect change at once, component and script
    // values are queued, and children are built in place.
    void ApplyPatch(const Json& j, Object& o, const Scope& scope, const LoadContext& c) {
        if (j.contains("name")) {
            LoadContext nc = c.Child("name");
            if (!j["name"].is_string() || j["name"].get<std::string>().empty()) {
                nc.Expected("a name", j["name"]);
            }
            // ResolveIn splits paths at the slash, so a root named "A/B" would be looked up as "B"
            // inside "A".
            if (j["name"].get<std::string>().find('/') != std::string::npos) {
                nc.Fail("an object's name cannot hold a slash");
            }
            o.SetName(j["name"].get<std::string>());
        }
        if (j.contains("tag")) {
            std::string tag;
            FieldTraits<std::string>::Parse(j["tag"], tag, c.Child("tag"));
            o.SetTag(tag);
        }
        if (j.contains("active")) {
            bool active = true;
            FieldTraits<bool>::Parse(j["active"], active, c.Child("active"));
            o.SetActive(active);
        }
        if (j.contains("rect")) RectFields().ParseObject(o.Rect(), j["rect"], c.Child("rect"), "rect");
        PatchComponent(j, "text", o, scope, c, TextFields());
        PatchComponent(j, "image", o, scope, c, ImageFields());
        PatchComponent(j, "button", o, scope, c, ButtonFields());
        PatchComponent(j, "grid", o, scope, c, GridFields());
        PatchComponent(j, "slider", o, scope, c, ComponentFields::SliderFields());
        PatchComponent(j, "animation", o, scope, c, AnimationFields());
        PatchComponent(j, "animator", o, scope, c, AnimatorFields());
        PatchComponent(j, "sound", o, scope, c, SoundFields());
        PatchComponent(j, "selection", o, scope, c, SelectionFields());
        if (j.contains("scripts")) PatchScripts(j["scripts"], o, scope, c.Child("scripts"));
        if (j.contains("children")) {
            LoadContext cc = c.Child("children");
            if (!j["children"].is_array()) cc.Expected("an array of objects", j["children"]);
            for (std::size_t i = 0; i < j["children"].size(); ++i) {
                // Children are added to those already there, so an override can extend a list
                // inherited from a prefab or template but not replace it.
                BuildObject(j["children"][i], &o, scope, cc.Child(i));
            }
        }
    }

    // Component state that depends on all of its fields: clip data, slider values.
    void FinishComponents() {
        // Gathers the objects before any hook runs, so the walk is over by the time script code
        // gets control. The stack visits the last child first: a root with children A and B is
        // processed as root, B, A. Do not rely on file order here. Removed objects are not
        // reached.
        std::vector<Object*> all;
        for (Object* root : stagedRoots()) {
            std::vector<Object*> stack{root};
            while (!stack.empty()) {
                Object* o = stack.back();
                stack.pop_back();
                all.push_back(o);
                for (Object* ch : o->Children()) stack.push_back(ch);
            }
        }
        Resources& res = engine_.GetResources();
        for (Object* o : all) {
            for (const auto& script : o->Scripts()) {
                // At this point the queued field values are in place, for other objects as well.
                // The clips of this object's own player and state machine are bound after the
                // hook, so the hook cannot count on them.
                if (script->Type().afterLoad) script->Type().afterLoad(*script);
            }
            // Its fields may have come in any order, from several patches: clamp once at the end.
            if (auto* slider = o->Get<Slider>()) slider->SetValueWithoutNotify(slider->Value());
            if (auto* player = o->Get<AnimationPlayer>()) {
                std::vector<const AnimationClip*> loaded;
                for (const auto& clip : player->clips) {
                    // Empty entries in the list are skipped.
                    if (clip) loaded.push_back(&res.Clip(clip.key));
                }
                if (player->defaultClip) {
                    bool listed = false;
                    for (const auto& clip : player->clips) listed = listed || clip == player->defaultClip;
                    // A default clip missing from "clips" is loaded as well: clips [Idle] with
                    // default Open binds Idle and Open. If it is already listed, it is not added
                    // twice.
                    if (!listed) loaded.push_back(&res.Clip(player->defaultClip.key));
                }
                player->Bind(loaded);
            }
            if (auto* sm = o->Get<AnimationStateMachine>()) {
                std::map<std::string, const AnimationClip*> loaded;
                for (const auto& state : sm->states) {
                    // Keyed by state name: a state without a clip gets no entry, and of two states
                    // with the same name the later one's clip is kept.
                    if (state.clip) loaded[state.name] = &res.Clip(state.clip.key);
                }
                sm->Bind(loaded);
            }
        }
    }

    Engine& engine_;
    World& world_;
    std::vector<ObjectRef> detached_;
    // The order is significant, since later steps overwrite what earlier ones assigned.
    std::vector<Pending> pending_;
    std::vector<std::unique_ptr<Json>> documents_;
    std::vector<std::string> templateChain_;  // the scene being built, and the templates below it
    std::vector<std::string> prefabChain_;    // prefabs whose contents are being built
    // Meaningful while Finish works through the queue; building the tree passes its scope along as
    // a parameter instead.
    Scope currentScope_;
    bool eventPassesValue_ = false;
};

}  // namespace

// Runs from the queue, when the objects and scripts of the scene exist, so the target and its
// script can be checked here instead of failing on a click. The result is assembled in a local and
// moved to out at the end, so an error leaves out as it was.
void FieldTraits<Binding>::Parse(const Json& j, Binding& out, const LoadContext& c) {
    if (!j.is_object()) c.Expected(Expected(), j);
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "target" && it.key() != "script" && it.key() != "op" && it.key() != "arg") {
            c.Child(it.key()).Fail("unknown key " + QuoteText(it.key()) + " of a binding (keys: arg, op, script, target)");
        }
    }
    // The Builder implements both resolver interfaces, which makes this cast work. With another
    // kind of resolver it throws std::bad_cast.
    auto& resolver = dynamic_cast<BindingResolver&>(c.GetResolver());
    Binding b;
    if (!j.contains("target")) c.Fail("a binding needs a \"target\" object path");
    FieldTraits<ObjectRef>::Parse(j["target"], b.target, c.Child("target"));
    if (!b.target) c.Child("target").Expected("an object path", j["target"]);
    // Applies just when "script" is absent. With a script given, "SetActive" is looked up among
    // that script's operations like any other name. A missing "op" reads as null here and does not
    // match.
    if (!j.contains("script") && j.value("op", Json()) == "SetActive") {
        // Showing or hiding an object needs no script of its own.
        if (!j.contains("arg") || !j["arg"].is_boolean()) c.Child("arg").Expected("true or false", j.value("arg", Json()));
        // The script type and operation stay unset in this form; objectOp tells the two forms
        // apart.
        b.objectOp = Binding::ObjectOp::SetActive;
        b.arg = j["arg"].get<bool>();
        b.hasArg = true;
        out = std::move(b);
        return;
    }
    LoadContext sc = c.Child("script");
    if (!j.contains("script") || !j["script"].is_string()) {
        // value() supplies null for a missing key, so a missing name and one of the wrong type
        // share this message.
        sc.Expected("the name of a script class", j.value("script", Json()));
    }
    std::string typeName = j["script"].get<std::string>();
    b.type = resolver.FindScriptType(typeName);
    if (!b.type) sc.Fail("unknown script " + QuoteText(typeName));
    if (!b.target->GetScript(*b.type)) {
        sc.Fail("object " + QuoteText(b.target->Path()) + " has no " + typeName + " script");
    }
    LoadContext oc = c.Child("op");
    if (!j.contains("op") || !j["op"].is_string()) oc.Expected("the name of an operation", j.value("op", Json()));
    std::string opName = j["op"].get<std::string>();
    b.op = b.type->FindOp(opName);
    if (!b.op) oc.Fail("unknown operation " + QuoteText(opName) + " of " + typeName + " (operations: " + b.type->OpNames() + ")");
    // An argument in the file is parsed now and used even for a slider. Without one, an operation
    // that takes no argument is fine, a button's one-argument operation is an error, and a
    // slider's must be able to take a number.
    if (j.contains("arg")) {
        if (b.op->arity == 0) c.Child("arg").Fail(typeName + "." + opName + " takes no argument");
        b.arg = b.op->parseArg(j["arg"], c.Child("arg"));
        b.hasArg = true;
    } else if (b.op->arity == 1 && !resolver.EventPassesValue()) {
        c.Fail(typeName + "." + opName + " takes an argument: expected \"arg\" with " + b.op->argExpected);
    } else if (b.op->arity == 1) {
        // The slider hands over its value as a number; an op that takes anything else would
        // fail on every change, far from this line of the file.
        try {
            // A trial run with 0 whose result is thrown away: an operation that expects text, say,
            // rejects the number here, and the error is reported at "op".
            b.op->parseArg(Json(0), c);
        } catch (const LoadError&) {
            oc.Fail(typeName + "." + opName + " takes " + b.op->argExpected +
                    ", but a slider passes a number (or give \"arg\")");
        }
    }
    out = std::move(b);
}

// Describes one entry of an animator's "states" array. The record is built on the first call and
// shared from then on.
const RecordType<AnimatorStateInfo>& AnimatorStateInfo::Record() {
    static const auto type = RecordType<AnimatorStateInfo>("animator state")
                                 .Field("name", &AnimatorStateInfo::name)
                                 .Field("clip", &AnimatorStateInfo::clip)
                                 .Field("next", &AnimatorStateInfo::next);
    return type;
}

// Builds the scene into the world's staging area and returns its canvas size. Failures derived
// from std::exception leave here as a LoadError. Objects still in the staged tree are then the
// engine's to discard, while those already detached by "remove" are freed here, because nothing
// else holds on to them.
Vec2 BuildScene(Engine& engine, const std::string& sceneName) {
    Builder builder(engine);
    try {
        Vec2 canvas = builder.BuildTopScene(sceneName);
        builder.Finish();
        return canvas;
    } catch (const LoadError&) {
        // This error already carries its file and path, so it is passed on unchanged.
        builder.FreeDetached();
        throw;
    } catch (const std::exception& e) {
        // The engine counts on a LoadError to throw the staged scene away.
        builder.FreeDetached();
        // There is no path to report for other exceptions, such as one thrown by a script's
        // afterLoad hook, so the scene's name stands in for the file.
        throw LoadError(sceneName, "", std::string("could not be built: ") + e.what());
    }
}

}  // namespace core
