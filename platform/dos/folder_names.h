// The names of one host directory, held for finding a name without regard to case at the cost
// of a few bytes a name, however many thousand files the directory holds.
//
// Every name DOS can hold (IsDosFileName, at most 12 bytes) is kept as it is spelled on disk,
// with what it is, in a pool of small records (without its dot, and mostly six bits a byte); of
// every other name only a 32-bit hash of its upper-cased form is kept, enough to say "surely not
// here" without asking the host again, so that a long name costs the same few bytes as a short one.
// One open-addressing table of offsets into the pool, keyed by the hash of the upper-cased name,
// finds both. Records keep the order the host listed the names in (the directory order) until a
// search asks for them in name order (SortByName): only then are they sorted, once, in place of the
// first order.
//
// Built once per reading of the directory: Add each name, then Seal, which builds the table at
// its final size, so that the pool and the table are never copied to grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qb {

// What a directory entry is; a link counts as what it points to.
enum class EntryKind : uint8_t { Regular, Directory, Other };

class FolderNames {
public:
    FolderNames() = default;
    FolderNames(FolderNames&&) = default;
    FolderNames& operator=(FolderNames&&) = default;
    FolderNames(const FolderNames&) = delete;
    FolderNames& operator=(const FolderNames&) = delete;

    void Clear();
    // One entry of the directory (never "." or ".."), in the order the host lists them.
    void Add(std::string_view name, EntryKind kind);
    // Builds the table over everything added; lookups see nothing before it.
    void Seal();

    // Calls visit(name, kind) for every DOS name that equals `name` without regard to case,
    // in the directory order. `name` must be one DOS can hold. The view handed to visit lasts
    // only for the call.
    template <class Visit> void ForEachTwin(std::string_view name, Visit&& visit) const;

    // Whether a name that DOS cannot hold and that equals `name` without regard to case may be
    // in the directory: false means surely not; true may be a hash's chance match.
    bool MayHoldOther(std::string_view name) const;

    // Calls visit(name, kind) for every DOS name, in the directory order, or after
    // SortByName in the order of their upper-cased forms, until it returns false. The view
    // handed to visit lasts only for the call.
    template <class Visit> void ForEach(Visit&& visit) const;

    // Puts the DOS names in the order of their upper-cased forms (byte order, names that
    // differ only in case next to each other, in the directory order), for the searches that
    // list them so; the pool is laid out again in that order, so that walking it in order
    // reads it from one end to the other. Costs the pool and the table built once more.
    void SortByName();

private:
    // A record is one head byte and what follows it. For a DOS name: bits 0-2 the length of
    // its base less one, bits 3-4 that of its extension (0 to 3), bits 5-6 the kind, and the
    // base and extension without the dot between them (put back when it is handed out);
    // with bit 7 set, each of their bytes as six bits (kSixBitNames), first in the low bits,
    // else as they are. For another name: kind bits 3, and four bytes of hash.
    static constexpr unsigned kBaseMask = 0x07;
    static constexpr unsigned kExtensionShift = 3;
    static constexpr unsigned kExtensionMask = 0x03;
    static constexpr unsigned kKindShift = 5;
    static constexpr unsigned kKindMask = 0x03;
    static constexpr unsigned kHashRecord = 3;
    static constexpr uint8_t kSixBits = 0x80;
    static constexpr size_t kHashRecordBytes = 5;
    // Records never span blocks; an offset is the block's number times 2^16 plus the place in
    // it. Blocks start small, for the many small directories, and double up to 64 KiB.
    static constexpr uint32_t kBlockShift = 16;
    static constexpr size_t kFirstBlockBytes = 256;
    static constexpr size_t kMaxBlockBytes = size_t{1} << kBlockShift;
    static constexpr size_t kMaxBlocks = size_t{1} << (32 - kBlockShift);
    // A slot holds a record's offset in its low offsetBits_ bits, as few as the blocks need,
    // and in the bits above as many low bits of the record's hash, to skip most records
    // without reading them; a folder of 65,536 blocks (4 GiB of names) leaves none. No record
    // starts at a block's last byte (the shortest takes two), so the all-ones slot is free.
    static constexpr uint32_t kEmptySlot = 0xFFFFFFFF;

    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        uint32_t used = 0;
        uint32_t size = 0;
    };

    // The hash of a name's upper-cased form.
    static uint64_t HashUpper(std::string_view name);
    uint32_t TagOf(uint64_t hash) const {
        return static_cast<uint32_t>((hash & 0xFFFFFFFF) << offsetBits_);
    }
    uint32_t OffsetMask() const { return static_cast<uint32_t>((uint64_t{1} << offsetBits_) - 1); }
    size_t HomeOf(uint64_t hash) const {
        return static_cast<size_t>(((hash >> 32) * slots_.size()) >> 32);
    }
    uint8_t* Append(size_t bytes, uint32_t& offset);
    const uint8_t* RecordAt(uint32_t slot) const {
        const uint32_t offset = slot & OffsetMask();
        return blocks_[offset >> kBlockShift].bytes.get() + (offset & (kMaxBlockBytes - 1));
    }
    static bool IsHashRecord(const uint8_t* record) {
        return ((record[0] >> kKindShift) & kKindMask) == kHashRecord;
    }
    static size_t StoredLength(const uint8_t* record) {
        return (record[0] & kBaseMask) + 1 + ((record[0] >> kExtensionShift) & kExtensionMask);
    }
    static size_t RecordBytes(const uint8_t* record) {
        if (IsHashRecord(record)) {
            return kHashRecordBytes;
        }
        const size_t stored = StoredLength(record);
        return 1 + ((record[0] & kSixBits) != 0 ? (6 * stored + 7) / 8 : stored);
    }
    static EntryKind KindOf(const uint8_t* record) {
        return static_cast<EntryKind>((record[0] >> kKindShift) & kKindMask);
    }
    // Writes a DOS name's record's name, dot put back, to `spelled` (12 bytes); its length.
    static size_t Spell(const uint8_t* record, char* spelled);
    static bool EqualsUpper(const uint8_t* record, std::string_view name);
    // Calls visit(record) for each record on `hash`'s probe path whose slot carries its tag,
    // until visit returns false or the path ends at an empty slot.
    template <class Visit> void ForEachTagged(uint64_t hash, Visit&& visit) const;

    std::vector<Block> blocks_;
    std::vector<uint32_t> slots_; // tag and offset of records, kEmptySlot where free
    uint8_t offsetBits_ = 32;
    size_t dosNames_ = 0;
    size_t otherNames_ = 0;
    bool sortedByName_ = false;
};

template <class Visit> void FolderNames::ForEachTagged(uint64_t hash, Visit&& visit) const {
    if (slots_.empty()) {
        return;
    }
    const uint32_t tag = TagOf(hash);
    const uint32_t tagMask = ~OffsetMask();
    for (size_t i = HomeOf(hash); slots_[i] != kEmptySlot; i = i + 1 == slots_.size() ? 0 : i + 1) {
        if ((slots_[i] & tagMask) == tag && !visit(RecordAt(slots_[i]))) {
            return;
        }
    }
}

template <class Visit> void FolderNames::ForEachTwin(std::string_view name, Visit&& visit) const {
    ForEachTagged(HashUpper(name), [&](const uint8_t* record) {
        if (!IsHashRecord(record) && EqualsUpper(record, name)) {
            char spelled[12];
            visit(std::string_view(spelled, Spell(record, spelled)), KindOf(record));
        }
        return true;
    });
}

template <class Visit> void FolderNames::ForEach(Visit&& visit) const {
    for (const Block& block : blocks_) {
        const uint8_t* at = block.bytes.get();
        const uint8_t* end = at + block.used;
        while (at < end) {
            if (!IsHashRecord(at)) {
                char spelled[12];
                if (!visit(std::string_view(spelled, Spell(at, spelled)), KindOf(at))) {
                    return;
                }
            }
            at += RecordBytes(at);
        }
    }
}

} // namespace qb
