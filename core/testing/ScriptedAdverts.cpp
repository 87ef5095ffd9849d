/*
 * Fixes the answer to each interstitial load when it is requested, then delivers it at once or
 * queues it until the test completes it. Both ways end in Deliver, which builds the advert and the
 * error and runs the callback. The queues have no lock: the worker thread is joined before the
 * test goes on.
 */
#include "core/testing/ScriptedAdverts.hpp"

#include <thread>

namespace core::testing {

namespace {
class CountedBanner : public Banner {
public:
    // The counter belongs to the SDK object, which must outlive the banner's loads.
    explicit CountedBanner(int& loads) : loads_(loads) {}
    void Load() override { ++loads_; }

private:
    int& loads_;
};
}  // namespace

void ScriptedAdverts::Advert::Show() {
    ++shows;
    if (failToShow && failedNotice) failedNotice(AdError{"cannot show"});
}

void ScriptedAdverts::Advert::Close() {
    closed_ = true;
    if (closedNotice) closedNotice();
}

void ScriptedAdverts::Initialize(std::function<void()> done) {
    ++initializations;
    if (done) done();
}

std::shared_ptr<Banner> ScriptedAdverts::CreateBanner(const std::string& unitId, AdSize) {
    bannersCreated.push_back(unitId);
    return std::make_shared<CountedBanner>(bannerLoads);
}

void ScriptedAdverts::LoadInterstitial(const std::string& unitId, LoadCallback callback) {
    interstitialLoads.push_back(unitId);
    // Left as it is when no answer is queued, which means an advert and no error.
    Answer answer;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.erase(answers_.begin());
    }
    Waiting w{answer, std::move(callback)};
    if (holdLoads) {
        waiting_.push_back(std::move(w));
    } else {
        Deliver(std::move(w));
    }
}

void ScriptedAdverts::Destroy(std::shared_ptr<Interstitial> advert) {
    ++destroys;
    // Only marks the advert, which the list of adverts still holds for the test to inspect.
    if (auto* a = dynamic_cast<Advert*>(advert.get())) a->destroyed = true;
}

void ScriptedAdverts::Deliver(Waiting w) {
    std::shared_ptr<Advert> advert;
    if (w.answer.advert) {
        advert = std::make_shared<Advert>();
        adverts.push_back(advert);
    }
    std::shared_ptr<AdError> error;
    if (w.answer.error) error = std::make_shared<AdError>(AdError{*w.answer.error});
    // The answer decides each pointer separately, so both or neither may be set.
    if (w.callback) w.callback(advert, error);
}

bool ScriptedAdverts::CompleteLoad() {
    if (waiting_.empty()) return false;
    Waiting w = std::move(waiting_.front());
    // Removed before delivery, since the callback may request another load and so change this
    // queue.
    waiting_.erase(waiting_.begin());
    Deliver(std::move(w));
    return true;
}

bool ScriptedAdverts::CompleteLoadOnOtherThread() {
    if (waiting_.empty()) return false;
    Waiting w = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    std::thread worker([&] { Deliver(std::move(w)); });
    worker.join();
    return true;
}

}  // namespace core::testing
