#include "engine/render/PixelRows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

namespace {

// The workers, started with the first pass that needs them and stopped when
// the program ends.
class RowPool {
public:
    ~RowPool() { resize(0); }

    int threads() const { return int(workers_.size()) + 1; }

    void resize(int workers) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
            ++generation_;
            posted_.store(generation_, std::memory_order_release);
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
        workers_.clear();
        quit_ = false;
        for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
    }

    // Wakes the workers without a pass: they look out for one a while.
    void wake() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++generation_;
            posted_.store(generation_, std::memory_order_release);
        }
        wake_.notify_all();
    }

    void run(int rows, int bands, const std::function<void(int, int)>& band) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &band;
            rows_ = rows;
            bands_ = bands;
            next_.store(0);
            left_ = bands;
            over_.store(false, std::memory_order_relaxed);
            ++generation_;
            posted_.store(generation_, std::memory_order_release);
        }
        wake_.notify_all();
        take();
        // The last bands are often a few microseconds from their end: the
        // calling thread looks out for it a while before it sleeps, as being
        // woken costs more than that on a busy machine.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (!over_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        // The pass is over once every band is done and every worker that
        // joined it has left it: the next pass cannot meet a straggler.
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return left_ == 0 && active_ == 0; });
        job_ = nullptr;
    }

private:
    // Works bands of the current pass until none is left.
    void take() {
        for (int b; (b = next_.fetch_add(1)) < bands_;) {
            const int first = int(int64_t(rows_) * b / bands_), end = int(int64_t(rows_) * (b + 1) / bands_);
            (*job_)(first, end);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--left_ == 0 && active_ == 0) over_.store(true, std::memory_order_release);
        }
    }

    void work() {
        uint64_t seen = 0;
        for (;;) {
            // The passes of a frame come one after another: a worker looks
            // out for the next one a tenth of a millisecond before it
            // sleeps, so that it does not have to be woken for each.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
            while (posted_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
                if (quit_) return;
                if (!job_) continue;
                ++active_;
            }
            take();
            std::lock_guard<std::mutex> lock(mutex_);
            if (--active_ == 0 && left_ == 0) {
                over_.store(true, std::memory_order_release);
                done_.notify_one();
            }
        }
    }

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    uint64_t generation_ = 0;
    bool quit_ = false;
    const std::function<void(int, int)>* job_ = nullptr;
    int rows_ = 0, bands_ = 0, left_ = 0, active_ = 0;
    std::atomic<int> next_{0};
    std::atomic<uint64_t> posted_{0};
    // Set once the pass is over (see run).
    std::atomic<bool> over_{false};
};

int& wanted() {
    static int n = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    return n;
}

RowPool& pool() {
    static RowPool p;
    return p;
}

// One pass at a time: passes come from the render step only, but a test
// may draw two worlds from two threads.
std::mutex& passMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

void setPixelThreads(int threads) { wanted() = std::clamp(threads, 1, 16); }
int pixelThreads() { return wanted(); }

void wakePixelThreads() {
    const int threads = wanted();
    if (threads <= 1) return;
    std::lock_guard<std::mutex> lock(passMutex());
    RowPool& p = pool();
    if (p.threads() != threads) p.resize(threads - 1);
    p.wake();
}

void forEachRowBand(int rows, const std::function<void(int first, int end)>& band, int minRows) {
    if (rows <= 0) return;
    const int threads = wanted();
    // Many small bands: a worker that the system keeps waiting holds up
    // only a little of the pass.
    const int bands = std::min(threads * 8, rows / std::max(minRows, 1));
    if (threads <= 1 || bands <= 1) {
        band(0, rows);
        return;
    }
    std::lock_guard<std::mutex> lock(passMutex());
    RowPool& p = pool();
    if (p.threads() != threads) p.resize(threads - 1);
    p.run(rows, bands, band);
}

}  // namespace eng
