// Port decoding, interrupt dispatch and the COM ports' place in the BIOS data area.
#include "com/io_ports.h"

#include <string>
#include <utility>

namespace qb {

namespace {

// A handler that ends its interrupt without taking away the cause would be called again at
// once; after this many calls in one service point the rest waits for the next one.
constexpr int kMaxDispatchesPerService = 16;

} // namespace

IoPorts::IoPorts(std::function<int64_t()> clock) : clock_(std::move(clock)) {}

void IoPorts::AttachComPort(int port, std::unique_ptr<SerialDevice> device) {
    if (port < 1 || port > 4) {
        return;
    }
    const auto index = static_cast<size_t>(port - 1);
    uarts_[index] = std::make_unique<Uart>("COM" + std::to_string(port), kStandardComBase[index],
                                           kStandardComIrq[index], std::move(device));
    uarts_[index]->SetReplyBudget(replyBudgetMicros_);
    comBase[index] = kStandardComBase[index];
}

Uart* IoPorts::comPort(int port) {
    if (port < 1 || port > 4) {
        return nullptr;
    }
    return uarts_[static_cast<size_t>(port - 1)].get();
}

uint8_t IoPorts::In(uint16_t port) {
    // A handler's own accesses belong to the service point that runs it: the devices moved on
    // just before, and reading the receive buffer brings up the next byte by itself. Only the
    // program's other accesses move the devices on (a handler takes a line's bytes in a loop
    // of two accesses each).
    if (!dispatching_) {
        Service();
    }
    if (port == pic_port::kCommand || port == pic_port::kData) {
        return pic_.Read(port);
    }
    for (const auto& uart : uarts_) {
        if (uart && uart->Decodes(port)) {
            return uart->Read(static_cast<uint16_t>(port - uart->base()));
        }
    }
    return 0xFF;
}

void IoPorts::Out(uint16_t port, uint8_t value) {
    if (!dispatching_) {
        Service();
    }
    if (port == pic_port::kCommand || port == pic_port::kData) {
        pic_.Write(port, value);
        return;
    }
    for (const auto& uart : uarts_) {
        if (uart && uart->Decodes(port)) {
            uart->Write(static_cast<uint16_t>(port - uart->base()), value);
            return;
        }
    }
}

void IoPorts::Service() {
    const int64_t now = clock_();
    for (const auto& uart : uarts_) {
        if (uart) {
            uart->Service(now);
        }
    }
    DispatchInterrupts();
}

void IoPorts::DispatchInterrupts() {
    // A handler that reaches a service point of its own (a clock read) does not start another
    // one; the interrupt flag, cleared while it runs, says the same.
    if (dispatching_) {
        return;
    }
    dispatching_ = true;
    for (int n = 0; n < kMaxDispatchesPerService && interruptsEnabled_; ++n) {
        uint8_t requests = 0;
        for (const auto& uart : uarts_) {
            if (uart && uart->InterruptRequest()) {
                requests |= static_cast<uint8_t>(1u << uart->irq());
            }
        }
        pic_.NoteRequests(requests);
        const std::optional<int> irq = pic_.Pending(requests);
        if (!irq) {
            break;
        }
        pic_.Acknowledge(*irq);
        const InterruptHandler handler = vectors_[kIrqVectorBase + *irq];
        interruptsEnabled_ = false;
        if (handler.entry != nullptr) {
            handler.entry(handler.context);
        } else {
            // The BIOS's answer to a line nobody serves: mask it and end the interrupt.
            pic_.Write(pic_port::kData, static_cast<uint8_t>(pic_.mask() | (1u << *irq)));
            pic_.Write(pic_port::kCommand, pic_command::kEndOfInterrupt);
        }
        // The return from the interrupt restores the flag.
        interruptsEnabled_ = true;
    }
    dispatching_ = false;
}

void IoPorts::AwaitHostReplies() {
    const int64_t now = clock_();
    for (const auto& uart : uarts_) {
        if (uart) {
            uart->AwaitReply(now);
        }
    }
}

void IoPorts::SetReplyBudget(int64_t micros) {
    replyBudgetMicros_ = micros;
    for (const auto& uart : uarts_) {
        if (uart) {
            uart->SetReplyBudget(micros);
        }
    }
}

void IoPorts::Rested() {
    for (const auto& uart : uarts_) {
        if (uart) {
            uart->Rested();
        }
    }
}

std::vector<int> IoPorts::ReceiveWakeFds() const {
    std::vector<int> fds;
    for (const auto& uart : uarts_) {
        if (uart) {
            if (const int fd = uart->ReceiveWakeFd(); fd >= 0) {
                fds.push_back(fd);
            }
        }
    }
    return fds;
}

std::optional<int64_t> IoPorts::NextDeviceEventMicros() const {
    std::optional<int64_t> next;
    for (const auto& uart : uarts_) {
        if (!uart || uart->device() == nullptr) {
            continue;
        }
        for (const auto at : {uart->device()->NextEventMicros(), uart->NextReceiveMicros()}) {
            if (at && (!next || *at < *next)) {
                next = at;
            }
        }
    }
    return next;
}

} // namespace qb
