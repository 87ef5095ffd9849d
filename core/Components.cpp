// Behaviour of the components: clicks, layout, slider values, animation and sound state.
#include "core/Components.hpp"

#include <algorithm>
#include <cmath>

#include "core/Animation.hpp"
#include "core/Engine.hpp"
#include "core/Object.hpp"

namespace core {

// Turns clicks, slider changes, passing time and sound requests into changes on the owning object
// and calls or events handed to the engine. Buttons and sliders run their scene bindings first,
// then a copy of their run-time listeners; a binding resolves its target only when invoked, so a
// target that no longer resolves is skipped. Both animation components move their time, pose the
// object and then send the clip events passed, so an op sees the new pose. Names can play only
// after Bind or AddClip has filled the player. Layout, animation and sound use `object` without a
// null check, so it must be set first.
void Binding::Invoke(Log& log, const std::any* eventValue) const {
    Object* o = target.Get();
    if (o && objectOp == ObjectOp::SetActive) {
        // The argument must hold exactly a bool, since std::any_cast throws std::bad_any_cast for
        // any other type, an int included. This branch comes before the check on type and op
        // because it uses neither.
        o->SetActive(std::any_cast<bool>(arg));
        return;
    }
    if (!o || !type || !op) return;
    Script* script = o->GetScript(*type);
    if (!script) {
        log.Warning("A binding to " + type->name + "." + op->name + " found no such script on \"" +
                    o->Path() + "\"");
        return;
    }
    // An argument fixed in the binding wins over the event's value. Otherwise only an op of arity
    // 1 gets the event value, which is null for a click and points at the new value for a slider.
    const std::any* arg = hasArg ? &this->arg : (op->arity == 1 ? eventValue : nullptr);
    o->GetEngine().CallOp(*script, *op, arg);
}

void Image::SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

bool Button::CanBeClicked() const {
    return enabled && interactable && object && object->ActiveInHierarchy() && !object->IsBeingRemoved();
}

// Does not consult CanBeClicked, so that test is the caller's. Both lists are copied first: a
// listener that calls RemoveAllListeners would otherwise destroy the function it is running in and
// invalidate the loop.
void Button::Click(Log& log) {
    auto bound = onClick;
    auto runtime = runtime_.value;
    for (const auto& b : bound) b.Invoke(log);
    for (const auto& listener : runtime) {
        try {
            listener();
        } catch (const std::exception& e) {
            log.Error(std::string("click listener: ") + e.what());
        }
    }
}

void GridLayout::Apply() {
    std::vector<Object*> shown;
    for (Object* c : object->Children()) {
        if (c->ActiveSelf() && !c->IsBeingRemoved()) shown.push_back(c);
    }
    // What was laid out is recorded before the return for an empty grid, so ApplyIfChanged finds
    // an empty grid unchanged too and does not lay it out again on each call.
    laidOut_.clear();
    for (Object* c : shown) laidOut_.push_back(c->Ref());
    laidOutCell_ = cellSize;
    laidOutSpacing_ = spacing;
    laidOutColumns_ = columns;
    laidOutSize_ = object->Size();
    if (shown.empty()) return;
    Vec2 size = object->Size();
    int n = static_cast<int>(shown.size());
    int cols = columns;
    if (cols <= 0) {
        float step = cellSize.x + spacing.x;
        // n columns need only n - 1 gaps, so one spacing is added to the width before dividing.
        // With cells of 100 and gaps of 10, width 320 gives 330 / 110 = 3 columns, and 319 gives
        // 2.
        cols = step > 0 ? static_cast<int>(std::floor((size.x + spacing.x) / step)) : n;
    }
    cols = std::clamp(cols, 1, n);
    int rows = (n + cols - 1) / cols;
    float blockW = cols * cellSize.x + (cols - 1) * spacing.x;
    float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
    const RectTransform& own = object->Rect();
    // Cells are worked out relative to the grid's pivot. With pivot (0, 1) and size 300 x 200 the
    // centre lies at (150, -100) from it.
    Vec2 center{(0.5f - own.pivot.x) * size.x, (0.5f - own.pivot.y) * size.y};
    Vec2 topLeft = center + Vec2{-blockW / 2, blockH / 2};
    for (int i = 0; i < n; ++i) {
        int r = i / cols;
        int c = i % cols;
        Vec2 cell = topLeft + Vec2{c * (cellSize.x + spacing.x) + cellSize.x / 2,
                                   -(r * (cellSize.y + spacing.y) + cellSize.y / 2)};
        RectTransform& rect = shown[static_cast<std::size_t>(i)]->Rect();
        rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
        rect.sizeDelta = cellSize;
        // The first term turns the cell's centre into the place of the child's own pivot;
        // subtracting `center` makes it relative to the middle anchors set above. A pivot of (0,
        // 0) in a 100 x 50 cell shifts by (-50, -25).
        rect.anchoredPosition = cell + Vec2{(rect.pivot.x - 0.5f) * cellSize.x,
                                            (rect.pivot.y - 0.5f) * cellSize.y} - center;
    }
}

void GridLayout::ApplyIfChanged() {
    bool same = laidOutCell_ == cellSize && laidOutSpacing_ == spacing &&
                laidOutColumns_ == columns && laidOutSize_ == object->Size();
    if (same) {
        std::size_t k = 0;
        for (Object* c : object->Children()) {
            if (!c->ActiveSelf() || c->IsBeingRemoved()) continue;
            // The shown children are compared in order with the recorded handles, so a swap is
            // noticed as well as a new child. The count check after the loop catches children
            // missing from the end.
            if (k >= laidOut_.size() || laidOut_[k].Get() != c) {
                same = false;
                break;
            }
            ++k;
        }
        same = same && k == laidOut_.size();
    }
    if (!same) Apply();
}

float Slider::Clamp(float v) const {
    // The bounds are sorted because std::clamp is undefined when the low one exceeds the high one,
    // and minValue may be above maxValue. In the default rounding mode nearbyint takes halves to
    // even: 2.5 becomes 2 and 3.5 becomes 4.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::nearbyint(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    Follow();
}

void Slider::Follow() {
    float range = maxValue - minValue;
    // Value 2 in the range 1 to 4 gives 1/3. A range of zero would divide by zero, so it puts the
    // handle at the left.
    float t = range != 0.0f ? std::clamp((value_ - minValue) / range, 0.0f, 1.0f) : 0.0f;
    if (Object* handle = handleRect.Get()) {
        handle->Rect().anchorMin.x = t;
        handle->Rect().anchorMax.x = t;
    }
    if (Object* fill = fillRect.Get()) fill->Rect().anchorMax.x = t;
}

bool Slider::CanBeUsed() const {
    return enabled && interactable && object && object->ActiveInHierarchy() && !object->IsBeingRemoved();
}

float Slider::ValueAt(float canvasX) const {
    auto corners = object->WorldCorners();
    // Opposite corners are sorted, so a mirrored slider still has left below right. Over 440 to
    // 840 with values 1 to 4, x = 560 gives t = 0.3 and 1.9; rounding is left to SetValue.
    float left = std::min(corners[0].x, corners[2].x), right = std::max(corners[0].x, corners[2].x);
    float t = right > left ? std::clamp((canvasX - left) / (right - left), 0.0f, 1.0f) : 0.0f;
    return minValue + (maxValue - minValue) * t;
}

void Slider::Step(int direction, Log& log) {
    float step = wholeNumbers ? 1.0f : (maxValue - minValue) / 10.0f;
    SetValue(value_ + step * static_cast<float>(direction), log);
}

void Slider::SetValue(float v, Log& log) {
    float next = Clamp(v);
    // Compared after clamping and rounding, so input that lands on the stored value notifies
    // nobody. The value and the handle are updated before the calls, so listeners that read the
    // slider find the new state.
    if (next == value_) return;
    value_ = next;
    Follow();
    std::any value = value_;
    auto bound = onValueChanged;
    auto runtime = runtime_.value;
    for (const auto& b : bound) b.Invoke(log, &value);
    for (const auto& listener : runtime) {
        // As with clicks: a listener's error is logged and the others still hear the value.
        try {
            listener(value_);
        } catch (const std::exception& e) {
            log.Error(std::string("value listener: ") + e.what());
        }
    }
}

// ---- animation player ----

std::string ClipStateName(const std::string& key) {
    auto slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

void AnimationPlayer::Bind(const std::vector<const AnimationClip*>& loaded) {
    states_.clear();
    for (const AnimationClip* clip : loaded) {
        AnimationState state;
        state.name = ClipStateName(clip->name);
        state.clip = clip;
        states_.push_back(state);
    }
}

// Keeps the address of `clip`, not a copy, so the clip must outlive the player's use of it. A name
// already held is left as it is.
void AnimationPlayer::AddClip(const AnimationClip& clip) {
    std::string name = ClipStateName(clip.name);
    if (State(name)) return;
    AnimationState state;
    state.name = name;
    state.clip = &clip;
    states_.push_back(state);
}

AnimationState* AnimationPlayer::State(const std::string& name) {
    for (auto& s : states_) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

void AnimationPlayer::Play() {
    if (defaultClip) Play(ClipStateName(defaultClip.key));
}

bool AnimationPlayer::Play(const std::string& name) {
    AnimationState* target = State(name);
    if (!target) return false;
    // Starting a clip by name drops whatever was queued; Advance has to work around this when it
    // starts a queued clip.
    queue_.clear();
    for (auto& s : states_) {
        if (&s != target) s.playing = s.enabled = false;
    }
    target->playing = target->enabled = true;
    // The start depends on the speed at this moment, so SetSpeed has to come before Play for a
    // clip to start at its end.
    target->time = target->speed < 0 ? target->clip->length : 0.0f;
    return true;
}

bool AnimationPlayer::PlayQueued(const std::string& name) {
    if (!State(name)) return false;
    if (!IsPlaying()) return Play(name);
    queue_.push_back(name);
    return true;
}

void AnimationPlayer::Stop() {
    queue_.clear();
    for (auto& s : states_) s.playing = s.enabled = false;
}

bool AnimationPlayer::IsPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s.playing; });
}

bool AnimationPlayer::IsPlaying(const std::string& name) const {
    for (const auto& s : states_) {
        if (s.name == name) return s.playing;
    }
    return false;
}

bool AnimationPlayer::SetTime(const std::string& name, float time) {
    AnimationState* s = State(name);
    if (!s) return false;
    s->time = time;
    // Enabled without playing: Sample will pose this state, while Advance leaves its time alone.
    s->enabled = true;
    return true;
}

bool AnimationPlayer::SetSpeed(const std::string& name, float speed) {
    AnimationState* s = State(name);
    if (!s) return false;
    s->speed = speed;
    return true;
}

float AnimationPlayer::ClipLength(const std::string& name) const {
    for (const auto& s : states_) {
        if (s.name == name) return s.clip->length;
    }
    return 0.0f;
}

void AnimationPlayer::ApplyAt(const AnimationState& state, float time) {
    state.clip->Apply(*object, time);
}

void AnimationPlayer::Sample() {
    for (const auto& s : states_) {
        if (s.enabled) ApplyAt(s, s.time);
    }
}

namespace {
// Whether an event at clip time `t` lies in the stretch passed by a step from `from` to `to`.
// A looping clip that came round passed the end and then the start (backwards: the other way);
// the first step from the very start (or, backwards, the very end) takes in the event there.
bool EventPassed(float t, float from, float to, bool forward, float length) {
    bool wrapped = forward ? to < from : to > from;
    if (forward) {
        if (wrapped) return t > from || t <= to;
        return (t > from && t <= to) || (from == 0 && t == 0);
    }
    if (wrapped) return t < from || t >= to;
    return (t < from && t >= to) || (from == length && t == length);
}

std::any EventArg(const Json& arg) {
    if (arg.is_boolean()) return arg.get<bool>();
    // Integers are tested before numbers in general, since is_number also holds for them and would
    // turn them into floats.
    if (arg.is_number_integer()) return arg.get<std::int32_t>();
    if (arg.is_number()) return arg.get<float>();
    if (arg.is_string()) return arg.get<std::string>();
    return {};
}

// Sends the events passed, in the order the clip passed them (the end before the start when it
// came round), whatever their order in the clip file.
void SendEvents(Object& object, const AnimationClip& clip, float from, float to, bool forward) {
    std::vector<std::pair<float, const AnimEvent*>> passed;  // how far along the step, event
    for (const auto& e : clip.events) {
        if (!EventPassed(e.time, from, to, forward, clip.length)) continue;
        float along = forward ? e.time - from : from - e.time;
        // Going from 0.9 round to 0.2 in a clip of length 1, an event at 0.1 is -0.8 along, which
        // becomes 0.2 and sorts after one at 0.95, which is 0.05 along.
        if (along < 0) along += clip.length;  // beyond the wrap
        passed.emplace_back(along, &e);
    }
    std::stable_sort(passed.begin(), passed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [along, e] : passed) {
        object.GetEngine().SendMessage(object.Ref(), e->op, EventArg(e->arg));
    }
}
}  // namespace

void AnimationPlayer::FireEvents(const AnimationState& state, float from, float to, Log&) {
    SendEvents(*object, *state.clip, from, to, state.speed >= 0);
}

void AnimationPlayer::Advance(float dt, Log& log) {
    bool anyEnded = false;
    // Walks by index because an op run by an event may call AddClip, which can move the states in
    // memory.
    for (std::size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = states_[i];
        if (!s.playing) continue;
        float length = s.clip->length;
        float step = dt * s.speed;
        float from = s.time;
        float to = from + step;
        bool ended = false;
        if (s.clip->loop && length > 0) {
            // The inner fmod keeps the sign of `to`, so the length is added and the remainder
            // taken again: -0.2 in a clip of length 1 becomes 0.8.
            if (to > length || to < 0) to = std::fmod(std::fmod(to, length) + length, length);
        } else if (to >= length && s.speed >= 0) {
            to = length;
            ended = true;
        } else if (to <= 0 && s.speed < 0) {
            to = 0;
            ended = true;
        }
        s.time = to;
        // Stopped before its events run, so that an event at the end may start it again.
        if (ended) s.playing = false;
        ApplyAt(s, to);
        // While time stands still (a pause) nothing is passed, so nothing is sent again.
        if (step != 0 || ended) FireEvents(s, from, to, log);
        anyEnded = anyEnded || ended;
    }
    if (anyEnded && !IsPlaying() && !queue_.empty()) {
        std::string next = queue_.front();
        queue_.erase(queue_.begin());
        // Play(next) clears the queue, so the names still waiting are saved and put back
        // afterwards.
        auto rest = queue_;
        Play(next);
        queue_ = rest;
    }
}

// ---- animation state machine ----

void AnimationStateMachine::Bind(const std::map<std::string, const AnimationClip*>& loaded) {
    clips_ = loaded;
}

bool AnimationStateMachine::HasState(const std::string& name) const {
    return std::any_of(states.begin(), states.end(), [&](const auto& s) { return s.name == name; });
}

const AnimationClip* AnimationStateMachine::ClipOf(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

bool AnimationStateMachine::Play(const std::string& name) {
    if (!HasState(name)) return false;
    current_ = name;
    time_ = 0.0f;
    if (const AnimationClip* clip = ClipOf(name)) clip->Apply(*object, 0.0f);
    return true;
}

void AnimationStateMachine::Advance(float dt, Log&) {
    if (current_.empty()) {
        if (defaultState.empty() || !Play(defaultState)) return;
    }
    const AnimationClip* clip = ClipOf(current_);
    if (!clip) return;
    float from = time_;
    float step = dt * speed;
    time_ += step;
    bool ended = false;
    if (clip->loop && clip->length > 0) {
        if (time_ > clip->length) time_ = std::fmod(time_, clip->length);
    } else if (time_ >= clip->length) {
        time_ = clip->length;
        ended = true;
    }
    clip->Apply(*object, time_);
    if (step != 0 || ended) SendEvents(*object, *clip, from, time_, true);
    if (ended) {
        for (const auto& s : states) {
            if (s.name == current_ && !s.next.empty()) {
                Play(s.next);
                // Play has just changed current_, so going on would compare the remaining states
                // with the new name and could move on a second time.
                break;
            }
        }
    }
}

// ---- sound source ----

void SoundSource::Play() {
    PlayState& s = state_.value;
    s.playing = true;
    s.time = 0.0f;
    ++s.playCount;
    object->GetEngine().AddSoundEvent({SoundEvent::Kind::Play, object->Ref(), clip, volume, pitch});
}

void SoundSource::Stop() {
    if (!state_.value.playing) return;
    state_.value.playing = false;
    object->GetEngine().AddSoundEvent({SoundEvent::Kind::Stop, object->Ref(), clip, volume, pitch});
}

void SoundSource::PlayOneShot(const SoundRef& sound, float volumeScale) {
    if (!sound) return;
    object->GetEngine().AddSoundEvent(
        {SoundEvent::Kind::OneShot, object->Ref(), sound, volume * volumeScale, pitch});
}

void SoundSource::NotifyEnded(unsigned count) {
    // The count tells which Play has ended. After a restart the count is 2, so a late notice for
    // play 1 does not stop the new one.
    if (count == state_.value.playCount && !loop) state_.value.playing = false;
}

void SoundSource::Advance(float dt, float clipLength) {
    PlayState& s = state_.value;
    if (!s.playing) return;
    s.time += dt * std::fabs(pitch);
    // With an unknown length the time still grows, but only Stop or NotifyEnded can end the sound.
    if (clipLength <= 0) return;
    if (s.time >= clipLength) {
        if (loop) {
            s.time = std::fmod(s.time, clipLength);
        } else {
            s.playing = false;
        }
    }
}

}  // namespace core
