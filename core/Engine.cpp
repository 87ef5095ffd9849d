// One run of the app and its frame loop.
#include "core/Engine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Limits.hpp"
#include "core/SceneFile.hpp"

namespace core {

namespace {
// A frame that took longer than this (a stall, a debugger) counts as this long, so timers do
// not leap and the fixed ticks do not pile up.
constexpr float kMaximumFrameTime = 1.0f / 3.0f;

void LogRoutineError(void* context, const std::string& message) {
    static_cast<Log*>(context)->Error(message);
}
}  // namespace

Engine::Engine(EngineServices services) : services_(std::move(services)), scheduler_(clock_) {
    if (!services_.preferences) services_.preferences = std::make_unique<MemoryPreferences>();
    if (!services_.profiles) services_.profiles = std::make_unique<Profiles>(log_);
    scopedPreferences_.SetStore(*services_.preferences);
    if (!services_.random) services_.random = std::make_unique<SeededRandom>(0);
    if (!services_.downloader) services_.downloader = std::make_unique<NoDownloader>();
    if (!services_.adverts) services_.adverts = std::make_unique<NoAdverts>();
    if (!services_.speech) services_.speech = std::make_unique<NoSpeech>();
    scheduler_.SetErrorSink(&LogRoutineError, &log_);
    world_ = std::make_unique<World>(*this, log_, scheduler_);
}

Engine::~Engine() {
    // The world's routines and objects go before the services they may use; the advert SDK and
    // the speech service, whose threads may still post work, before the queue they post to.
    world_.reset();
    services_.adverts.reset();
    services_.speech.reset();
    std::lock_guard lock(postedMutex_);
    posted_.clear();
}

void Engine::Step(float dt) {
    dt = std::clamp(dt, 0.0f, kMaximumFrameTime);
    RunPosted();

    // Time for this frame.
    ++time_.frameCount;
    clock_.frame = time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    if (services_.realClock) {
        time_.realtimeSinceStartup = services_.realClock();
    } else {
        manualRealTime_ += dt;
        time_.realtimeSinceStartup = manualRealTime_;
    }
    clock_.realTime = time_.realtimeSinceStartup;
    float scaled = dt * std::max(0.0f, time_.timeScale);
    // The clock is this frame's before any input is handled, so a delay that a click starts
    // counts from this frame.
    time_.time += scaled;
    clock_.scaledTime = time_.time;

    // Input for this frame, then the pointer and selection input it holds.
    input_.BeginFrame(dt);
    ProcessPointer();

    // Fixed ticks, from scaled time.
    fixedAccumulator_ += scaled;
    RunFixedTicks();

    time_.deltaTime = scaled;

    world_->StartPending();
    world_->RunFrameHooks();
    scheduler_.ResumeDue();
    RunDelayedCalls();
    AdvanceAnimations(time_.deltaTime, time_.unscaledDeltaTime);

    // End of frame.
    world_->FlushRemovals();
    world_->ApplyLayouts();
    if (sceneRequested_) {
        sceneRequested_ = false;
        // A scene that comes in is started, run for its first frame (the survivors have had
        // theirs), posed at the start of its clips and laid out before this frame is drawn: the
        // first frame on screen shows it complete.
        if (BuildAndSwap(requestedScene_)) {
            world_->StartPending();
            world_->RunFrameHooks(true);
            AdvanceAnimations(0.0f, 0.0f, true);
            world_->FlushRemovals();
            world_->ApplyLayouts();
        }
    }
}

void Engine::RunFixedTicks() {
    const double step = time_.fixedDeltaTime;
    // Whole ticks only; the rounding allowance keeps fifty frames of 0.02 s at fifty ticks.
    while (fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        time_.inFixedStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        scheduler_.ResumeFixedTick();
        time_.inFixedStep = false;
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void Engine::RunDelayedCalls() {
    // Calls made while this pass runs wait for a later pass.
    std::vector<DelayedCall> due;
    std::vector<DelayedCall> later;
    for (auto& call : invokes_) {
        if (call.due <= clock_.scaledTime + 1e-6) {
            due.push_back(call);
        } else {
            later.push_back(call);
        }
    }
    invokes_ = std::move(later);
    std::sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& call : due) {
        Object* object = call.object.Get();
        if (!object || object->IsBeingRemoved()) continue;  // dropped with its object
        CallOp(*call.script, *call.op, nullptr);
    }
}

void Engine::AdvanceAnimations(float dt, float soundDt, bool sceneOnly) {
    world_->ForEach([&](Object& o) {
        if (sceneOnly && o.Survives()) return;
        // Most objects carry none of these: look before walking up to the root.
        if (!o.Get<AnimationPlayer>() && !o.Get<AnimationStateMachine>() && !o.Get<SoundSource>()) {
            return;
        }
        if (!o.ActiveInHierarchy() || o.IsBeingRemoved()) return;
        if (auto* player = o.Get<AnimationPlayer>(); player && player->enabled) player->Advance(dt, log_);
        if (auto* sm = o.Get<AnimationStateMachine>(); sm && sm->enabled) sm->Advance(dt, log_);
        if (auto* sound = o.Get<SoundSource>(); sound && sound->IsPlaying()) {
            const Resources::Entry* e = resources_.Find(AssetKind::Sound, sound->clip.key);
            sound->Advance(soundDt, e ? e->lengthSeconds : 0.0f);
        }
    });
}

void Engine::RunPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postedMutex_);
        work.swap(posted_);
    }
    for (auto& w : work) {
        try {
            w();
        } catch (const std::exception& e) {
            log_.Error(std::string("posted work: ") + e.what());
        }
    }
}

void Engine::Post(std::function<void()> work) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(work));
}

// ---- scenes ----

void Engine::LoadScene(std::string name) {
    requestedScene_ = std::move(name);
    sceneRequested_ = true;
}

bool Engine::LoadSceneNow(const std::string& name) { return BuildAndSwap(name); }

bool Engine::BuildAndSwap(const std::string& name) {
    world_->BeginStaging();
    Vec2 canvas = canvasSize_;
    try {
        canvas = BuildScene(*this, name);
    } catch (const LoadError& e) {
        world_->DiscardStaged();
        log_.Error(std::string("Scene \"") + name + "\" was not loaded: " + e.what());
        return false;
    }
    // Routines and delayed calls of the old scene end with it; the survivors' stay.
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const DelayedCall& c) {
                                      Object* o = c.object.Get();
                                      return !o || !o->Survives();
                                  }),
                   invokes_.end());
    // What the old screen was saying ends with it, and so does what it withheld.
    StopSpeech();
    withheldWords_.clear();
    sceneName_ = name;
    ++sceneLoads_;
    canvasSize_ = canvas;
    pressedButton_ = {};
    world_->CommitStaged();
    return true;
}

void Engine::ChooseChild(int id) {
    const ChildProfile* child = id ? services_.profiles->Find(id) : nullptr;
    currentChild_ = child ? id : 0;
    scopedPreferences_.SetScope(child ? Profiles::ScopeOf(id) : std::string());
    if (child) services_.profiles->SetLast(id);
}

void Engine::OpenUrl(const std::string& url) {
    openedUrls_.push_back(url);
    if (services_.openUrl) services_.openUrl(url);
}

// ---- objects ----

std::vector<ObjectRef> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<ObjectRef> refs;
    for (Object* o : world_->FindAllWithTag(tag)) refs.push_back(o->Ref());
    return refs;
}

ObjectRef Engine::CreateObject(std::string name, ObjectRef parent) {
    return world_->Create(std::move(name), parent.Get()).Ref();
}

ObjectRef Engine::Copy(ObjectRef original, ObjectRef parent) {
    Object* o = original.Get();
    if (!o) return {};
    return world_->Copy(*o, parent.Get()).Ref();
}

void Engine::Remove(ObjectRef object) {
    if (Object* o = object.Get()) world_->Remove(*o);
}

void Engine::KeepAcrossScenes(ObjectRef object) {
    if (Object* o = object.Get()) world_->KeepAcrossScenes(*o);
}

// ---- messages and delayed calls ----

bool Engine::CallOp(Script& script, const OpInfo& op, const std::any* arg) {
    Routine routine;
    try {
        routine = op.call(script, arg);
    } catch (const std::exception& e) {
        log_.Error(script.Type().name + "." + op.name + ": " + e.what());
        return false;
    }
    if (routine) scheduler_.Start(std::move(routine), &script, script.Type().name + "." + op.name);
    return true;
}

int Engine::SendMessage(ObjectRef target, std::string_view opName, std::any arg) {
    Object* object = target.Get();
    if (!object) return 0;
    std::vector<Script*> scripts;
    scripts.reserve(object->Scripts().size());
    for (const auto& s : object->Scripts()) scripts.push_back(s.get());
    int count = 0;
    for (Script* s : scripts) {
        if (!target.Get()) break;
        const OpInfo* op = s->Type().FindOp(opName);
        if (!op) continue;
        if (op->arity == 1 && !arg.has_value()) continue;  // not this overload's shape
        CallOp(*s, *op, op->arity == 1 ? &arg : nullptr);
        ++count;
    }
    return count;
}

void Engine::Invoke(Script& script, std::string_view opName, float delay) {
    const OpInfo* op = script.Type().FindOp(opName);
    if (!op || op->arity != 0) {
        log_.Error(script.Type().name + ": no operation \"" + std::string(opName) +
                   "\" without arguments to call later");
        return;
    }
    invokes_.push_back({script.Self(), &script, op, clock_.scaledTime + std::max(0.0f, delay),
                        invokeOrder_++});
}

// ---- selection and pointer ----

Selection* Engine::CurrentSelection() const {
    Selection* found = nullptr;
    world_->ForEach([&](Object& o) {
        if (found) return;
        if (auto* s = o.Get<Selection>(); s && s->enabled && o.ActiveInHierarchy() && !o.IsBeingRemoved()) {
            found = s;
        }
    });
    return found;
}

namespace {
Vec2 Centre(const Object& o) {
    Vec2 c{0, 0};
    for (Vec2 corner : o.WorldCorners()) c = c + corner * 0.25f;
    return c;
}
}  // namespace

bool Engine::Navigable(Object& o) const {
    Button* b = o.Get<Button>();
    Slider* sl = o.Get<Slider>();
    if (!((b && b->CanBeClicked() && b->navigation) || (sl && sl->CanBeUsed()))) return false;
    // Keys reach what a finger could: a control under a screen laid over it is out of reach.
    for (Object* hit = HitTest(Centre(o)); hit; hit = hit->Parent()) {
        if (hit == &o) return true;
        if (hit->Get<Button>() || hit->Get<Slider>()) return false;
    }
    return false;
}

Object* Engine::LowestNavigable(const std::function<float(Object&)>& score) const {
    Object* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    world_->ForEach([&](Object& o) {
        if (!Navigable(o)) return;
        float s = score(o);
        if (s >= 0.0f && s < bestScore) {
            bestScore = s;
            best = &o;
        }
    });
    return best;
}

bool Engine::MoveSelection(Vec2 direction) {
    Selection* selection = CurrentSelection();
    if (!selection) return false;
    Object* from = selection->Selected().Get();
    Object* next = nullptr;
    if (!from || !from->ActiveInHierarchy()) {
        Object* first = selection->firstSelected.Get();
        if (first && first->Get<Button>() && first->Get<Button>()->CanBeClicked()) {
            next = first;
        } else {
            // Nothing named to start from: the control nearest the middle of the screen.
            Vec2 middle = canvasSize_ * 0.5f;
            next = LowestNavigable([&](Object& o) {
                Vec2 d = Centre(o) - middle;
                return d.x * d.x + d.y * d.y;
            });
        }
    } else {
        Vec2 origin = from->WorldPosition();
        float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        if (length == 0) return false;
        Vec2 dir = direction * (1.0f / length);
        next = LowestNavigable([&](Object& o) {
            if (&o == from) return -1.0f;
            Vec2 d = o.WorldPosition() - origin;
            float along = d.x * dir.x + d.y * dir.y;
            if (along <= 0.5f) return -1.0f;  // not that way
            float across = std::fabs(d.x * dir.y - d.y * dir.x);
            // Prefer what lies straight ahead: sideways distance counts double.
            return along + 2.0f * across;
        });
    }
    if (!next) return false;
    selection->SetSelected(next->Ref());
    return true;
}

bool Engine::SubmitSelection() {
    Selection* selection = CurrentSelection();
    if (!selection) return false;
    Object* target = selection->Selected().Get();
    Button* button = target ? target->Get<Button>() : nullptr;
    if (!button || !button->CanBeClicked()) return false;
    button->Click(log_);
    return true;
}

Object* Engine::HitTest(Vec2 point) const {
    Object* top = nullptr;  // the last one drawn is on top
    world_->ForEach([&](Object& o) {
        if (!o.ActiveInHierarchy() || o.IsBeingRemoved()) return;
        bool target = false;
        if (auto* img = o.Get<Image>(); img && img->enabled && img->raycastTarget) target = true;
        if (auto* txt = o.Get<Text>(); txt && txt->enabled && txt->raycastTarget) target = true;
        if (target && o.ContainsPoint(point)) top = &o;
    });
    return top;
}

Object* Engine::SliderAt(Vec2 point) const {
    for (Object* o = HitTest(point); o; o = o->Parent()) {
        if (Slider* s = o->Get<Slider>()) return s->CanBeUsed() ? o : nullptr;
        if (o->Get<Button>()) return nullptr;  // a button on the slider takes the press
    }
    return nullptr;
}

Object* Engine::ButtonAt(Vec2 point) const {
    Object* o = HitTest(point);
    while (o && !o->Get<Button>()) o = o->Parent();
    return o;
}

bool Engine::ClickAt(Vec2 point) {
    Object* hit = HitTest(point);
    Button* button = nullptr;
    for (Object* o = hit; o && !button; o = o->Parent()) {
        if (auto* b = o->Get<Button>(); b && b->enabled) button = b;
    }
    Selection* selection = CurrentSelection();
    if (!button || !button->CanBeClicked()) {
        if (selection) selection->Clear();
        return false;
    }
    if (selection) selection->SetSelected(button->object->Ref());
    button->Click(log_);
    return true;
}

void Engine::ProcessPointer() {
    for (const PointerEvent& event : input_.PointerEvents()) {
        if (event.kind != PointerEvent::Kind::Down && draggedSlider_) {
            // A slider follows the pointer that took hold of it until it lets go.
            if (Slider* slider = draggedSlider_->Get<Slider>(); slider && slider->CanBeUsed()) {
                slider->SetValue(slider->ValueAt(event.position.x), log_);
            }
            if (event.kind == PointerEvent::Kind::Up) draggedSlider_ = {};
            continue;
        }
        if (event.kind == PointerEvent::Kind::Down) {
            if (Object* owner = SliderAt(event.position)) {
                draggedSlider_ = owner->Ref();
                if (Selection* s = CurrentSelection()) s->SetSelected(owner->Ref());
                Slider* slider = owner->Get<Slider>();
                slider->SetValue(slider->ValueAt(event.position.x), log_);
                continue;
            }
            Object* owner = ButtonAt(event.position);
            pressedButton_ = owner ? owner->Ref() : ObjectRef{};
            if (!owner) {
                if (Selection* s = CurrentSelection()) s->Clear();
            }
        } else if (event.kind == PointerEvent::Kind::Up) {
            // A click is a press and a release on the same button.
            Object* owner = ButtonAt(event.position);
            Object* pressed = pressedButton_.Get();
            pressedButton_ = {};
            if (owner && owner == pressed) ClickAt(event.position);
        }
    }
    if (input_.GetButtonDown("Submit")) SubmitSelection();
    Vec2 move{0, 0};
    float h = input_.GetAxisRaw("Horizontal");
    float v = input_.GetAxisRaw("Vertical");
    if (navigationHeld_ && std::fabs(h) < 0.5f && std::fabs(v) < 0.5f) navigationHeld_ = false;
    if (!navigationHeld_ && (std::fabs(h) >= 0.5f || std::fabs(v) >= 0.5f)) {
        navigationHeld_ = true;
        move = std::fabs(h) >= std::fabs(v) ? Vec2{h > 0 ? 1.0f : -1.0f, 0} : Vec2{0, v > 0 ? 1.0f : -1.0f};
        Selection* selection = CurrentSelection();
        Object* selected = selection ? selection->Selected().Get() : nullptr;
        Slider* slider = selected ? selected->Get<Slider>() : nullptr;
        if (slider && slider->CanBeUsed() && move.x != 0) {
            slider->Step(move.x > 0 ? 1 : -1, log_);  // sideways changes the selected slider
        } else {
            MoveSelection(move);
        }
    }
}

// ---- sound ----

void Engine::AddSoundEvent(SoundEvent event) {
    if (event.kind != SoundEvent::Kind::Stop) event.volume *= listenerVolume_;
    soundEvents_.push_back(event);
    soundHistory_.push_back(std::move(event));
    if (soundHistory_.size() > limits::kMaxSoundHistory) soundHistory_.pop_front();
}

void Engine::SetListenerVolume(float volume) {
    listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (listenerVolume_ <= 0.0f) StopSpeech();
}

// ---- speech ----

namespace {
// The length of the longest start of `text` of at most `limit` bytes that ends on a character.
std::size_t CutAtCharacter(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t keep = limit;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    return keep;
}
}  // namespace

SpeechVerdict Engine::CanSay(std::string_view text) const {
    // Only what would be said counts, and a long label costs no more to judge than that.
    text = text.substr(0, CutAtCharacter(text, limits::kMaxSpeechTextBytes));
    if (!HasWords(text)) return SpeechVerdict::Empty;
    if (!services_.speech->Available()) return SpeechVerdict::Unavailable;
    if (listenerVolume_ <= 0.0f) return SpeechVerdict::Muted;
    if (HoldsWords(text, withheldWords_)) return SpeechVerdict::Withheld;
    return SpeechVerdict::Said;
}

std::uint64_t Engine::Say(std::string_view text) {
    const SpeechVerdict verdict = CanSay(text);
    if (verdict == SpeechVerdict::Empty) return 0;
    ++speechRecord_.requests;
    switch (verdict) {
        case SpeechVerdict::Muted:
            ++speechRecord_.muted;
            StopSpeech();
            return 0;
        case SpeechVerdict::Withheld: ++speechRecord_.withheld; return 0;
        case SpeechVerdict::Unavailable:
        case SpeechVerdict::Empty: return 0;
        case SpeechVerdict::Said: break;
    }
    std::string said(text.substr(0, CutAtCharacter(text, limits::kMaxSpeechTextBytes)));
    ++speechRecord_.said;
    speechRecord_.lastText = said;
    currentSpeech_ = ++lastSpeech_;
    services_.speech->Say(said);
    return currentSpeech_;
}

void Engine::StopSpeech(std::uint64_t request) {
    if (currentSpeech_ == 0 || (request != 0 && request != currentSpeech_)) return;
    currentSpeech_ = 0;
    ++speechRecord_.stops;
    services_.speech->Stop();
}

std::vector<SoundEvent> Engine::TakeSoundEvents() {
    std::vector<SoundEvent> out;
    out.swap(soundEvents_);
    return out;
}

}  // namespace core
