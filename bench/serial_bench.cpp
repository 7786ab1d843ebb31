// Benchmarks of the dialer's receive path: ComReadLine taking an 80-byte line that is already in
// the receive buffer, and the whole path from the UART through the receive interrupt into the
// buffer and out as a line. A line at 115,200 bit/s takes about 7 ms to arrive; reading it must
// cost a small part of that.
#include "com/uart.h"
#include "headless_machine.h"
#include "serial_port.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr qb::LocalTime kStart{1993, 1, 5, 10, 0, 0, 0};

// A line that delivers whatever it is given, at once.
class FeedLine : public qb::SerialDevice {
public:
    void Send(uint8_t) override {}
    std::optional<uint8_t> Receive() override {
        if (bytes.empty()) {
            return std::nullopt;
        }
        const uint8_t b = bytes.front();
        bytes.pop_front();
        return b;
    }
    std::deque<uint8_t> bytes;
};

const std::string kLine = std::string(78, 'x') + "\r\n";

struct Port {
    Port() : pc(kStart), m(pc) {
        auto owned = std::make_unique<FeedLine>();
        feed = owned.get();
        pc.io().AttachComPort(1, std::move(owned));
        qb::ComOpen(m, "COM1:115200,N,8,1,RB1024");
    }
    void Arrive() {
        feed->bytes.insert(feed->bytes.end(), kLine.begin(), kLine.end());
        pc.io().Service();
    }
    qb::HeadlessMachine pc;
    qb::SerialModule m;
    FeedLine* feed = nullptr;
};

void BM_ComReadLineOfAnArrivedLine(benchmark::State& state) {
    Port port;
    std::string line;
    for (auto _ : state) {
        state.PauseTiming();
        port.Arrive();
        state.ResumeTiming();
        qb::ComReadLine(port.m, line, 0);
        benchmark::DoNotOptimize(line);
    }
    if (line != std::string(78, 'x')) {
        state.SkipWithError("the line did not come through");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 80);
}
BENCHMARK(BM_ComReadLineOfAnArrivedLine);

void BM_ReceiveInterruptAndComReadLine(benchmark::State& state) {
    Port port;
    std::string line;
    for (auto _ : state) {
        port.Arrive();
        qb::ComReadLine(port.m, line, 0);
        benchmark::DoNotOptimize(line);
    }
    if (line != std::string(78, 'x')) {
        state.SkipWithError("the line did not come through");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 80);
}
BENCHMARK(BM_ReceiveInterruptAndComReadLine);

} // namespace
