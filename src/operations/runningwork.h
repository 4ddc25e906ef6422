#pragma once

// Work that must end before the program may close: an operation window or an export, from
// the moment it is set up until its results have been handed on. Each token counts while
// it lives; the count may be read from any thread (the update library asks from its own).
class CRunningWork
{
public:
    CRunningWork();
    ~CRunningWork();
    CRunningWork(const CRunningWork&) = delete;
    CRunningWork& operator=(const CRunningWork&) = delete;

    static int Count();
};
