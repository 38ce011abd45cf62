#pragma once

#include <array>
#include <string_view>

namespace zuba {

// A failure that ends a run with a report: the PC's error number, and the
// message of its table of failure messages.
struct Failure {
    int number;
    std::string_view message;
};

// The failures that the console knows, each with its number and message.
namespace failures {
inline constexpr Failure illegalFunctionCall{5, "Illegal function call"};
inline constexpr Failure overflow{6, "Overflow"};
inline constexpr Failure outOfMemory{7, "Out of memory"};
inline constexpr Failure typeMismatch{13, "Type mismatch"};
inline constexpr Failure fileNotFound{53, "File not found"};
inline constexpr Failure deviceIoError{57, "Device I/O error"};
inline constexpr Failure diskFull{61, "Disk full"};
inline constexpr Failure inputPastEndOfFile{62, "Input past end of file"};
inline constexpr Failure tooManyFiles{67, "Too many files"};
inline constexpr Failure permissionDenied{70, "Permission denied"};
inline constexpr Failure diskNotReady{71, "Disk not ready"};
inline constexpr Failure pathFileAccessError{75, "Path/File access error"};

// The table the messages are looked up in by number.
inline constexpr std::array table = {
    illegalFunctionCall, overflow,     outOfMemory,      typeMismatch, fileNotFound,        deviceIoError, diskFull,
    inputPastEndOfFile,  tooManyFiles, permissionDenied, diskNotReady, pathFileAccessError,
};
}  // namespace failures

// The message of a failure number, "Unprintable error" for one without.
constexpr std::string_view failureMessage(int number) {
    for (const Failure& failure : failures::table)
        if (failure.number == number) return failure.message;
    return "Unprintable error";
}

}  // namespace zuba
