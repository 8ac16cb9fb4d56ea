/*
 * Reads a tool's position from one of two devices, each driven through functions looked up by name
 * in a shared library. ReadToolPosition picks the device; the readers below start it, fetch
 * whole-number positions, convert them to millimetres and shut it down again. The wrapper classes
 * turn a missing library or entry into the device's own failure code, so the readers handle both
 * cases alike. The chosen device is kept in the program's profile, and the library paths come from
 * a separate administrator file.
 */
#include "cam/tool_position.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "cam/cam_texts.h"
#include "cam/tool_position_plugin.h"
#include "platform/private_profile.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace cam {
namespace {

constexpr size_t LibraryPathBytes = 4096;
constexpr size_t DeviceTextBytes = 256;
// A device value of 1234 is 12.34 mm.
constexpr double HundredthsToMillimetres = 0.01;
constexpr std::string_view OpenTableSection = "OpenTable";
constexpr std::string_view SelectNoKey = "SelectNo";
constexpr std::string_view ModelNameKey = "ModelName";
constexpr std::string_view TlqModelMark = "TLQ-220";

constexpr std::array<std::string_view, 3> EyeEntries = {InitializeEntry, GetPositionEntry,
                                                        FinalizeEntry};
constexpr std::array<std::string_view, 4> SdkEntries = {OpenEntry, CloseEntry, GetToolPositionEntry,
                                                        GetOriginEntry};

// Also false when the library did not load, since Entry then gives null for each name.
bool HasEntries(const SharedLibrary& library, std::span<const std::string_view> entries) {
    return std::all_of(entries.begin(), entries.end(), [&library](std::string_view entry) {
        return library.Entry(entry) != nullptr;
    });
}

// The cast is unchecked: Function must be the type declared for that entry, or the call through it
// is undefined. A missing entry stays null.
template <typename Function> Function EntryOf(const SharedLibrary& library, std::string_view name) {
    return reinterpret_cast<Function>(library.Entry(name));
}

void SetPositionMessage(std::string& message, double x, double y) {
    message = FormatCamText(PositionReadText, x, y);
}

int ReadVkt(double& x, double& y, std::string& message, PositionEye& eye) {
    // Only InitializeFailed counts as a failure here. After it the function returns without
    // Finalize, as nothing was started.
    if (eye.Initialize(nullptr, VktDeviceName) == InitializeFailed) {
        message = CamText(VktInitFailedText);
        return 0;
    }
    int32_t tx = 0;
    int32_t ty = 0;
    int result = 0;
    if (eye.GetPosition(tx, ty) != DeviceCallFailed) {
        x = tx * HundredthsToMillimetres;
        y = ty * HundredthsToMillimetres;
        SetPositionMessage(message, x, y);
        result = 1;
    } else {
        message = CamText(PositionFailedText);
    }
    // Reached after a good and a failed position alike, so a started device is finalized before
    // the result is returned.
    eye.Finalize();
    return result;
}

// The differences are taken in 64 bits, so positions at the ends of the range do not overflow.
int ReadOpenedTlq(double& x, double& y, std::string& message, EngraverSdk& sdk) {
    int32_t ox = 0;
    int32_t oy = 0;
    // Positions count from the device's origin, so it is needed first. The caller's x and y are
    // written only once both calls have succeeded.
    if (sdk.GetOrigin(ox, oy) == DeviceCallFailed) {
        message = CamText(OriginFailedText);
        return 0;
    }
    int32_t tx = 0;
    int32_t ty = 0;
    if (sdk.GetToolPosition(tx, ty) == DeviceCallFailed) {
        message = CamText(PositionFailedText);
        return 0;
    }
    // With the tool at 12500 and the origin at 2500, x becomes 100 mm.
    x = static_cast<double>(int64_t{tx} - ox) * HundredthsToMillimetres;
    y = static_cast<double>(int64_t{ty} - oy) * HundredthsToMillimetres;
    SetPositionMessage(message, x, y);
    return 1;
}

int ReadTlq(double& x, double& y, std::string& message, ToolPositionDevices& devices) {
    const std::unique_ptr<EngraverSdk> sdk = devices.LoadEngraverSdk();
    // A null SDK is caught before Open is tried, and an Open that failed gets no Close.
    if (!sdk || sdk->Open(TlqDeviceName) == DeviceCallFailed) {
        message = CamText(TlqOpenFailedText);
        return 0;
    }
    // The result is held so that Close runs whichever way the reading ended. It must come before
    // the return, where sdk is destroyed and its library unloaded.
    const int result = ReadOpenedTlq(x, y, message, *sdk);
    sdk->Close();
    return result;
}

std::filesystem::path AbsoluteOrEmpty(const std::filesystem::path& path) {
    return path.is_absolute() ? path : std::filesystem::path();
}

} // namespace

SharedLibrary::SharedLibrary(const std::filesystem::path& path) {
    if (path.is_absolute()) {
        // RTLD_NOW makes a library with unresolved functions fail here instead of in the middle of
        // a reading; RTLD_LOCAL keeps its symbols from serving libraries loaded later. A failure
        // leaves the handle null.
        m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
}

// Addresses obtained from Entry must not be used after this.
SharedLibrary::~SharedLibrary() {
    if (m_handle != nullptr) {
        ::dlclose(m_handle);
    }
}

void* SharedLibrary::Entry(std::string_view name) const {
    // Needed because glibc takes a null handle as RTLD_DEFAULT and would search the libraries
    // already loaded, where a common name such as "Open" might be found.
    if (m_handle == nullptr) {
        return nullptr;
    }
    // A string_view need not end in a null character, which dlsym requires, so the name is copied.
    const std::string symbol(name);
    return ::dlsym(m_handle, symbol.c_str());
}

int32_t CTlq220Sdk::Open(const char* deviceName) {
    // May be null at this point; it is called only after HasEntries has found every entry, this
    // one included.
    const auto open = EntryOf<ToolPositionOpenFn>(m_library, OpenEntry);
    // A library without every entry cannot serve a reading: it counts as a failed Open, and the
    // device is never opened without its Close.
    return HasEntries(m_library, SdkEntries) ? open(deviceName) : DeviceCallFailed;
}

int32_t CTlq220Sdk::Close() {
    const auto close = EntryOf<ToolPositionCloseFn>(m_library, CloseEntry);
    return close != nullptr ? close() : DeviceCallFailed;
}

int32_t CTlq220Sdk::GetToolPosition(int32_t& x, int32_t& y) {
    const auto get = EntryOf<ToolPositionGetToolPositionFn>(m_library, GetToolPositionEntry);
    return get != nullptr ? get(&x, &y) : DeviceCallFailed;
}

int32_t CTlq220Sdk::GetOrigin(int32_t& x, int32_t& y) {
    const auto get = EntryOf<ToolPositionGetOriginFn>(m_library, GetOriginEntry);
    return get != nullptr ? get(&x, &y) : DeviceCallFailed;
}

// The failure value is 2 here, unlike the 0 of the other calls. Returning 0 would make ReadVkt go
// on as if the device had started.
int32_t LibraryPositionEye::Initialize(void* mainWindow, const char* deviceName) {
    const auto initialize = EntryOf<ToolPositionInitializeFn>(m_library, InitializeEntry);
    // Without every entry the device cannot be used, and it is never started without Finalize.
    return HasEntries(m_library, EyeEntries) ? initialize(mainWindow, deviceName)
                                             : InitializeFailed;
}

int32_t LibraryPositionEye::GetPosition(int32_t& x, int32_t& y) {
    const auto get = EntryOf<ToolPositionGetPositionFn>(m_library, GetPositionEntry);
    return get != nullptr ? get(&x, &y) : DeviceCallFailed;
}

void LibraryPositionEye::Finalize() {
    if (const auto finalize = EntryOf<ToolPositionFinalizeFn>(m_library, FinalizeEntry)) {
        finalize();
    }
}

DeviceLibraryPaths LoadDeviceLibraryPaths(const std::filesystem::path& administratorFile) {
    const platform::PrivateProfile file = platform::PrivateProfile::Load(administratorFile);
    auto pathOf = [&file](std::string_view key) {
        // A relative path becomes empty here, and SharedLibrary then opens nothing for it.
        return AbsoluteOrEmpty(file.GetString(DeviceLibrariesSection, key, "", LibraryPathBytes));
    };
    return {pathOf(VktLibraryKey), pathOf(TlqLibraryKey)};
}

// m_eye is built from m_paths, not from the moved-from parameter, so m_paths must stay declared
// before m_eye.
LibraryToolPositionDevices::LibraryToolPositionDevices(DeviceLibraryPaths paths)
    : m_paths(std::move(paths)), m_eye(m_paths.positionEye) {}

// Each call loads the library anew. The pointer is not null even when loading fails; the failure
// shows when Open is called.
std::unique_ptr<EngraverSdk> LibraryToolPositionDevices::LoadEngraverSdk() {
    return std::make_unique<CTlq220Sdk>(m_paths.engraverSdk);
}

// Every path that returns 0 leaves x and y as they were.
int ReadToolPosition(double& x, double& y, std::string& message, int32_t device,
                     ToolPositionDevices& devices) {
    switch (device) {
    case VktDevice:
        return ReadVkt(x, y, message, devices.Eye());
    case TlqDevice:
        return ReadTlq(x, y, message, devices);
    default:
        return 0;
    }
}

int32_t SelectedToolDevice() {
    const std::string stored =
        platform::ProfileGetText(OpenTableSection, SelectNoKey, "", DeviceTextBytes);
    if (stored.empty()) {
        const std::string model =
            platform::ProfileGetText(OpenTableSection, ModelNameKey, "", DeviceTextBytes);
        // The mark may stand anywhere in the model name; any other name selects the VKT-710.
        return model.find(TlqModelMark) != std::string::npos ? TlqDevice : VktDevice;
    }
    // A stored 5 is read as 1 and a stored -3 as 0, so the result is always a device that
    // ReadToolPosition knows.
    return std::clamp(platform::TextToInt(stored), VktDevice, TlqDevice);
}

// The number is written as given; the range is applied when SelectedToolDevice reads it back.
bool StoreSelectedToolDevice(int32_t device) {
    return platform::ProfilePutText(OpenTableSection, SelectNoKey, std::to_string(device));
}

} // namespace cam
