// dks-rzk-sim: regulators of the RZK family on TCP, a pty or an emulated modem.
#include "sim/simoptions.h"
#include "sim/simserver.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    dkssim::SCommandLine cmd;
    std::string error;
    if (!dkssim::ParseCommandLine(args, cmd, error)) {
        std::cerr << "dks-rzk-sim: " << error << "\n";
        // A bad command line exits with 2, while a failed start exits with 1 further down.
        return 2;
    }
    if (cmd.help) {
        std::cout << dkssim::HelpText();
        return 0;
    }
    // The simulator thread inherits this mask; only the main thread takes the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The signals are blocked before the simulator starts, so its thread inherits the mask and
    // sigtimedwait below is the only place they arrive.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::mutex outMutex;
    dkssim::CRegulatorSim sim;
    // Log lines and the ready and stopped lines share one mutex, so lines from the two threads
    // never interleave.
    sim.SetLogSink([&outMutex](const std::string& line) {
        std::lock_guard lock(outMutex);
        std::cout << line << std::endl;
    });
    if (!sim.Start(cmd.config, error)) {
        std::cerr << "dks-rzk-sim: " << error << "\n";
        return 1;
    }
    {
        std::lock_guard lock(outMutex);
        std::cout << sim.Describe() << "ready" << std::endl;
    }
    if (!cmd.portFile.empty()) {
        std::ofstream(cmd.portFile) << sim.TcpPort() << "\n";
    }
    // With no seconds given, end stays 0 and the loop runs until SIGINT or SIGTERM.
    const std::time_t end = cmd.seconds ? std::time(nullptr) + cmd.seconds : 0;
    for (;;) {
        timespec wait{1, 0};
        if (end) {
            const std::time_t left = end - std::time(nullptr);
            if (left <= 0)
                break;
            // The wait is at most one second and shorter near the end, so the run stops on time.
            wait.tv_sec = std::min<std::time_t>(left, 1);
        }
        // A timeout returns no signal, so the loop goes round again.
        const int sig = sigtimedwait(&stopSignals, nullptr, &wait);
        if (sig == SIGINT || sig == SIGTERM)
            break;
    }
    sim.Stop();
    std::lock_guard lock(outMutex);
    std::cout << "stopped" << std::endl;
    return 0;
}
