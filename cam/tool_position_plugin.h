#pragma once
// The C entry points of the two tool-position device libraries, as the program looks them up by
// name in a library an administrator installed. A library for the VKT-710 exports Initialize,
// GetPosition and Finalize; one for the TLQ-220 engraver exports Open, Close, GetToolPosition and
// GetOrigin. Positions are pairs of signed 32-bit integers in hundredths of a millimetre, x first.
// Every call happens on the program's GUI thread and may block it while the device answers.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// VKT-710: Initialize gives 2 when the device cannot be used; GetPosition gives 0 on failure.
// The main window is null on this platform.
typedef int32_t (*ToolPositionInitializeFn)(void* mainWindow, const char* deviceName);
typedef int32_t (*ToolPositionGetPositionFn)(int32_t* x, int32_t* y);
typedef void (*ToolPositionFinalizeFn)(void);

// TLQ-220: Open, GetToolPosition and GetOrigin give 0 on failure.
typedef int32_t (*ToolPositionOpenFn)(const char* deviceName);
typedef int32_t (*ToolPositionCloseFn)(void);
typedef int32_t (*ToolPositionGetToolPositionFn)(int32_t* x, int32_t* y);
typedef int32_t (*ToolPositionGetOriginFn)(int32_t* x, int32_t* y);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <string_view>

namespace cam {

inline constexpr std::string_view InitializeEntry = "Initialize";
inline constexpr std::string_view GetPositionEntry = "GetPosition";
inline constexpr std::string_view FinalizeEntry = "Finalize";
inline constexpr std::string_view OpenEntry = "Open";
inline constexpr std::string_view CloseEntry = "Close";
inline constexpr std::string_view GetToolPositionEntry = "GetToolPosition";
inline constexpr std::string_view GetOriginEntry = "GetOrigin";

// Initialize's answer for a device that cannot be used; the other calls fail with 0.
inline constexpr int32_t InitializeFailed = 2;
inline constexpr int32_t DeviceCallFailed = 0;

} // namespace cam
#endif
