#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace ccp {

// Work done on a thread of its own, batch by batch, in the order the batches
// are handed over, while the caller makes the next one. One batch waits while
// another is worked on, so three batches are in use and none is allocated in
// a steady run: each comes back to the caller as the worker left it, and
// `work` leaves it empty.
//
// What `work` or `last` throws (running out of memory, mostly) ends the work:
// later batches are let go unworked, and Join throws it on the caller's
// thread. Making the worker throws std::system_error when the system gives
// no thread.
template <class Batch> class BatchWorker {
  public:
    explicit BatchWorker(std::function<void(Batch&)> work, std::function<void()> last = {})
        : work_(std::move(work)), last_(std::move(last)), thread_([this] { Run(); }) {}
    ~BatchWorker() { Wait(); }
    BatchWorker(const BatchWorker&) = delete;
    BatchWorker& operator=(const BatchWorker&) = delete;

    // Hands `batch` over once the worker has taken the one before, and gives
    // back a worked-on one in its place.
    void Hand(Batch& batch) {
        std::unique_lock lock(mutex_);
        taken_.wait(lock, [this] { return !waiting_; });
        std::swap(slot_, batch);
        waiting_ = true;
        lock.unlock();
        handed_.notify_one();
    }

    // No more batches come: the worker finishes those handed over, then runs
    // `last`. Returns at once.
    void Close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        handed_.notify_one();
    }

    // Closes, waits until the worker is done, and throws what the work threw.
    void Join() {
        Wait();
        if (failed_)
            std::rethrow_exception(std::exchange(failed_, nullptr));
    }

    // The same, for a caller that gives the work up: what it threw is dropped.
    void Wait() noexcept {
        if (!thread_.joinable())
            return;
        Close();
        thread_.join();
    }

  private:
    void Run() {
        Batch mine;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                handed_.wait(lock, [this] { return waiting_ || closed_; });
                if (!waiting_)
                    break;
                std::swap(mine, slot_);
                waiting_ = false;
            }
            taken_.notify_one();
            if (failed_) {
                mine = Batch{};
                continue;
            }
            try {
                work_(mine);
            } catch (...) {
                failed_ = std::current_exception();
                mine = Batch{};
            }
        }
        if (last_ && !failed_)
            try {
                last_();
            } catch (...) {
                failed_ = std::current_exception();
            }
    }

    std::function<void(Batch&)> work_;
    std::function<void()> last_;
    std::mutex mutex_;
    std::condition_variable handed_, taken_;
    Batch slot_{};
    bool waiting_ = false, closed_ = false;
    std::exception_ptr failed_; // the worker's until it is joined
    std::thread thread_;        // last: it starts once everything above is made
};

} // namespace ccp
