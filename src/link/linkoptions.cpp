#include "link/linkoptions.h"

#include <atomic>
#include <mutex>

namespace LinkOptions
{

namespace
{

std::atomic<bool> g_answerEndsAtLength{true};
std::mutex g_sourceLock;
std::function<bool()> g_source;

}  // namespace

bool AnswerEndsAtLength()
{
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
