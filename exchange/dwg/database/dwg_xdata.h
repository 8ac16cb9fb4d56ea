#pragma once
// Extended data: blocks of typed values that registered applications (APPID records) attach to
// any object. One flat list of items in stream order serves both the DWG codec (the EED of an
// object record) and the DXF groups 1000 to 1071; an item of code 999 starts an application's
// block and names the application by its index in the list of application handles.

#include "exchange/dwg/database/dwg_handle.h"
#include "exchange/dwg/database/dwg_ptr_list.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dwg {

class CDwgBitReader;
class CDwgBitWriter;
class CDwgDatabase;
class CDwgObject;
class CDxfStream;

// Item codes.
constexpr int XDataAppStart = 999;
constexpr int XDataString = 0;
constexpr int XDataString1 = 1;
constexpr int XDataControl = 2;
constexpr int XDataLayer = 3;
constexpr int XDataBinary = 4;
constexpr int XDataHandle = 5;
constexpr int XDataPoint = 10; // 10 to 13: point, world position, displacement, direction
constexpr int XDataReal = 40;  // 40 to 42: real, distance, scale factor
constexpr int XDataShort = 70;
constexpr int XDataLong = 71;

// The code page that strings read from DXF carry.
constexpr int16_t XDataDxfCodePage = 9728;
// DWG keeps the length of a string or binary chunk in one byte.
constexpr size_t XDataMaxValueBytes = 255;

// The bytes of a binary group's hexadecimal text; unlike a handle, a chunk keeps a lone zero
// byte.
std::vector<uint8_t> ChunkFromHex(std::string_view hex);

class CDwgXDataItem {
public:
    CDwgXDataItem() = default;
    CDwgXDataItem(int16_t code, int16_t codePage, std::string text);
    CDwgXDataItem(int16_t code, std::string text);
    CDwgXDataItem(int16_t code, int16_t value);
    CDwgXDataItem(int16_t code, int32_t value);
    CDwgXDataItem(int16_t code, double value);
    CDwgXDataItem(int16_t code, const std::array<double, 3>& point);
    CDwgXDataItem(int16_t code, std::vector<uint8_t> bytes);

    int16_t code = 0;
    int16_t codePage = 0;
    std::string text;
    int16_t shortValue = 0; // the value of 70; the application index of 999
    int32_t longValue = 0;
    std::array<double, 3> point{};
    std::vector<uint8_t> bytes; // eight handle bytes of 3 and 5; the chunk of 4
};

class CDwgXData {
public:
    // Reads the EED of a DWG object record; the caller has read the first block's size. A block
    // must end within the object's data: by endBytePosition when the caller knows where the data
    // ends (negative: the end of the stream). 0, or -1 at the first failure.
    int ReadDwg(CDwgBitReader& reader, int firstSize, int64_t endBytePosition = -1);
    // Writes every block and the terminating size 0. An application that cannot be resolved ends
    // the EED there, cleanly. 0 or -1.
    int WriteDwg(CDwgBitWriter& writer, const CDwgDatabase* database);
    // Reads groups 1000 and up from the current group to the next group 0 (or the end of the
    // file), which stays current. Always 0.
    int ReadDxf(CDxfStream& stream, const CDwgDatabase* database);
    int WriteDxf(CDxfStream& stream, const CDwgDatabase* database);

    int GetCount() const { return items.GetCount(); }
    CDwgXDataItem* GetAt(int index) const { return items.GetAt(index); }
    // The names the conversion reads the items by.
    int GetItemCount() const { return GetCount(); }
    CDwgXDataItem* GetExtendedDataItem(int index) const { return GetAt(index); }
    // A dimension-variable override: after the string item name, inside the "{" "}" pair that
    // follows it, the 16-bit item of value code followed by a real item. 1 with that real, else
    // 0 (convert/dim_style_override.cpp).
    int GetDimStyleOverride(std::string_view name, int code, double& value) const;
    void Add(CDwgXDataItem item);
    // The handle of application appIndex, with bytes: an application known only by its name
    // takes the handle of the APPID record of that name (code 5). Null for an index outside
    // appHandles or a name without a record.
    CDwgHandle* ResolveApplication(int appIndex, const CDwgDatabase* database);
    // Adds an application known only by its name (the drawing has no APPID record of it yet): its
    // handle has no bytes until ResolveApplication finds the record. The application's index.
    int AddApplicationByName(std::string name);
    // The name an application was added by; "" for one added by its handle.
    const std::string& GetApplicationName(int appIndex) const;
    // The APPID record of application appIndex, without resolving names; null when none.
    const CDwgObject* FindApplicationRecord(int appIndex, const CDwgDatabase* database) const;

    CDwgHandleList appHandles;
    CDwgPtrList<CDwgXDataItem> items;

private:
    int ReadDwgItem(CDwgBitReader& reader);
    static int WriteDwgItem(CDwgBitWriter& writer, const CDwgXDataItem& item);
    void ReadDxfGroup(const CDxfStream& stream, const CDwgDatabase* database, bool& firstApp);
    int WriteDxfItem(CDxfStream& stream, const CDwgDatabase* database, CDwgXDataItem& item);

    // By application index; few objects ever carry one.
    std::map<int, std::string> m_appNames;
};

} // namespace dwg
