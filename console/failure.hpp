#pragma once

#include <cstdint>
#include <string_view>

namespace zuba {

// The failures that end a run with a report, by their PC error numbers.
enum class Failure : std::uint8_t {
    IllegalFunctionCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    TypeMismatch = 13,
    DeviceIoError = 57,
    DiskFull = 61,
    InputPastEndOfFile = 62,
    TooManyFiles = 67,
    PermissionDenied = 70,
    DiskNotReady = 71,
    PathFileAccessError = 75,
    FileNotFound = 53,
};

// The message of a failure number, "Unprintable error" for one without.
std::string_view failureMessage(int number);

inline std::string_view failureMessage(Failure failure) { return failureMessage(static_cast<int>(failure)); }

}  // namespace zuba
