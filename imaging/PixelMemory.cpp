#include "imaging/PixelMemory.h"

#include "imaging/RowBands.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace
{
// Every buffer starts with this many bytes of bookkeeping, which keeps the
// pixels 64-byte aligned.
constexpr size_t headerBytes = 64;
// From this size on buffers are mapped and kept for reuse.
constexpr size_t largeBytes = size_t(4) << 20;
constexpr size_t hugePageBytes = size_t(2) << 20;
// At most this much is kept (four images of a 12-megapixel photo): more adds
// to the peak memory of a full-size render without saving more page faults.
constexpr size_t keptLimit = size_t(192) << 20;

struct Header
{
    // The whole mapping's size; 0 for a buffer from calloc.
    size_t mappedBytes;
};

struct KeptBuffer
{
    void* base;
    size_t mappedBytes;
};

// Never destroyed: images held in statics are freed after other statics go.
std::mutex& keptLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::vector<KeptBuffer>& keptBuffers()
{
    static auto* kept = new std::vector<KeptBuffer>;
    return *kept;
}

size_t keptBytes = 0;

thread_local int shortageThrowsDepth = 0;

uint8_t* pixelsOf(void* base, size_t mappedBytes)
{
    static_cast<Header*>(base)->mappedBytes = mappedBytes;
    return static_cast<uint8_t*>(base) + headerBytes;
}

// A kept buffer that holds `total` bytes without wasting more than half of
// itself, taken out of the list; null when none fits.
void* takeKeptBuffer(size_t total, size_t& mappedBytes)
{
    std::lock_guard<std::mutex> guard(keptLock());
    std::vector<KeptBuffer>& kept = keptBuffers();
    size_t best = kept.size();
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].mappedBytes >= total && kept[i].mappedBytes / 2 <= total &&
            (best == kept.size() || kept[i].mappedBytes < kept[best].mappedBytes))
            best = i;
    if (best == kept.size())
        return nullptr;
    void* base = kept[best].base;
    mappedBytes = kept[best].mappedBytes;
    keptBytes -= mappedBytes;
    kept.erase(kept.begin() + std::ptrdiff_t(best));
    return base;
}
} // namespace

PixelShortageThrows::PixelShortageThrows()
{
    ++shortageThrowsDepth;
}

PixelShortageThrows::~PixelShortageThrows()
{
    --shortageThrowsDepth;
}

bool PixelShortageThrows::isActive()
{
    return shortageThrowsDepth > 0;
}

namespace
{
uint8_t* allocateOrNull(size_t byteCount)
{
    if (byteCount > std::numeric_limits<size_t>::max() - headerBytes - hugePageBytes)
        return nullptr;
    const size_t total = byteCount + headerBytes;
    if (total < largeBytes)
    {
        void* base = std::calloc(total, 1);
        return base != nullptr ? pixelsOf(base, 0) : nullptr;
    }
    size_t mappedBytes = 0;
    if (void* base = takeKeptBuffer(total, mappedBytes))
    {
        // Zeroed in bands on all cores: on one, clearing an image of a large
        // photo costs more than the pass that fills it.
        uint8_t* pixels = static_cast<uint8_t*>(base) + headerBytes;
        const int32_t chunks = int32_t((byteCount + largeBytes - 1) / largeBytes);
        forEachRowBand(chunks, int64_t(largeBytes) / 16,
                       [pixels, byteCount](int32_t first, int32_t end)
                       {
                           const size_t from = size_t(first) * largeBytes;
                           std::memset(pixels + from, 0, std::min(size_t(end) * largeBytes, byteCount) - from);
                       });
        return pixelsOf(base, mappedBytes);
    }
    mappedBytes = (total + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    void* base = mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    // Fresh mappings are zero. Huge pages are a hint the kernel may ignore.
    madvise(base, mappedBytes, MADV_HUGEPAGE);
    return pixelsOf(base, mappedBytes);
}
} // namespace

uint8_t* allocatePixelMemory(size_t byteCount)
{
    uint8_t* pixels = allocateOrNull(byteCount);
    if (pixels == nullptr && PixelShortageThrows::isActive())
        throw std::bad_alloc();
    return pixels;
}

void releasePixelMemory(uint8_t* pixels)
{
    if (pixels == nullptr)
        return;
    void* base = pixels - headerBytes;
    const size_t mappedBytes = static_cast<Header*>(base)->mappedBytes;
    if (mappedBytes == 0)
    {
        std::free(base);
        return;
    }
    std::vector<KeptBuffer> unmapped;
    {
        std::lock_guard<std::mutex> guard(keptLock());
        std::vector<KeptBuffer>& kept = keptBuffers();
        kept.push_back({base, mappedBytes});
        keptBytes += mappedBytes;
        // The oldest go first.
        while (keptBytes > keptLimit && !kept.empty())
        {
            unmapped.push_back(kept.front());
            keptBytes -= kept.front().mappedBytes;
            kept.erase(kept.begin());
        }
    }
    for (const KeptBuffer& buffer : unmapped)
        munmap(buffer.base, buffer.mappedBytes);
}

bool pixelMemoryCanBeHad(size_t byteCount)
{
    if (byteCount == 0)
        return true;
    const auto probe = [byteCount]
    {
        void* base = mmap(nullptr, byteCount, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED)
            return false;
        munmap(base, byteCount);
        return true;
    };
    if (probe())
        return true;
    // The buffers kept for reuse are room the caller may have.
    releaseKeptPixelMemory();
    return probe();
}

void releaseKeptPixelMemory()
{
    std::vector<KeptBuffer> unmapped;
    {
        std::lock_guard<std::mutex> guard(keptLock());
        unmapped.swap(keptBuffers());
        keptBytes = 0;
    }
    for (const KeptBuffer& buffer : unmapped)
        munmap(buffer.base, buffer.mappedBytes);
}

size_t keptPixelMemoryBytes()
{
    std::lock_guard<std::mutex> guard(keptLock());
    return keptBytes;
}
