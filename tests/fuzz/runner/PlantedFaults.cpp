// A libFuzzer target with a planted fault, for the test of the fuzz runner:
// one program, copied under several names, whose name says what it does with
// every input (the empty one it starts from included). fuzz_planted_crash
// reads past a heap block (AddressSanitizer), fuzz_planted_overflow adds past
// INT_MAX (UndefinedBehaviorSanitizer, which only reports it unless told to
// stop), fuzz_planted_hang never returns, fuzz_planted_clean does nothing.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
const char* fault = "clean";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (*argc > 0)
        if (const char* planted = std::strstr((*argv)[0], "fuzz_planted_"))
            fault = planted + std::strlen("fuzz_planted_");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t size)
{
    if (std::strcmp(fault, "crash") == 0)
    {
        const std::unique_ptr<volatile char[]> block(new volatile char[size + 1]);
        return block[size + 1];
    }
    if (std::strcmp(fault, "overflow") == 0)
    {
        volatile int largest = INT_MAX;
        return largest + int(size + 1) == 0;
    }
    if (std::strcmp(fault, "hang") == 0)
        for (volatile bool forever = true; forever;)
        {
        }
    return 0;
}
