// The 8250/16450 register file over a SerialDevice.
#include "com/uart.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qb {

namespace {

int64_t SteadyMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

Parity Lcr::parity() const {
    if ((bits & kParityEnable) == 0) {
        return Parity::None;
    }
    const bool even = (bits & kEvenParity) != 0;
    if ((bits & kStickParity) != 0) {
        // Stick parity sends the parity bit fixed: 1 (mark) for "odd", 0 (space) for "even".
        return even ? Parity::Space : Parity::Mark;
    }
    return even ? Parity::Even : Parity::Odd;
}

Uart::Uart(std::string name, uint16_t base, uint8_t irq, std::unique_ptr<SerialDevice> device)
    : name_(std::move(name)), base_(base), irq_(irq), device_(std::move(device)) {}

bool Uart::EnsureOpen() {
    if (opened_) {
        return true;
    }
    if (!deviceFailure_.empty()) {
        return false;
    }
    if (device_) {
        std::string reason;
        if (!device_->Open(reason)) {
            deviceFailure_ = reason.empty() ? "the device would not open" : reason;
            return false;
        }
    }
    opened_ = true;
    // The device starts from the chip's state: the line as programmed, DTR and RTS as the
    // modem control register has them (off after a reset).
    ApplyLineIfChanged();
    ApplyModemControl();
    lines_ = Lines();
    return true;
}

uint8_t Uart::Read(uint16_t offset) {
    if (!EnsureOpen()) {
        return 0xFF;
    }
    switch (offset & 0x07) {
    case uart_reg::kData: {
        if (lcr_.DivisorLatch()) {
            return static_cast<uint8_t>(divisor_ & 0xFF);
        }
        const uint8_t value = receiveBuffer_;
        dataReady_ = false;
        PullReceived();
        return value;
    }
    case uart_reg::kInterruptEnable:
        if (lcr_.DivisorLatch()) {
            return static_cast<uint8_t>(divisor_ >> 8);
        }
        return ier_;
    case uart_reg::kInterruptId: {
        const uint8_t source = PendingSource();
        if (source == iir::kTransmitterEmpty) {
            // Identifying the transmitter-empty interrupt is what clears it.
            thrPending_ = false;
        }
        return source;
    }
    case uart_reg::kLineControl:
        return lcr_.bits;
    case uart_reg::kModemControl:
        return mcr_.bits;
    case uart_reg::kLineStatus: {
        const uint8_t status = LineStatus();
        lineErrors_ = 0;
        return status;
    }
    case uart_reg::kModemStatus: {
        UpdateModemDeltas();
        const uint8_t status = static_cast<uint8_t>(lines_ | deltas_);
        deltas_ = 0;
        return status;
    }
    default:
        return scratch_;
    }
}

void Uart::Write(uint16_t offset, uint8_t value) {
    if (!EnsureOpen()) {
        return;
    }
    switch (offset & 0x07) {
    case uart_reg::kData:
        if (lcr_.DivisorLatch()) {
            divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
            return;
        }
        if (mcr_.Loop()) {
            Deliver(value);
        } else if (device_) {
            device_->Send(value);
            lastSendMicros_ = now_;
            if (!awaitingReply_) {
                awaitingReply_ = true;
                replyBudgetLeft_ = replyBudgetPerBurst_;
            }
        }
        // The byte moves on at once: the holding register is empty again.
        thrPending_ = true;
        return;
    case uart_reg::kInterruptEnable:
        if (lcr_.DivisorLatch()) {
            divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
            return;
        }
        if ((value & ~ier_ & Ier::kTransmitterEmpty) != 0 &&
            (LineStatus() & Lsr::kTransmitterEmpty) != 0) {
            // Enabling the transmitter interrupt while the register is empty raises it.
            thrPending_ = true;
        }
        ier_ = value & Ier::kAll;
        return;
    case uart_reg::kInterruptId:
        // A 16450 has no FIFO control register here.
        return;
    case uart_reg::kLineControl:
        lcr_.bits = value;
        if (!lcr_.DivisorLatch()) {
            ApplyLineIfChanged();
        }
        return;
    case uart_reg::kModemControl:
        mcr_.bits = value & 0x1F;
        ApplyModemControl();
        UpdateModemDeltas();
        return;
    case uart_reg::kLineStatus:
    case uart_reg::kModemStatus:
        // Factory-test writes; nothing a program relies on.
        return;
    default:
        scratch_ = value;
        return;
    }
}

bool Uart::InterruptRequest() const {
    return opened_ && mcr_.Out2() && !mcr_.Loop() && PendingSource() != iir::kNonePending;
}

void Uart::Service(int64_t nowMicros) {
    now_ = nowMicros;
    if (!opened_) {
        return;
    }
    if (creditCountedAt_ && nowMicros > *creditCountedAt_) {
        receiveCredit_ = std::min(
            kReceiveBurst, receiveCredit_ + static_cast<double>(nowMicros - *creditCountedAt_) *
                                                CharactersPerMicro());
    }
    creditCountedAt_ = nowMicros;
    if (device_) {
        device_->Service(nowMicros);
    }
    PullReceived();
    UpdateModemDeltas();
}

double Uart::CharactersPerMicro() const {
    // One character is a start bit, the data bits, the parity bit and the stop bits.
    const int bits =
        1 + lcr_.DataBits() + (lcr_.parity() == Parity::None ? 0 : 1) + lcr_.StopBits();
    const double speed = static_cast<double>(kUartBaseSpeed) / (divisor_ == 0 ? 65536 : divisor_);
    return speed / bits / 1e6;
}

std::optional<int64_t> Uart::NextReceiveMicros() const {
    // The line spent its credit on a burst: more may be waiting, and it can come once the line
    // has had the time to carry it.
    if (!opened_ || !device_ || mcr_.Loop() || receiveCredit_ >= 1 || !creditCountedAt_) {
        return std::nullopt;
    }
    const double perMicro = CharactersPerMicro();
    const double held = std::floor(static_cast<double>(kReceiveHoldMicros) * perMicro);
    const double wanted = std::clamp(held, 1.0, kReceiveBurst);
    return *creditCountedAt_ + static_cast<int64_t>((wanted - receiveCredit_) / perMicro) + 1;
}

int Uart::ReceiveWakeFd() const {
    if (!opened_ || !device_ || mcr_.Loop() || dataReady_ || receiveCredit_ < 1) {
        return -1;
    }
    return device_->InputWakeFd();
}

void Uart::AwaitReply(int64_t nowMicros) {
    if (!opened_ || !device_ || !awaitingReply_ || replyBudgetLeft_ <= 0 || dataReady_) {
        return;
    }
    if (nowMicros - lastSendMicros_ < kReplyQuietMicros) {
        // Still sending, most likely: a peer answers a whole command, not each character.
        return;
    }
    const int64_t start = SteadyMicros();
    device_->AwaitInput(replyBudgetLeft_);
    replyBudgetLeft_ -= SteadyMicros() - start;
}

void Uart::PullReceived() {
    if (dataReady_ || mcr_.Loop() || !device_ || receiveCredit_ < 1) {
        return;
    }
    if (const auto byte = device_->Receive()) {
        receiveCredit_ -= 1;
        Deliver(*byte);
    }
}

void Uart::Deliver(uint8_t byte) {
    if (dataReady_) {
        // The byte not yet read is overwritten.
        lineErrors_ |= Lsr::kOverrun;
    }
    receiveBuffer_ = byte;
    dataReady_ = true;
    awaitingReply_ = false;
}

uint8_t Uart::LineStatus() {
    uint8_t status = lineErrors_;
    if (dataReady_) {
        status |= Lsr::kDataReady;
    }
    if (mcr_.Loop() || !device_ || device_->ReadyToSend()) {
        status |= Lsr::kTransmitterEmpty | Lsr::kTransmitterIdle;
    }
    return status;
}

uint8_t Uart::Lines() {
    if (mcr_.Loop()) {
        // Loopback ties the outputs to the inputs: RTS to CTS, DTR to DSR, OUT1 to RI, OUT2 to
        // DCD.
        return static_cast<uint8_t>((mcr_.Rts() ? Msr::kCts : 0) | (mcr_.Dtr() ? Msr::kDsr : 0) |
                                    (mcr_.Out1() ? Msr::kRi : 0) | (mcr_.Out2() ? Msr::kDcd : 0));
    }
    return device_ ? static_cast<uint8_t>(device_->ModemLines() & Msr::kLines) : 0;
}

void Uart::UpdateModemDeltas() {
    const uint8_t now = Lines();
    const uint8_t changed = now ^ lines_;
    if ((changed & Msr::kCts) != 0) {
        deltas_ |= Msr::kDeltaCts;
    }
    if ((changed & Msr::kDsr) != 0) {
        deltas_ |= Msr::kDeltaDsr;
    }
    if ((changed & Msr::kDcd) != 0) {
        deltas_ |= Msr::kDeltaDcd;
    }
    if ((lines_ & Msr::kRi) != 0 && (now & Msr::kRi) == 0) {
        deltas_ |= Msr::kTrailingRi;
    }
    lines_ = now;
}

uint8_t Uart::PendingSource() const {
    if ((ier_ & Ier::kLineStatus) != 0 && lineErrors_ != 0) {
        return iir::kLineStatus;
    }
    if ((ier_ & Ier::kReceivedData) != 0 && dataReady_) {
        return iir::kReceivedData;
    }
    if ((ier_ & Ier::kTransmitterEmpty) != 0 && thrPending_) {
        return iir::kTransmitterEmpty;
    }
    if ((ier_ & Ier::kModemStatus) != 0 && deltas_ != 0) {
        return iir::kModemStatus;
    }
    return iir::kNonePending;
}

void Uart::ApplyLineIfChanged() {
    if (!device_ || !opened_) {
        return;
    }
    const uint8_t format = lcr_.bits & static_cast<uint8_t>(~Lcr::kDivisorLatch);
    if (lineApplied_ && divisor_ == appliedDivisor_ && format == appliedLcr_) {
        return;
    }
    lineApplied_ = true;
    appliedDivisor_ = divisor_;
    appliedLcr_ = format;
    device_->SetLine(divisor_, Lcr{format});
}

void Uart::ApplyModemControl() {
    if (!device_ || !opened_) {
        return;
    }
    // In loopback the outputs to the connector are held off.
    const bool dtr = !mcr_.Loop() && mcr_.Dtr();
    const bool rts = !mcr_.Loop() && mcr_.Rts();
    if (modemControlApplied_ && dtr == appliedDtr_ && rts == appliedRts_) {
        return;
    }
    modemControlApplied_ = true;
    appliedDtr_ = dtr;
    appliedRts_ = rts;
    device_->SetModemControl(dtr, rts);
}

} // namespace qb
