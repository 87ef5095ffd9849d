// The components an object can carry: label, image, button, grid layout, slider, animation
// player, animation state machine, sound source, and the selection holder.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Assets.hpp"
#include "core/Binding.hpp"
#include "core/Handle.hpp"
#include "core/Math.hpp"
#include "core/Reflect.hpp"

namespace core {

class Object;
struct AnimationClip;

struct Component {
    bool enabled = true;  // the component's own switch
    Object* object = nullptr;
};

// Run-time state that belongs to one component: a copied component starts with a fresh one, as a
// new component would (listeners a script added capture that script; a copy has not played).
template <class T>
struct FreshOnCopy {
    T value{};
    FreshOnCopy() = default;
    FreshOnCopy(const FreshOnCopy&) {}
    FreshOnCopy& operator=(const FreshOnCopy&) {
        value = T{};
        return *this;
    }
};

enum class TextAlign { UpperLeft, Upper, UpperRight, Left, Center, Right, LowerLeft, Lower, LowerRight };

struct Text : Component {
    static constexpr const char* kKind = "text";
    std::string text;
    FontRef font;  // none: the app's main font
    float fontSize = 32.0f;
    // Best fit: a text too big for its rectangle at fontSize is drawn at the largest size, in
    // steps down to minFontSize, whose wrapped lines fit it (at minFontSize when none does).
    bool bestFit = false;
    float minFontSize = 16.0f;
    Color color{0.2f, 0.2f, 0.2f, 1.0f};
    TextAlign alignment = TextAlign::Center;
    bool raycastTarget = false;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

struct Image : Component {
    static constexpr const char* kKind = "image";
    PictureRef picture;  // none: a plain rectangle of `color`
    Color color;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;  // radial fills: the sense the filled part runs from the top
    bool preserveAspect = false;
    bool raycastTarget = true;
    // Its children are drawn only inside its rectangle (the window of a strip that scrolls).
    bool clipChildren = false;
    // It is drawn only inside that object's rectangle (a zoomed picture inside its frame).
    ObjectRef clipTo;
    // Nine slices: the picture's corners, this many pixels wide, keep their size when the image
    // stretches (panels and buttons); 0 stretches the whole picture.
    float sliceBorder = 0.0f;

    void SetFillAmount(float amount);  // kept in [0, 1]
};

struct Button : Component {
    static constexpr const char* kKind = "button";
    bool interactable = true;
    // False: the direction keys and the back key pass it by (a small button on a bigger one, a
    // card's speaker); a pointer still clicks it.
    bool navigation = true;
    std::vector<Binding> onClick;  // bound in the scene file

    // Added at run time; RemoveAllListeners clears only these, never the scene's bindings.
    void AddListener(std::function<void()> listener) { runtime_.value.push_back(std::move(listener)); }
    void RemoveAllListeners() { runtime_.value.clear(); }
    std::size_t RuntimeListenerCount() const { return runtime_.value.size(); }

    bool CanBeClicked() const;  // shown, own switch on, interactable
    // Runs the scene bindings, then the run-time listeners (each list as it was when the click
    // began, so a listener may add or remove listeners safely).
    void Click(Log& log);

private:
    FreshOnCopy<std::vector<std::function<void()>>> runtime_;
};

struct GridLayout : Component {
    static constexpr const char* kKind = "grid";
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    int columns = 0;  // 0: as many as fit the width

    // Places the shown children in child order, row by row from the top left, the block centred.
    void Apply();
    // Applies when the children, their order or the layout values changed since the last time,
    // so that a child moved by a script or an animation stays where it was put until then.
    void ApplyIfChanged();

private:
    std::vector<ObjectRef> laidOut_;  // handles: a new child in a freed child's memory is new
    Vec2 laidOutCell_{-1, -1}, laidOutSpacing_{-1, -1}, laidOutSize_{-1, -1};
    int laidOutColumns_ = -1;
};

struct Slider : Component {
    static constexpr const char* kKind = "slider";
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<Binding> onValueChanged;  // ops with one argument receive the new value
    // Follow the value: the handle's anchors move along the width, the fill's right edge too.
    ObjectRef handleRect;
    ObjectRef fillRect;

    bool CanBeUsed() const;  // shown, own switch on, interactable
    // The value a pointer at this canvas x stands for, along the slider's width.
    float ValueAt(float canvasX) const;
    // Moves the value by a step: 1 for whole numbers, else a tenth of the range.
    void Step(int direction, Log& log);

    float Value() const { return value_; }
    void SetValue(float v, Log& log);  // notifies when the stored value changes
    void SetValueWithoutNotify(float v);
    void AddListener(std::function<void(float)> listener) { runtime_.value.push_back(std::move(listener)); }
    void RemoveAllListeners() { runtime_.value.clear(); }

private:
    friend struct ComponentFields;
    float Clamp(float v) const;
    void Follow();
    float value_ = 0.0f;
    FreshOnCopy<std::vector<std::function<void(float)>>> runtime_;
};

// The name a player gives the state of a clip: the last segment of the clip's key.
std::string ClipStateName(const std::string& clipKey);

// One playing position of a clip inside an animation player.
struct AnimationState {
    std::string name;
    const AnimationClip* clip = nullptr;
    float time = 0.0f;
    float speed = 1.0f;
    bool playing = false;  // advancing with the frames
    bool enabled = false;  // posed by Sample (playing, or its time set by a script)
};

struct AnimationPlayer : Component {
    static constexpr const char* kKind = "animation";
    std::vector<ClipRef> clips;
    ClipRef defaultClip;
    bool playAutomatically = true;  // play the default clip when the object is first shown

    void Play();  // the default clip
    bool Play(const std::string& clipName);
    bool PlayQueued(const std::string& clipName);  // after the playing clips end
    void Stop();
    bool IsPlaying() const;
    bool IsPlaying(const std::string& clipName) const;
    AnimationState* State(const std::string& clipName);
    bool SetTime(const std::string& clipName, float time);
    bool SetSpeed(const std::string& clipName, float speed);
    void Sample();  // applies the pose of every enabled state at its current time
    float ClipLength(const std::string& clipName) const;  // 0 for an unknown clip
    void Advance(float dt, Log& log);

    // Binds the loaded clip data; the engine does this when the object is built.
    void Bind(const std::vector<const AnimationClip*>& loaded);
    // Adds a clip at run time under its own name, unless the player holds one of that name.
    void AddClip(const AnimationClip& clip);

private:
    void ApplyAt(const AnimationState& state, float time);
    void FireEvents(const AnimationState& state, float from, float to, Log& log);
    std::vector<AnimationState> states_;
    std::vector<std::string> queue_;
};

struct AnimatorStateInfo {
    std::string name;
    ClipRef clip;
    std::string next;  // state to go to when a clip that does not loop ends; empty: hold
    static const RecordType<AnimatorStateInfo>& Record();
};

struct AnimationStateMachine : Component {
    static constexpr const char* kKind = "animator";
    std::vector<AnimatorStateInfo> states;
    std::string defaultState;
    float speed = 1.0f;

    bool Play(const std::string& stateName);
    const std::string& CurrentState() const { return current_; }
    float StateTime() const { return time_; }
    bool HasState(const std::string& stateName) const;
    void Advance(float dt, Log& log);
    void Bind(const std::map<std::string, const AnimationClip*>& loaded);

private:
    const AnimationClip* ClipOf(const std::string& stateName) const;
    std::map<std::string, const AnimationClip*> clips_;
    std::string current_;
    float time_ = 0.0f;
};

struct SoundSource : Component {
    static constexpr const char* kKind = "sound";
    SoundRef clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    void Play();  // its own clip from the beginning
    void Stop();
    void PlayOneShot(const SoundRef& sound, float volumeScale = 1.0f);
    bool IsPlaying() const { return state_.value.playing; }
    float Time() const { return state_.value.time; }
    unsigned PlayCount() const { return state_.value.playCount; }  // grows on every Play, so a restart shows
    // Called by the audio output when a clip that does not loop has played to its end.
    void NotifyEnded(unsigned playCount);
    void Advance(float dt, float clipLength);

private:
    struct PlayState {
        bool playing = false;
        float time = 0.0f;
        unsigned playCount = 0;
    };
    FreshOnCopy<PlayState> state_;
};

// The scene's selection holder for keyboard and gamepad players.
struct Selection : Component {
    static constexpr const char* kKind = "selection";
    ObjectRef firstSelected;
    // The renderer's look of the selected control (a frame, a brighter tint); off where a screen
    // marks the selection its own way (the word game's cursor), so a tapped tile keeps no frame.
    bool showSelection = true;

    ObjectRef Selected() const { return selected_; }
    void SetSelected(ObjectRef target) { selected_ = target; }
    void Clear() { selected_ = ObjectRef{}; }

private:
    ObjectRef selected_;
};

}  // namespace core
