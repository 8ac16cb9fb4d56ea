#pragma once
// Reading where the tool of a machine stands, through the device library of its model: the
// VKT-710 (device 0) through a position library that stays loaded while the program runs, the
// TLQ-220 engraver (device 1) through an SDK library loaded and freed around every reading.
// Libraries are loaded only from absolute paths that an administrator set in the file of outside
// programs; a library or entry that is missing reads as a failed start of the device.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cam {

inline constexpr int32_t VktDevice = 0;
inline constexpr int32_t TlqDevice = 1;

// The names the libraries are opened with.
inline constexpr const char* VktDeviceName = "Varnel VKT-710";
inline constexpr const char* TlqDeviceName = "Varnel TLQ-220";

// Messages of a reading.
inline constexpr int PositionReadText = 26536;   // "<< 座標値 X: %.3lf  Y: %.3lf >>"
inline constexpr int PositionFailedText = 26537; // the position could not be read
inline constexpr int VktInitFailedText = 26538;  // the VKT-710 could not be initialised
inline constexpr int OriginFailedText = 26539;   // the TLQ-220 origin could not be read
inline constexpr int TlqOpenFailedText = 26540;  // the TLQ-220 could not be opened

// The calls of the VKT-710's position library.
class PositionEye {
public:
    virtual ~PositionEye() = default;
    // InitializeFailed when the device cannot be used.
    virtual int32_t Initialize(void* mainWindow, const char* deviceName) = 0;
    // DeviceCallFailed on failure.
    virtual int32_t GetPosition(int32_t& x, int32_t& y) = 0;
    virtual void Finalize() = 0;
};

// The calls of the TLQ-220's SDK library; each fails with DeviceCallFailed.
class EngraverSdk {
public:
    virtual ~EngraverSdk() = default;
    virtual int32_t Open(const char* deviceName) = 0;
    virtual int32_t Close() = 0;
    virtual int32_t GetToolPosition(int32_t& x, int32_t& y) = 0;
    virtual int32_t GetOrigin(int32_t& x, int32_t& y) = 0;
};

// The two devices as the program reaches them.
class ToolPositionDevices {
public:
    virtual ~ToolPositionDevices() = default;
    virtual PositionEye& Eye() = 0;
    // The SDK for one reading; it is released when the reading ends.
    virtual std::unique_ptr<EngraverSdk> LoadEngraverSdk() = 0;
};

// A shared library opened from an absolute path; a relative or empty path opens nothing, so no
// library is ever searched for by name.
class SharedLibrary {
public:
    explicit SharedLibrary(const std::filesystem::path& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    // The entry's address; null when the library or the entry is missing.
    void* Entry(std::string_view name) const;

private:
    void* m_handle = nullptr;
};

// The TLQ-220 SDK: the library is loaded on construction and freed on destruction; every call
// looks its entry up and fails without calling anything when the library or entry is missing.
class CTlq220Sdk final : public EngraverSdk {
public:
    explicit CTlq220Sdk(const std::filesystem::path& library) : m_library(library) {}
    int32_t Open(const char* deviceName) override;
    int32_t Close() override;
    int32_t GetToolPosition(int32_t& x, int32_t& y) override;
    int32_t GetOrigin(int32_t& x, int32_t& y) override;

private:
    SharedLibrary m_library;
};

// The VKT-710 library, loaded once; without it Initialize fails.
class LibraryPositionEye final : public PositionEye {
public:
    explicit LibraryPositionEye(const std::filesystem::path& library) : m_library(library) {}
    int32_t Initialize(void* mainWindow, const char* deviceName) override;
    int32_t GetPosition(int32_t& x, int32_t& y) override;
    void Finalize() override;

private:
    SharedLibrary m_library;
};

// The administrator's section of device libraries in the file of outside programs, keys
// "VKTEye" and "TLQ220SDK"; values that are not absolute paths are passed over.
inline constexpr std::string_view DeviceLibrariesSection = "DeviceLibraries";
inline constexpr std::string_view VktLibraryKey = "VKTEye";
inline constexpr std::string_view TlqLibraryKey = "TLQ220SDK";

struct DeviceLibraryPaths {
    std::filesystem::path positionEye; // empty when none is installed
    std::filesystem::path engraverSdk;
};

DeviceLibraryPaths LoadDeviceLibraryPaths(const std::filesystem::path& administratorFile);

// The devices through the installed libraries.
class LibraryToolPositionDevices final : public ToolPositionDevices {
public:
    explicit LibraryToolPositionDevices(DeviceLibraryPaths paths);
    PositionEye& Eye() override { return m_eye; }
    std::unique_ptr<EngraverSdk> LoadEngraverSdk() override;

private:
    DeviceLibraryPaths m_paths;
    LibraryPositionEye m_eye;
};

// One reading: 1 with the position in millimetres and message 26536, 0 with the message of what
// failed. Any other device gives 0 and leaves the message alone.
int ReadToolPosition(double& x, double& y, std::string& message, int32_t device,
                     ToolPositionDevices& devices);

// The device of [OpenTable] "SelectNo" (below 0 counts as 0, above 1 as 1); when the key is
// empty, the TLQ-220 if "ModelName" names it, else the VKT-710.
int32_t SelectedToolDevice();
bool StoreSelectedToolDevice(int32_t device);

} // namespace cam
