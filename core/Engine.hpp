// One run of the app: the world and its scene, the clock, input, preferences, random numbers,
// the log, resources, routines and delayed calls, downloads, adverts, speech and per-run state.
// Tests build one with fakes and step it frame by frame; the front end with the real services.
#pragma once

#include <algorithm>
#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Adverts.hpp"
#include "core/Download.hpp"
#include "core/Input.hpp"
#include "core/Log.hpp"
#include "core/Preferences.hpp"
#include "core/Profiles.hpp"
#include "core/Random.hpp"
#include "core/Resources.hpp"
#include "core/Routine.hpp"
#include "core/Script.hpp"
#include "core/Speech.hpp"
#include "core/Time.hpp"
#include "core/World.hpp"

namespace core {

// What the sound sources asked the audio output to do, oldest first.
struct SoundEvent {
    enum class Kind { Play, OneShot, Stop } kind;
    ObjectRef source;
    SoundRef clip;
    float volume = 1.0f;
    float pitch = 1.0f;
};

struct EngineServices {
    std::unique_ptr<Preferences> preferences;  // default: in memory
    std::unique_ptr<Profiles> profiles;        // default: in memory
    std::unique_ptr<Random> random;            // default: seeded with 0
    std::unique_ptr<Downloader> downloader;    // default: every download fails
    std::unique_ptr<AdvertSdk> adverts;        // default: no adverts
    std::unique_ptr<Speech> speech;            // default: nothing is heard
    // Wall clock in seconds; default: a manual clock that Step advances by its frame time.
    std::function<double()> realClock;
    // Opens a web address with the platform (no shell); default: only remembered.
    std::function<void(const std::string&)> openUrl;
};

class Engine {
public:
    explicit Engine(EngineServices services = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One frame: input; fixed ticks; creation, enable and start hooks of new scripts; per-frame
    // hooks; routines whose waits are over; delayed calls that are due; animations; end of
    // frame: removals, layouts, then a requested scene load.
    void Step(float dt);

    // Services.
    World& GetWorld() { return *world_; }
    Time& GetTime() { return time_; }
    Input& GetInput() { return input_; }
    // The current child's preferences (all of the store while no child is chosen).
    Preferences& Prefs() { return scopedPreferences_; }
    // The whole store, every child's keys under their scope.
    Preferences& AllPreferences() { return *services_.preferences; }
    Profiles& GetProfiles() { return *services_.profiles; }
    // Makes a child's preferences the ones the scripts read and write (0: none, the whole
    // store), and remembers the child as the one chosen last.
    void ChooseChild(int id);
    int CurrentChild() const { return currentChild_; }
    Random& GetRandom() { return *services_.random; }
    Log& GetLog() { return log_; }
    Resources& GetResources() { return resources_; }
    ScriptRegistry& Scripts() { return scripts_; }
    Scheduler& GetScheduler() { return scheduler_; }
    Downloader& GetDownloader() { return *services_.downloader; }
    AdvertSdk& Adverts() { return *services_.adverts; }
    Speech& GetSpeech() { return *services_.speech; }
    // Starts a download; `co_await` it in a routine for the result.
    DownloadWait Download(const std::string& url) { return DownloadWait(services_.downloader->Start(url)); }
    void SetPreferences(std::unique_ptr<Preferences> prefs) {
        services_.preferences = std::move(prefs);
        scopedPreferences_.SetStore(*services_.preferences);
    }
    void SetProfiles(std::unique_ptr<Profiles> profiles) { services_.profiles = std::move(profiles); }
    void SetRandom(std::unique_ptr<Random> random) { services_.random = std::move(random); }
    void SetDownloader(std::unique_ptr<Downloader> d) { services_.downloader = std::move(d); }
    void SetAdverts(std::unique_ptr<AdvertSdk> a) { services_.adverts = std::move(a); }
    void SetSpeech(std::unique_ptr<Speech> s) { services_.speech = std::move(s); }

    // Scenes. A load is carried out at the end of the frame; a scene that fails to build is
    // logged as an error and the current scene goes on.
    void LoadScene(std::string name);
    void ReloadScene() { LoadScene(sceneName_); }
    // Loads at once, outside a frame (start-up, tests, tools). False when the scene failed.
    bool LoadSceneNow(const std::string& name);
    const std::string& SceneName() const { return sceneName_; }
    // Grows with every scene that loads, a reload of the same scene included.
    std::uint64_t SceneLoads() const { return sceneLoads_; }
    Vec2 CanvasSize() const { return canvasSize_; }
    void SetCanvasSize(Vec2 size) { canvasSize_ = size; }
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    void OpenUrl(const std::string& url);
    const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }

    // Objects.
    ObjectRef Find(std::string_view nameOrPath) const { return RefOf(world_->Find(nameOrPath)); }
    ObjectRef FindWithTag(std::string_view tag) const { return RefOf(world_->FindWithTag(tag)); }
    std::vector<ObjectRef> FindAllWithTag(std::string_view tag) const;
    ObjectRef CreateObject(std::string name, ObjectRef parent = {});
    ObjectRef Copy(ObjectRef original, ObjectRef parent = {});
    void Remove(ObjectRef object);
    void KeepAcrossScenes(ObjectRef object);

    // Runs the named operation on every script of the object; a routine it returns is started.
    // Scripts without the operation are not affected. Returns how many scripts ran it.
    int SendMessage(ObjectRef target, std::string_view opName, std::any arg = {});
    // Runs an operation on one script, starting the routine it returns; errors are logged.
    bool CallOp(Script& script, const OpInfo& op, const std::any* arg);

    // Delayed calls of a script's own operations, in scaled time.
    void Invoke(Script& script, std::string_view opName, float delay);
    std::size_t PendingInvokes() const { return invokes_.size(); }

    // The scene's selection holder (the first shown one), or nullptr when the scene has none.
    Selection* CurrentSelection() const;
    // A shown, usable button or slider that a pointer at its centre would reach (not one under a
    // screen laid over it, nor a button without `navigation`): what the keys may move to, and
    // what a back key may press.
    bool Navigable(Object& o) const;
    // Moves the selection to the nearest interactable button in a direction (x right, y up).
    bool MoveSelection(Vec2 direction);
    // Clicks the selected button, as the submit input does.
    bool SubmitSelection();
    // The topmost shown object under a canvas point that takes pointer hits, or nullptr.
    Object* HitTest(Vec2 canvasPoint) const;
    // The usable slider that the topmost hit under a canvas point belongs to, or nullptr.
    Object* SliderAt(Vec2 canvasPoint) const;
    // The object with a button that the topmost hit under a canvas point belongs to, or nullptr.
    Object* ButtonAt(Vec2 canvasPoint) const;
    // A pointer click at a canvas point: the topmost shown interactable button under it is
    // selected and clicked; a click on nothing clickable clears the selection.
    bool ClickAt(Vec2 canvasPoint);

    // Sound events since the last time they were taken (the audio output plays them).
    std::vector<SoundEvent> TakeSoundEvents();
    // The latest sound events, oldest first, for tests to read back; the oldest go past
    // limits::kMaxSoundHistory, so a long run does not fill memory with them.
    const std::deque<SoundEvent>& SoundHistory() const { return soundHistory_; }
    void AddSoundEvent(SoundEvent event);
    // How loud the app is heard, 0 to 1, as the speaker buttons set it: every sound that starts
    // takes it on (the music's own source is turned down by its button as well).
    // At 0 what is being said stops too.
    void SetListenerVolume(float volume);
    float ListenerVolume() const { return listenerVolume_; }

    // Reading aloud. Say hands a text to the speech service in place of what is being said and
    // returns the request's number; 0 when nothing is said (CanSay's verdict is not Said): a
    // muted app stops what is being said as well, and makes nothing. A text is said up to
    // limits::kMaxSpeechTextBytes.
    std::uint64_t Say(std::string_view text);
    SpeechVerdict CanSay(std::string_view text) const;
    // Stops the request `request` if it is still the one being said; 0: whatever is being said.
    // A scene load stops it too.
    void StopSpeech(std::uint64_t request = 0);
    // Words that must not be said until further notice (the word being solved), or "" for none:
    // a text that holds them is withheld. A scene load clears them.
    void WithholdFromSpeech(std::string words) { withheldWords_ = std::move(words); }
    const SpeechRecord& Speeches() const { return speechRecord_; }

    // Work handed over from other threads (advert callbacks), run at the start of a frame.
    void Post(std::function<void()> work);

    // State that lives for the whole run of the app.
    template <class T>
    T& RunState() {
        auto& slot = runState_[typeid(T)];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    struct DelayedCall {
        ObjectRef object;
        Script* script;
        const OpInfo* op;
        double due;
        std::uint64_t order;
    };
    static ObjectRef RefOf(Object* o) { return o ? o->Ref() : ObjectRef{}; }
    // The navigable control with the lowest score; a negative score leaves a control out.
    Object* LowestNavigable(const std::function<float(Object&)>& score) const;
    void RunFixedTicks();
    void RunDelayedCalls();
    // Animations by `dt`, and playing sounds by `soundDt` (the unscaled frame time).
    void AdvanceAnimations(float dt, float soundDt, bool sceneOnly = false);
    void ProcessPointer();
    void RunPosted();
    bool BuildAndSwap(const std::string& name);

    EngineServices services_;
    ScopedPreferences scopedPreferences_;
    int currentChild_ = 0;
    Log log_;
    Time time_;
    Input input_;
    Resources resources_;
    ScriptRegistry scripts_;
    Scheduler::Clock clock_;
    Scheduler scheduler_;
    std::unique_ptr<World> world_;
    std::string sceneName_;
    std::string requestedScene_;
    bool sceneRequested_ = false;
    std::uint64_t sceneLoads_ = 0;
    bool quitRequested_ = false;
    Vec2 canvasSize_{1280.0f, 720.0f};
    double manualRealTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    std::vector<DelayedCall> invokes_;
    std::uint64_t invokeOrder_ = 0;
    std::vector<std::string> openedUrls_;
    std::vector<SoundEvent> soundEvents_;
    std::deque<SoundEvent> soundHistory_;
    float listenerVolume_ = 1.0f;
    std::string withheldWords_;
    std::uint64_t lastSpeech_ = 0;     // the number of the last request said
    std::uint64_t currentSpeech_ = 0;  // the request being said, 0 when stopped
    SpeechRecord speechRecord_;
    ObjectRef pressedButton_;
    ObjectRef draggedSlider_;
    bool navigationHeld_ = false;  // a direction moves the selection once per push
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> runState_;
};

}  // namespace core
