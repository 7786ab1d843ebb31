// The pool of a directory's names and the table over it.
//
// Invariant: after Seal, every record of the pool has exactly one slot, found by probing
// forward (wrapping) from its hash's home slot without meeting a free one; the table has more
// slots than records, so a probe always ends at a free slot.
#include "dos/folder_names.h"

#include "dos/dos_files.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace qb {

namespace {

uint8_t UpperByte(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

// The bytes most DOS names are made of, each kept in six bits; a name with any other byte is
// kept a byte a byte.
constexpr char kSixBitNames[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-";

// The place of a byte in kSixBitNames, or 64 for a byte not in it.
uint8_t SixBitsOf(uint8_t c) {
    if (c >= '0' && c <= '9') {
        return static_cast<uint8_t>(c - '0');
    }
    if (c >= 'A' && c <= 'Z') {
        return static_cast<uint8_t>(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'z') {
        return static_cast<uint8_t>(c - 'a' + 36);
    }
    return c == '_' ? 62 : c == '-' ? 63 : 64;
}

// A DOS name (at most 12 bytes, no zero byte) upper-cased into two big-endian words, zeros
// after its end: the words compare as the upper-cased names do byte by byte, a shorter name
// first, so that thousands of names sort as integers.
struct PackedName {
    uint64_t high = 0;
    uint64_t low = 0;
    auto operator<=>(const PackedName&) const = default;
};

PackedName PackUpper(const uint8_t* bytes, size_t length) {
    PackedName packed;
    for (size_t i = 0; i < length; ++i) {
        const uint64_t byte = UpperByte(bytes[i]);
        if (i < 8) {
            packed.high |= byte << (8 * (7 - i));
        } else {
            packed.low |= byte << (8 * (15 - i));
        }
    }
    return packed;
}

} // namespace

void FolderNames::SortByName() {
    if (sortedByName_) {
        return;
    }
    struct Keyed {
        PackedName key;
        uint32_t offset;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(dosNames_);
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const uint8_t* base = blocks_[b].bytes.get();
        for (uint32_t at = 0; at < blocks_[b].used;) {
            if (!IsHashRecord(base + at)) {
                char spelled[12];
                const size_t length = Spell(base + at, spelled);
                keyed.push_back({PackUpper(reinterpret_cast<const uint8_t*>(spelled), length),
                                 (static_cast<uint32_t>(b) << kBlockShift) | at});
            }
            at += static_cast<uint32_t>(RecordBytes(base + at));
        }
    }
    // Twins in case keep the directory order among themselves, which is the pool's.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.offset < b.offset;
    });
    FolderNames sorted;
    // The keys' offsets are plain ones, with no tag above them.
    offsetBits_ = 32;
    for (const Keyed& k : keyed) {
        const uint8_t* record = RecordAt(k.offset);
        uint32_t offset = 0;
        std::memcpy(sorted.Append(RecordBytes(record), offset), record, RecordBytes(record));
    }
    keyed = {};
    for (const Block& block : blocks_) {
        for (uint32_t at = 0; at < block.used;) {
            const uint8_t* record = block.bytes.get() + at;
            if (IsHashRecord(record)) {
                uint32_t offset = 0;
                std::memcpy(sorted.Append(kHashRecordBytes, offset), record, kHashRecordBytes);
            }
            at += static_cast<uint32_t>(RecordBytes(record));
        }
    }
    sorted.dosNames_ = dosNames_;
    sorted.otherNames_ = otherNames_;
    *this = FolderNames();
    *this = std::move(sorted);
    Seal();
    sortedByName_ = true;
}

void FolderNames::Clear() {
    *this = FolderNames();
}

uint64_t FolderNames::HashUpper(std::string_view name) {
    // FNV-1a over the upper-cased bytes, then mixed so that the high half, which picks the
    // home slot, depends on every byte.
    uint64_t hash = 0xcbf29ce484222325;
    for (const char c : name) {
        hash = (hash ^ UpperByte(static_cast<uint8_t>(c))) * 0x100000001b3;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccd;
    hash ^= hash >> 33;
    return hash;
}

size_t FolderNames::Spell(const uint8_t* record, char* spelled) {
    const size_t base = (record[0] & kBaseMask) + 1;
    const size_t extension = (record[0] >> kExtensionShift) & kExtensionMask;
    const size_t stored = base + extension;
    char bytes[11];
    if ((record[0] & kSixBits) != 0) {
        uint32_t bits = 0;
        unsigned have = 0;
        const uint8_t* next = record + 1;
        for (size_t i = 0; i < stored; ++i) {
            if (have < 6) {
                bits |= static_cast<uint32_t>(*next++) << have;
                have += 8;
            }
            bytes[i] = kSixBitNames[bits & 0x3F];
            bits >>= 6;
            have -= 6;
        }
    } else {
        std::memcpy(bytes, record + 1, stored);
    }
    std::memcpy(spelled, bytes, base);
    if (extension == 0) {
        return base;
    }
    spelled[base] = '.';
    std::memcpy(spelled + base + 1, bytes + base, extension);
    return stored + 1;
}

bool FolderNames::EqualsUpper(const uint8_t* record, std::string_view name) {
    const size_t extension = (record[0] >> kExtensionShift) & kExtensionMask;
    if (name.size() != StoredLength(record) + (extension != 0 ? 1 : 0)) {
        return false;
    }
    char spelled[12];
    Spell(record, spelled);
    for (size_t i = 0; i < name.size(); ++i) {
        if (UpperByte(static_cast<uint8_t>(spelled[i])) !=
            UpperByte(static_cast<uint8_t>(name[i]))) {
            return false;
        }
    }
    return true;
}

uint8_t* FolderNames::Append(size_t bytes, uint32_t& offset) {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < bytes) {
        if (blocks_.size() == kMaxBlocks) {
            // 4 GiB of names, more than an offset can say.
            throw std::length_error("a folder of more names than can be held");
        }
        const size_t size = blocks_.empty()
                                ? kFirstBlockBytes
                                : std::min<size_t>(blocks_.back().size * 2, kMaxBlockBytes);
        Block block;
        block.bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
        block.size = static_cast<uint32_t>(size);
        blocks_.push_back(std::move(block));
    }
    Block& block = blocks_.back();
    offset = (static_cast<uint32_t>(blocks_.size() - 1) << kBlockShift) | block.used;
    uint8_t* at = block.bytes.get() + block.used;
    block.used += static_cast<uint32_t>(bytes);
    return at;
}

void FolderNames::Add(std::string_view name, EntryKind kind) {
    uint32_t offset = 0;
    if (IsDosFileName(name)) {
        // A DOS name has at most one dot, before an extension of one to three bytes.
        const size_t dot = name.find('.');
        const size_t base = std::min(dot, name.size());
        const size_t extension = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
        char bytes[11];
        std::memcpy(bytes, name.data(), base);
        std::memcpy(bytes + base, name.data() + name.size() - extension, extension);
        const size_t stored = base + extension;
        uint8_t symbols[11];
        bool sixBits = true;
        for (size_t i = 0; i < stored && sixBits; ++i) {
            symbols[i] = SixBitsOf(static_cast<uint8_t>(bytes[i]));
            sixBits = symbols[i] < 64;
        }
        const size_t bodyBytes = sixBits ? (6 * stored + 7) / 8 : stored;
        uint8_t* record = Append(1 + bodyBytes, offset);
        record[0] = static_cast<uint8_t>((sixBits ? kSixBits : 0) |
                                         (static_cast<unsigned>(kind) << kKindShift) |
                                         (extension << kExtensionShift) | (base - 1));
        if (sixBits) {
            uint32_t bits = 0;
            unsigned have = 0;
            uint8_t* next = record + 1;
            for (size_t i = 0; i < stored; ++i) {
                bits |= static_cast<uint32_t>(symbols[i]) << have;
                have += 6;
                while (have >= 8) {
                    *next++ = static_cast<uint8_t>(bits);
                    bits >>= 8;
                    have -= 8;
                }
            }
            if (have > 0) {
                *next = static_cast<uint8_t>(bits);
            }
        } else {
            std::memcpy(record + 1, bytes, stored);
        }
        ++dosNames_;
    } else {
        const auto hash = static_cast<uint32_t>(HashUpper(name));
        uint8_t* record = Append(kHashRecordBytes, offset);
        record[0] = static_cast<uint8_t>(kHashRecord << kKindShift);
        std::memcpy(record + 1, &hash, sizeof hash);
        ++otherNames_;
    }
}

void FolderNames::Seal() {
    const size_t records = dosNames_ + otherNames_;
    // A fifth of the slots free keeps a miss, the common question, to a few probes, each of
    // which mostly stops at the slot's tag without reading the record.
    const size_t slotCount = records + records / 4 + 1;
    slots_.assign(slotCount, kEmptySlot);
    offsetBits_ = static_cast<uint8_t>(
        kBlockShift + (blocks_.size() > 1 ? std::bit_width(blocks_.size() - 1) : 0));
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const uint8_t* base = blocks_[b].bytes.get();
        for (uint32_t at = 0; at < blocks_[b].used;) {
            const uint8_t* record = base + at;
            uint64_t hash = 0;
            if (!IsHashRecord(record)) {
                char spelled[12];
                hash = HashUpper(std::string_view(spelled, Spell(record, spelled)));
            } else {
                // Only the hash's low half was kept; the home slot is taken from it alone, as
                // MayHoldOther does.
                uint32_t low = 0;
                std::memcpy(&low, record + 1, sizeof low);
                hash = (static_cast<uint64_t>(low) << 32) | low;
            }
            size_t i = HomeOf(hash);
            while (slots_[i] != kEmptySlot) {
                i = i + 1 == slotCount ? 0 : i + 1;
            }
            slots_[i] = TagOf(hash) | (static_cast<uint32_t>(b) << kBlockShift) | at;
            at += static_cast<uint32_t>(RecordBytes(record));
        }
    }
}

bool FolderNames::MayHoldOther(std::string_view name) const {
    const auto low = static_cast<uint32_t>(HashUpper(name));
    const uint64_t hash = (static_cast<uint64_t>(low) << 32) | low;
    bool held = false;
    ForEachTagged(hash, [&](const uint8_t* record) {
        uint32_t kept = 0;
        std::memcpy(&kept, record + 1, sizeof kept);
        held = IsHashRecord(record) && kept == low;
        return !held;
    });
    return held;
}

} // namespace qb
