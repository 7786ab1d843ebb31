// quillbook.ini: the machine settings text, every key and value the parser meets.
#include "fuzz_support.h"
#include "machine_settings.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::ostringstream warnings;
    const qb::MachineSettings settings = qb::ParseMachineSettings(text, "quillbook.ini", warnings);
    qb::fuzz::Require(settings.scale >= 0 && settings.scale <= qb::kMaxWindowScale,
                      "the window scale stays in its range");
    return 0;
}
