#include "imaging/RowBands.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace
{
// One call of runRowBands: whoever is free takes the next band.
struct BandJob
{
    const std::function<void(int32_t)>* band = nullptr;
    int32_t bands = 0;
    std::atomic<int32_t> next{0};
    std::atomic<int32_t> done{0};
    std::mutex doneLock;
    std::condition_variable allDone;

    // Runs bands until none is left to take.
    void take()
    {
        for (int32_t index = next.fetch_add(1); index < bands; index = next.fetch_add(1))
        {
            (*band)(index);
            if (done.fetch_add(1) + 1 == bands)
            {
                std::lock_guard<std::mutex> guard(doneLock);
                allDone.notify_all();
            }
        }
    }
    bool exhausted() const { return next.load() >= bands; }
};

thread_local bool onBandWorker = false;

class BandWorkers
{
public:
    BandWorkers()
    {
        const unsigned count = std::max(1u, std::thread::hardware_concurrency()) - 1;
        for (unsigned i = 0; i < count; ++i)
            std::thread([this] { work(); }).detach();
    }

    void post(const std::shared_ptr<BandJob>& job)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            jobs.push_back(job);
        }
        wake.notify_all();
    }

    void remove(const std::shared_ptr<BandJob>& job)
    {
        std::lock_guard<std::mutex> guard(lock);
        jobs.erase(std::remove(jobs.begin(), jobs.end(), job), jobs.end());
    }

private:
    void work()
    {
        onBandWorker = true;
        for (;;)
        {
            std::shared_ptr<BandJob> job;
            {
                std::unique_lock<std::mutex> guard(lock);
                wake.wait(guard, [this] { return !jobs.empty(); });
                job = jobs.front();
                if (job->exhausted())
                {
                    jobs.pop_front();
                    continue;
                }
            }
            job->take();
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::shared_ptr<BandJob>> jobs;
};

// Never destroyed: the workers wait on it until the process ends.
BandWorkers& bandWorkers()
{
    static auto* workers = new BandWorkers;
    return *workers;
}
} // namespace

void runRowBands(int32_t bands, const std::function<void(int32_t)>& band)
{
    if (bands <= 0)
        return;
    if (bands == 1 || onBandWorker || std::thread::hardware_concurrency() <= 1)
    {
        for (int32_t index = 0; index < bands; ++index)
            band(index);
        return;
    }
    auto job = std::make_shared<BandJob>();
    job->band = &band;
    job->bands = bands;
    BandWorkers& workers = bandWorkers();
    workers.post(job);
    job->take();
    workers.remove(job);
    std::unique_lock<std::mutex> guard(job->doneLock);
    job->allDone.wait(guard, [&job] { return job->done.load() == job->bands; });
}
