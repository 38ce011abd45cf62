#include "console/failure.hpp"

#include <array>

namespace zuba {

namespace {

struct FailureEntry {
    int number;
    std::string_view message;
};

constexpr std::array failureMessages = {
    FailureEntry{5, "Illegal function call"},
    FailureEntry{6, "Overflow"},
    FailureEntry{7, "Out of memory"},
    FailureEntry{13, "Type mismatch"},
    FailureEntry{53, "File not found"},
    FailureEntry{57, "Device I/O error"},
    FailureEntry{61, "Disk full"},
    FailureEntry{62, "Input past end of file"},
    FailureEntry{67, "Too many files"},
    FailureEntry{70, "Permission denied"},
    FailureEntry{71, "Disk not ready"},
    FailureEntry{75, "Path/File access error"},
};

}  // namespace

std::string_view failureMessage(int number) {
    for (const FailureEntry& entry : failureMessages)
        if (entry.number == number) return entry.message;
    return "Unprintable error";
}

}  // namespace zuba
