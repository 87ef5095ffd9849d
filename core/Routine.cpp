// The routine scheduler.
#include "core/Routine.hpp"

#include <algorithm>

#include "core/Download.hpp"

namespace core {

namespace {
// Scaled clocks are sums of frame times; a wait of 1 s over fifty steps of 0.02 s must end on
// the fiftieth step, not the fifty-first, so deadlines allow for rounding.
constexpr double kTimeTolerance = 1e-6;

// Start fills in the pointer before the first resume, so the waits below may only be awaited in a
// routine that a Scheduler started.
Scheduler& SchedulerOf(Routine::Handle h) {
    return *h.promise().scheduler;
}
}  // namespace

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        // Ownership has moved: leaving the handle in both objects would destroy one frame twice.
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    // A routine that was made but never started still owns its frame.
    if (handle_) handle_.destroy();
}

// Starts the child inside the parent's own step, under the parent's owner, so StopAll for that
// script reaches both. The child gets an entry and an id of its own, and the parent keeps just the
// id to wait for.
bool Routine::Awaiter::await_suspend(Handle waiting) {
    Scheduler& scheduler = SchedulerOf(waiting);
    Script* owner = scheduler.OwnerOf(waiting.promise().id);
    RoutineId child = scheduler.Start(std::move(routine), owner);
    if (child == 0) return false;  // it ended before its first wait: go straight on
    waiting.promise().wait = WaitKind::Routine;
    waiting.promise().child = child;
    return true;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::ScaledSeconds;
    p.until = SchedulerOf(h).GetClock().scaledTime + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::RealSeconds;
    p.until = SchedulerOf(h).GetClock().realTime + seconds;
}

void WaitFixedTick::await_suspend(Routine::Handle h) const {
    h.promise().wait = WaitKind::FixedTick;
}

void WaitFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Frame;
    // IsDue asks for a greater frame number: a wait begun in frame 7 is over in frame 8, even if
    // another pass runs in frame 7.
    p.frame = SchedulerOf(h).GetClock().frame;
}

void DownloadWait::await_suspend(Routine::Handle h) const {
    h.promise().wait = WaitKind::Download;
    h.promise().download = job_.get();
}

Scheduler::~Scheduler() {
    for (auto& entry : entries_) {
        if (entry->handle) entry->handle.destroy();
    }
}

RoutineId Scheduler::Start(Routine routine, Script* owner, std::string label) {
    // From here the entry owns the frame, and the Routine's destructor finds nothing to destroy.
    Routine::Handle handle = routine.Release();
    if (!handle) return 0;
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->handle = handle;
    entry->owner = owner;
    entry->label = std::move(label);
    handle.promise().scheduler = this;
    handle.promise().id = entry->id;
    Entry& e = *entry;
    // The entry must be listed before the first step, because the routine may look itself up
    // there, as Awaiter does through OwnerOf. Entries sit behind pointers, so e stays valid when a
    // nested Start makes the vector grow.
    entries_.push_back(std::move(entry));
    RoutineId id = e.id;
    Resume(e);
    return e.finished ? 0 : id;
}

Scheduler::Entry* Scheduler::FindEntry(RoutineId id) const {
    // Entries are appended with growing ids and swept in place, so they stay sorted by id.
    auto before = [](const std::unique_ptr<Entry>& e, RoutineId v) { return e->id < v; };
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id, before);
    // A finished entry that still awaits its sweep counts as gone.
    if (it == entries_.end() || (*it)->id != id || (*it)->finished) return nullptr;
    return it->get();
}

Script* Scheduler::OwnerOf(RoutineId id) const {
    Entry* e = FindEntry(id);
    return e ? e->owner : nullptr;
}

void Scheduler::Stop(RoutineId id) {
    if (Entry* e = FindEntry(id)) Finish(*e);
}

void Scheduler::StopAll(const Script* owner) {
    for (auto& entry : entries_) {
        // Finish marks the entry and leaves it in the vector; Sweep removes it later.
        if (entry->owner == owner && !entry->finished) Finish(*entry);
    }
}

bool Scheduler::IsRunning(RoutineId id) const { return FindEntry(id) != nullptr; }

std::size_t Scheduler::Count() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const auto& e) { return !e->finished; }));
}

std::size_t Scheduler::CountFor(const Script* owner) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [owner](const auto& e) { return !e->finished && e->owner == owner; }));
}

void Scheduler::Finish(Entry& entry) {
    // Set before the frame is destroyed, so lookups made by the destructors of its locals already
    // see the routine as ended.
    entry.finished = true;
    needsSweep_ = true;
    // A routine that stops itself is still on the stack: its frame goes when it suspends.
    if (!entry.running && entry.handle) {
        entry.handle.destroy();
        entry.handle = nullptr;
    }
}

void Scheduler::Resume(Entry& entry) {
    auto& promise = entry.handle.promise();
    promise.wait = WaitKind::None;
    entry.running = true;
    // Counts nested steps, since a routine may start another. While it is above zero, Sweep frees
    // no entry that a caller further up still uses.
    ++passDepth_;
    entry.handle.resume();
    --passDepth_;
    entry.running = false;
    // Taken out of the promise now, because destroying the frame below destroys the promise too.
    std::exception_ptr error = entry.handle.promise().error;
    // Either the body ran to its end, where final_suspend keeps the frame readable, or Finish
    // marked the routine while it was running and left the destruction to this point.
    bool ended = entry.handle.done() || entry.finished;
    if (error && errorSink_) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::string name = entry.label.empty() ? std::string("a routine") : entry.label;
        errorSink_(errorContext_, "Routine " + name + " ended with an error: " + what);
    }
    if (ended) {
        entry.finished = true;
        needsSweep_ = true;
        entry.handle.destroy();
        entry.handle = nullptr;
    }
}

bool Scheduler::IsDue(const Entry& entry) const {
    const auto& p = entry.handle.promise();
    switch (p.wait) {
        case WaitKind::None: return false;
        case WaitKind::ScaledSeconds: return clock_.scaledTime + kTimeTolerance >= p.until;
        case WaitKind::RealSeconds: return clock_.realTime + kTimeTolerance >= p.until;
        // Fixed-tick waits are resumed by ResumeFixedTick, never by the frame pass.
        case WaitKind::FixedTick: return false;
        case WaitKind::Frame: return clock_.frame > p.frame;
        case WaitKind::Download: return p.download && p.download->IsDone();
        // A child always stands behind its parent in entries_, so the parent is checked first in
        // the pass that ends the child and goes on in the next pass.
        case WaitKind::Routine: return FindEntry(p.child) == nullptr;
    }
    return false;
}

void Scheduler::ResumeFixedTick() {
    // The count is fixed up front, so routines started during the pass are not visited in it.
    // Indexing anew each time matters, as a Start may reallocate the vector.
    std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (!e.finished && !e.running && e.handle.promise().wait == WaitKind::FixedTick) Resume(e);
    }
    Sweep();
}

void Scheduler::ResumeDue() {
    std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (!e.finished && !e.running && IsDue(e)) Resume(e);
    }
    Sweep();
}

void Scheduler::Sweep() {
    // If a step is still running, needsSweep_ stays set and a later pass does the removal.
    if (passDepth_ > 0 || !needsSweep_) return;
    std::erase_if(entries_, [](const auto& e) { return e->finished && !e->running; });
    needsSweep_ = false;
}

}  // namespace core
