#include "link/linkoptions.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace LinkOptions
{

namespace
{

// DKS_RZK_ANSWER_ENDS_AT_LENGTH=0 in the environment turns the early end off for the whole
// process, whatever else is chosen: a whole tool, or a whole test run, with the original
// timing.
bool ForcedOff()
{
    const char* value = std::getenv("DKS_RZK_ANSWER_ENDS_AT_LENGTH");
    return value && std::strcmp(value, "0") == 0;
}

const bool g_forcedOff = ForcedOff();
std::atomic<bool> g_answerEndsAtLength{true};
std::mutex g_sourceLock;
std::function<bool()> g_source;

}  // namespace

bool AnswerEndsAtLength()
{
    if (g_forcedOff)
        return false;
    std::function<bool()> source;
    {
        std::lock_guard lock(g_sourceLock);
        source = g_source;
    }
    return source ? source() : g_answerEndsAtLength.load();
}

void SetAnswerEndsAtLength(bool on)
{
    g_answerEndsAtLength = on;
}

void SetAnswerEndsAtLengthSource(std::function<bool()> source)
{
    std::lock_guard lock(g_sourceLock);
    g_source = std::move(source);
}

}  // namespace LinkOptions
