// The dimension-variable overrides that a dimension or leader keeps in its extended data.

#include "exchange/dwg/database/dwg_xdata.h"

namespace dwg {
namespace {

constexpr int OverrideRealLast = 42;

enum class OverrideScan { Outside, AfterName, Inside };

// Takes null because the caller passes the item after the current one, which may lie past the end.
bool IsOverrideReal(const CDwgXDataItem* item) {
    return item != nullptr && item->code >= XDataReal && item->code <= OverrideRealLast;
}

} // namespace

// Looks for the name, then an opening brace, then a short equal to code with a real directly after
// it. The first such pair gives the value and 1; otherwise the result is 0 and value stays as it
// was.
int CDwgXData::GetDimStyleOverride(std::string_view name, int code, double& value) const {
    OverrideScan state = OverrideScan::Outside;
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        const CDwgXDataItem* item = GetExtendedDataItem(i);
        if (item->code == XDataString && item->text == name) {
            state = OverrideScan::AfterName;
        } else if (item->code == XDataControl && item->text == "{" &&
                   state == OverrideScan::AfterName) {
            state = OverrideScan::Inside;
        } else if (item->code == XDataControl && item->text == "}") {
            // A closing brace ends the search until the name appears again, so pairs in other
            // groups are not taken.
            state = OverrideScan::Outside;
        } else if (state == OverrideScan::Inside && item->code == XDataShort &&
                   item->shortValue == code && IsOverrideReal(GetExtendedDataItem(i + 1))) {
            value = GetExtendedDataItem(i + 1)->point[0];
            return 1;
        }
    }
    return 0;
}

} // namespace dwg
