/*
 * Runs jobs off the calling thread. In a lane one mutex guards the queue, the running key and the
 * stop flag: run() adds a job and wakes the lane's thread, and work() takes jobs from the front.
 * The keyed lanes forward to one such lane per key, while the plain threads carry one task each
 * and are joined at destruction.
 */
#include "app/window/background_work.h"

#include <algorithm>

namespace korvana {

BackgroundLane::~BackgroundLane() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    wake_.notify_all();
    // Joined with the mutex released, since work() must take it again after its job before it can
    // see the stop and return.
    if (thread_.joinable()) thread_.join();
}

bool BackgroundLane::run(std::string_view key, std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        const bool queued = std::any_of(waiting_.begin(), waiting_.end(), [&](const Job& j) { return j.key == key; });
        if (queued || (hasRunning_ && running_ == key)) return false;
        waiting_.push_back({std::string(key), std::move(job)});
        // The thread starts with the first job, so an unused lane costs none.
        if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    }
    wake_.notify_all();
    return true;
}

bool BackgroundLane::busy(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return (hasRunning_ && running_ == key) ||
           std::any_of(waiting_.begin(), waiting_.end(), [&](const Job& j) { return j.key == key; });
}

bool BackgroundLane::idle() const {
    std::lock_guard lock(mutex_);
    return !hasRunning_ && waiting_.empty();
}

void BackgroundLane::dropWaiting() {
    std::lock_guard lock(mutex_);
    waiting_.clear();
}

void BackgroundLane::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        // The wait ends on a stop or a job, so an empty queue here means stop.
        if (waiting_.empty()) return;
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        running_ = job.key;
        hasRunning_ = true;
        // Other threads can queue, ask or drop while the job runs.
        lock.unlock();
        job.run();
        lock.lock();
        hasRunning_ = false;
    }
}

bool BackgroundLanes::run(std::string_view key, std::function<void()> job) {
    auto it = lanes_.find(key);
    if (it == lanes_.end()) it = lanes_.emplace(std::string(key), std::make_unique<BackgroundLane>()).first;
    return it->second->run(key, std::move(job));
}

bool BackgroundLanes::idle() const {
    return std::all_of(lanes_.begin(), lanes_.end(), [](const auto& lane) { return lane.second->idle(); });
}

void BackgroundLanes::dropWaiting() {
    for (auto& [key, lane] : lanes_) lane->dropWaiting();
}

BackgroundThreads::~BackgroundThreads() {
    for (Running& r : running_)
        if (r.thread.joinable()) r.thread.join();
}

void BackgroundThreads::start(std::function<void()> task) {
    // Shared because running_ may move its entries as it grows, while the thread still writes the
    // flag.
    auto done = std::make_shared<std::atomic<bool>>(false);
    running_.push_back({std::thread([task = std::move(task), done] {
                            task();
                            *done = true;
                        }),
                        done});
}

bool BackgroundThreads::allDone() const {
    return std::all_of(running_.begin(), running_.end(), [](const Running& r) { return r.done->load(); });
}

}  // namespace korvana
