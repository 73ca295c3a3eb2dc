#include "imaging/RowBands.h"
#include "imaging/PixelMemory.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

namespace
{
// One call of runRowBands: whoever is free takes the next band.
struct BandJob
{
    const std::function<void(int32_t)>* band = nullptr;
    int32_t bands = 0;
    // Whether the caller's refused pixel buffers throw; its bands behave alike
    // on whichever thread they run.
    bool shortageThrows = false;
    std::atomic<int32_t> next{0};
    std::atomic<int32_t> done{0};
    std::mutex doneLock;
    std::condition_variable allDone;
    // The first exception a band threw; the bands not yet begun are skipped
    // and the caller throws it once every band has ended.
    std::atomic<bool> failed{false};
    std::exception_ptr failure;

    // Runs bands until none is left to take.
    void take()
    {
        std::optional<PixelShortageThrows> shortage;
        if (shortageThrows && !PixelShortageThrows::isActive())
            shortage.emplace();
        for (int32_t index = next.fetch_add(1); index < bands; index = next.fetch_add(1))
        {
            if (!failed.load())
            {
                try
                {
                    (*band)(index);
                }
                catch (...)
                {
                    std::lock_guard<std::mutex> guard(doneLock);
                    if (!failure)
                        failure = std::current_exception();
                    failed = true;
                }
            }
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
        // With no memory left for another thread's stack there are fewer
        // workers; the caller takes whatever bands nobody else does.
        try
        {
            for (unsigned i = 0; i < count; ++i)
                std::thread([this] { work(); }).detach();
        }
        catch (const std::system_error&)
        {
        }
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
    job->shortageThrows = PixelShortageThrows::isActive();
    BandWorkers& workers = bandWorkers();
    workers.post(job);
    job->take();
    workers.remove(job);
    std::unique_lock<std::mutex> guard(job->doneLock);
    job->allDone.wait(guard, [&job] { return job->done.load() == job->bands; });
    if (job->failure)
        std::rethrow_exception(job->failure);
}
