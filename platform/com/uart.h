// An 8250/16450 UART as a PC's COM port has it: eight registers from the port's base address
// (receive buffer and transmit holding register, interrupt enable, interrupt identification,
// line control, modem control, line status, modem status, scratch), the divisor latch behind
// the line control's bit 7, and the interrupt output that the PC wires to the 8259 through
// OUT2. There is no FIFO: one received byte waits in the receive buffer at a time.
//
// Received bytes come in no faster than the line carries them: at the speed and format the
// program has set, on the machine's clock, and at most kReceiveBurst at a time after a long
// gap. What a host line has buffered beyond that waits on the host, as bytes still on their
// way would, so a program that falls behind for a moment catches up at line speed instead of
// losing a burst.
//
// What lies behind the connector is a SerialDevice: a host terminal device or the simulated
// modem. The register file is implemented once here; a device only moves bytes, takes the line
// format and the DTR and RTS outputs, and reports CTS, DSR, RI and DCD.
//
// The device is taken hold of at the first register access, so that a program that never
// touches a COM port never opens (or locks) its host device. A device that cannot be opened is
// tried once; the UART keeps the reason (deviceFailure) for the program that finds the port
// silent, and then answers like an empty socket: every read gives FFh and writes go nowhere.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qb {

// Register offsets from the base address.
namespace uart_reg {
inline constexpr uint16_t kData = 0; // read: receive buffer; write: transmit holding; DLAB: DLL
inline constexpr uint16_t kInterruptEnable = 1; // DLAB: divisor latch high byte
inline constexpr uint16_t kInterruptId = 2;     // read only
inline constexpr uint16_t kLineControl = 3;
inline constexpr uint16_t kModemControl = 4;
inline constexpr uint16_t kLineStatus = 5;
inline constexpr uint16_t kModemStatus = 6;
inline constexpr uint16_t kScratch = 7;
inline constexpr uint16_t kCount = 8;
} // namespace uart_reg

// The input clock divided by 16: the speed in bit/s of divisor 1.
inline constexpr uint32_t kUartBaseSpeed = 115200;

enum class Parity { None, Odd, Even, Mark, Space };

// Line control register: bits 0-1 word length - 5, bit 2 two stop bits, bit 3 parity enable,
// bit 4 even parity, bit 5 stick parity, bit 6 break, bit 7 divisor latch access.
struct Lcr {
    static constexpr uint8_t kTwoStopBits = 0x04;
    static constexpr uint8_t kParityEnable = 0x08;
    static constexpr uint8_t kEvenParity = 0x10;
    static constexpr uint8_t kStickParity = 0x20;
    static constexpr uint8_t kBreak = 0x40;
    static constexpr uint8_t kDivisorLatch = 0x80;

    uint8_t bits = 0;

    int DataBits() const { return 5 + (bits & 0x03); }
    int StopBits() const { return (bits & kTwoStopBits) != 0 ? 2 : 1; }
    Parity parity() const;
    bool Break() const { return (bits & kBreak) != 0; }
    bool DivisorLatch() const { return (bits & kDivisorLatch) != 0; }
};

// Modem control register: the DTR, RTS, OUT1 and OUT2 outputs and the loopback switch.
struct Mcr {
    static constexpr uint8_t kDtr = 0x01;
    static constexpr uint8_t kRts = 0x02;
    static constexpr uint8_t kOut1 = 0x04;
    static constexpr uint8_t kOut2 = 0x08; // on a PC: gates the interrupt output to the 8259
    static constexpr uint8_t kLoop = 0x10;

    uint8_t bits = 0;

    bool Dtr() const { return (bits & kDtr) != 0; }
    bool Rts() const { return (bits & kRts) != 0; }
    bool Out1() const { return (bits & kOut1) != 0; }
    bool Out2() const { return (bits & kOut2) != 0; }
    bool Loop() const { return (bits & kLoop) != 0; }
};

// Line status register.
struct Lsr {
    static constexpr uint8_t kDataReady = 0x01;
    static constexpr uint8_t kOverrun = 0x02;
    static constexpr uint8_t kParityError = 0x04;
    static constexpr uint8_t kFramingError = 0x08;
    static constexpr uint8_t kBreak = 0x10;
    static constexpr uint8_t kTransmitterEmpty = 0x20; // THRE: the holding register takes a byte
    static constexpr uint8_t kTransmitterIdle = 0x40;  // TEMT: nothing is being sent
    // The bits that a line status read clears.
    static constexpr uint8_t kErrors = kOverrun | kParityError | kFramingError | kBreak;

    uint8_t bits = 0;

    bool DataReady() const { return (bits & kDataReady) != 0; }
    bool TransmitterEmpty() const { return (bits & kTransmitterEmpty) != 0; }
};

// Modem status register: bits 0-3 say what changed since the last read, bits 4-7 are the
// lines now.
struct Msr {
    static constexpr uint8_t kDeltaCts = 0x01;
    static constexpr uint8_t kDeltaDsr = 0x02;
    static constexpr uint8_t kTrailingRi = 0x04; // RI went from on to off
    static constexpr uint8_t kDeltaDcd = 0x08;
    static constexpr uint8_t kCts = 0x10;
    static constexpr uint8_t kDsr = 0x20;
    static constexpr uint8_t kRi = 0x40;
    static constexpr uint8_t kDcd = 0x80;
    static constexpr uint8_t kLines = kCts | kDsr | kRi | kDcd;

    uint8_t bits = 0;

    bool Cts() const { return (bits & kCts) != 0; }
    bool Dsr() const { return (bits & kDsr) != 0; }
    bool Ri() const { return (bits & kRi) != 0; }
    bool Dcd() const { return (bits & kDcd) != 0; }
};

// Interrupt enable register.
struct Ier {
    static constexpr uint8_t kReceivedData = 0x01;
    static constexpr uint8_t kTransmitterEmpty = 0x02;
    static constexpr uint8_t kLineStatus = 0x04;
    static constexpr uint8_t kModemStatus = 0x08;
    static constexpr uint8_t kAll = 0x0F;
};

// Interrupt identification register: bit 0 clear while an interrupt is pending, bits 1-2 the
// source of highest priority.
namespace iir {
inline constexpr uint8_t kNonePending = 0x01;
inline constexpr uint8_t kModemStatus = 0x00;
inline constexpr uint8_t kTransmitterEmpty = 0x02;
inline constexpr uint8_t kReceivedData = 0x04;
inline constexpr uint8_t kLineStatus = 0x06;
} // namespace iir

// What is plugged into a COM port. Every call comes from the machine's own thread, at its
// service points.
class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    // Takes hold of the host side; false, with the reason, when it cannot.
    virtual bool Open(std::string& reason) {
        (void)reason;
        return true;
    }
    // The line format, each time the program changes it: the divisor of kUartBaseSpeed (0
    // stands for 65,536) and the line control register without its divisor latch bit.
    virtual void SetLine(uint16_t divisor, Lcr lcr) {
        (void)divisor;
        (void)lcr;
    }
    // The DTR and RTS outputs, each time either changes.
    virtual void SetModemControl(bool dtr, bool rts) {
        (void)dtr;
        (void)rts;
    }
    // CTS, DSR, RI and DCD as modem status bits 4-7. A device without modem lines reports
    // CTS, DSR and DCD on.
    virtual uint8_t ModemLines() { return Msr::kCts | Msr::kDsr | Msr::kDcd; }
    // Whether the device takes a byte now (a host device whose output is full does not).
    virtual bool ReadyToSend() { return true; }
    virtual void Send(uint8_t byte) = 0;
    // The next byte that has arrived, if any.
    virtual std::optional<uint8_t> Receive() = 0;
    // Lets the device's own time run: replies that are due, host input. `nowMicros` is the
    // machine's monotonic clock.
    virtual void Service(int64_t nowMicros) { (void)nowMicros; }
    // The machine time at which the device will next have something without being asked
    // (a simulated reply), if it knows one.
    virtual std::optional<int64_t> NextEventMicros() const { return std::nullopt; }
    // For a device whose bytes come from another process: waits, in real time, up to
    // `micros` for input to arrive. Others return at once.
    virtual void AwaitInput(int64_t micros) { (void)micros; }
    // For the same device: the machine has rested, and what ended the rest may be input on
    // the device's descriptor; its next look at the host reads at once.
    virtual void InputMayHaveArrived() {}
    // For the same device: a descriptor that turns readable when input arrives that the device
    // would hand over now, so that a machine's rest ends at once; -1 while there is none (bytes
    // already taken in, input held back, no host line).
    virtual int InputWakeFd() const { return -1; }
    // Why the line went away after it was opened (its far end hung up, the device was pulled
    // out), in words for the user; empty while it holds. A lost line stays lost: from then on
    // nothing arrives and what is sent goes nowhere.
    virtual std::string LineLoss() const { return {}; }
};

class Uart {
public:
    // `name`: "COM1"; `device` may be null for a UART with nothing plugged in (the lines read
    // as off and what is sent goes nowhere).
    Uart(std::string name, uint16_t base, uint8_t irq, std::unique_ptr<SerialDevice> device);

    const std::string& name() const { return name_; }
    uint16_t base() const { return base_; }
    uint8_t irq() const { return irq_; }
    bool Decodes(uint16_t port) const { return port >= base_ && port < base_ + uart_reg::kCount; }

    // Register access at base + offset (0-7).
    uint8_t Read(uint16_t offset);
    void Write(uint16_t offset, uint8_t value);

    // The interrupt output as it reaches the 8259: a pending, enabled source while OUT2 is on
    // and the chip is not in loopback.
    bool InterruptRequest() const;
    // When a line whose burst used up its credit can deliver more, if it may have any; the
    // machine does not rest past it. The moment is that of a whole burst, or of
    // kReceiveHoldMicros on a slow line: a program at rest takes what the line brought
    // meanwhile in one wake-up, not one per character. A sender that keeps the line busy (a
    // pty written at the line's own speed) is thus taken a burst at a time.
    std::optional<int64_t> NextReceiveMicros() const;
    // While the receive buffer is empty and the line may deliver a character now: the device's
    // descriptor that turns readable when one arrives (SerialDevice::InputWakeFd), else -1.
    int ReceiveWakeFd() const;

    // The most bytes that arrive at once after a gap in the machine's service: more than a
    // whole line of text (80 characters and its CR LF) with room for a sender that the host
    // held back a few milliseconds, so that a line that reached the host in one piece reaches
    // the program at one service point.
    static constexpr double kReceiveBurst = 128;
    // The longest a resting program waits, in machine time, for bytes that the line brings one
    // after another to be there together: a display frame, well under a tick.
    static constexpr int64_t kReceiveHoldMicros = 16667;

    // Moves the device on and takes its next byte into an empty receive buffer.
    void Service(int64_t nowMicros);

    // The machine has rested (SerialDevice::InputMayHaveArrived).
    void Rested() {
        if (opened_ && device_) {
            device_->InputMayHaveArrived();
        }
    }

    // Real-time grace for a reply (see IoPorts::AwaitHostReplies): once the program has sent
    // something and then gone quiet for kReplyQuietMicros of machine time, the machine's waits
    // may give a host peer up to `micros` of real time, in all, to answer.
    static constexpr int64_t kReplyQuietMicros = 5000;
    void SetReplyBudget(int64_t micros) { replyBudgetPerBurst_ = micros; }
    void AwaitReply(int64_t nowMicros);

    // The device, for the machine's rests (NextEventMicros).
    const SerialDevice* device() const { return opened_ ? device_.get() : nullptr; }
    // Why the device could not be opened ("/dev/ttyUSB0: no such device"); empty while it is
    // open or has not been tried.
    const std::string& deviceFailure() const { return deviceFailure_; }
    // Why the device's line went away once it was open (SerialDevice::LineLoss); empty while
    // it holds. The registers do not show it: the port goes on as a socket with nothing in it.
    std::string lineLoss() const {
        return opened_ && device_ ? device_->LineLoss() : std::string();
    }

    // Register state, for tests and the debugger's eye.
    uint16_t divisor() const { return divisor_; }
    Lcr lcr() const { return lcr_; }
    Mcr mcr() const { return mcr_; }

private:
    // Opens the device at the first access; false while the port answers as absent.
    bool EnsureOpen();
    void PullReceived();
    void Deliver(uint8_t byte);
    uint8_t LineStatus();
    uint8_t Lines();
    void UpdateModemDeltas();
    uint8_t PendingSource() const;
    void ApplyLineIfChanged();
    void ApplyModemControl();

    std::string name_;
    uint16_t base_;
    uint8_t irq_;
    std::unique_ptr<SerialDevice> device_;
    bool opened_ = false;
    std::string deviceFailure_;

    double CharactersPerMicro() const;
    // Bytes the line may deliver now (see kReceiveBurst) and the time it was last counted.
    double receiveCredit_ = kReceiveBurst;
    std::optional<int64_t> creditCountedAt_;

    uint8_t receiveBuffer_ = 0;
    bool dataReady_ = false;
    uint8_t lineErrors_ = 0;
    uint8_t ier_ = 0;
    Lcr lcr_{};
    Mcr mcr_{};
    uint8_t scratch_ = 0;
    uint16_t divisor_ = 12;
    uint8_t lines_ = 0;       // modem status bits 4-7 as last seen
    uint8_t deltas_ = 0;      // modem status bits 0-3 since the last read
    bool thrPending_ = false; // a transmitter-empty interrupt waits to be identified

    bool lineApplied_ = false;
    uint16_t appliedDivisor_ = 0;
    uint8_t appliedLcr_ = 0;
    bool appliedDtr_ = false;
    bool appliedRts_ = false;
    bool modemControlApplied_ = false;

    bool awaitingReply_ = false;
    int64_t now_ = 0; // the machine time of the last service
    int64_t lastSendMicros_ = 0;
    int64_t replyBudgetPerBurst_ = 0;
    int64_t replyBudgetLeft_ = 0;
};

} // namespace qb
