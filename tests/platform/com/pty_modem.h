// A modem played by a test on the master of a pty pair, in a thread of its own: it collects
// what the program sends to the slave and answers every command line (at its CR) with OK, as a
// modem with echo off does.
#pragma once

#include "pty_pair.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace qb::testing {

class MasterModem {
public:
    explicit MasterModem(PtyPair& pty) : pty_(pty), thread_([this] { Run(); }) {}
    ~MasterModem() {
        stop_ = true;
        thread_.join();
    }
    // What it has heard once nothing more has come for a while.
    std::string heard() {
        std::string before = Heard();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::string now = Heard();
            if (now == before) {
                return now;
            }
            before = now;
        }
    }

private:
    std::string Heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

    // Answers a command line (one that begins with AT, as a modem wants it); anything else,
    // such as its own answer echoed back by the line once the program has let go of it, it
    // only hears.
    void Run() {
        std::string line;
        while (!stop_) {
            const std::string got = pty_.ReadAvailable(20);
            for (const char c : got) {
                {
                    std::lock_guard lock(mutex_);
                    heard_.push_back(c);
                }
                if (c != '\r') {
                    line.push_back(c);
                    continue;
                }
                if (line.rfind("AT", 0) == 0) {
                    pty_.Write("\r\nOK\r\n");
                }
                line.clear();
            }
        }
    }

    PtyPair& pty_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string heard_;
    std::thread thread_;
};

} // namespace qb::testing
