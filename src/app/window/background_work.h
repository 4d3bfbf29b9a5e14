#pragma once
// Work that must not hold up the window: a lane runs its jobs one after another on a thread of
// its own, so that their notices come in the order the user asked for them; a job that is
// already waiting or running is not taken twice. Plain threads run start-up tasks that end by
// themselves.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace korvana {

class BackgroundLane {
public:
    BackgroundLane() = default;
    ~BackgroundLane();
    BackgroundLane(const BackgroundLane&) = delete;
    BackgroundLane& operator=(const BackgroundLane&) = delete;

    // Queues job under key; false when a job with that key is still waiting or running.
    bool run(std::string_view key, std::function<void()> job);
    bool busy(std::string_view key) const;
    bool idle() const;
    // Drops the jobs that have not started; the running one goes on to its end.
    void dropWaiting();

private:
    void work();
    struct Job {
        std::string key;
        std::function<void()> run;
    };
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> waiting_;
    std::string running_;
    bool hasRunning_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// Lanes by key: jobs of different keys run side by side, so that a request that hangs holds up
// no other; jobs of one key still run one at a time.
class BackgroundLanes {
public:
    bool run(std::string_view key, std::function<void()> job);
    bool idle() const;
    void dropWaiting();

private:
    std::map<std::string, std::unique_ptr<BackgroundLane>, std::less<>> lanes_;
};

class BackgroundThreads {
public:
    BackgroundThreads() = default;
    ~BackgroundThreads();
    BackgroundThreads(const BackgroundThreads&) = delete;
    BackgroundThreads& operator=(const BackgroundThreads&) = delete;

    void start(std::function<void()> task);
    bool allDone() const;

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Running> running_;
};

}  // namespace korvana
