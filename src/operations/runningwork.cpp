/*
 * Counts the live CRunningWork tokens in one atomic shared by all threads: construction adds one,
 * destruction takes one away.
 */
#include "operations/runningwork.h"

#include <atomic>

namespace {

std::atomic<int> g_count{0};

} // namespace

CRunningWork::CRunningWork()
{
    ++g_count;
}

CRunningWork::~CRunningWork()
{
    --g_count;
}

int CRunningWork::Count()
{
    return g_count.load();
}
