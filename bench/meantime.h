#pragma once

#include <QElapsedTimer>

#include <functional>

// The mean wall time of one call of `work` (given the round's number) over `rounds` calls, in ms.
inline double MeanMs(int rounds, const std::function<void(int)>& work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        work(i);
    return double(timer.nsecsElapsed()) / 1e6 / rounds;
}
