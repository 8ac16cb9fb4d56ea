// The DXF writers of the OBJECTS section's dictionaries and their satellites: DICTIONARY,
// ACDBDICTIONARYWDFLT, DICTIONARYVAR and ACDBPLACEHOLDER, and the LAYOUT or PLOTSETTINGS object.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/layouts.h"

namespace dwg {
namespace {

// The first output version that has objects of the type.
int FirstVersionWriting(int typeNumber) {
    // IsEntryWritten compares these values with <=, so the cases have to agree with the early
    // returns of the writers below: DICTIONARYVAR skips only R13 and stands under DxfOutputR14,
    // while the placeholder and the layout skip everything but R2000. A type that gains a version
    // limit in its writer needs a case here too, or dictionaries would keep entries for objects
    // that were left out.
    switch (typeNumber) {
    case DwgTypeImageDef:
    case DwgTypeImageDefReactor:
    case DwgTypeRasterVariables:
    case DwgTypeDictionaryVar:
        return DxfOutputR14;
    case DwgTypeLayout:
    case DwgTypePlotSettings:
    case DwgTypeDictionaryWithDefault:
    case DwgTypePlaceHolder:
        return DxfOutputR2000;
    default:
        return DxfOutputR13;
    }
}

// An entry is written when the version knows its name and, in a database, its handle leads to
// an object the version writes: no reference in the file dangles.
bool IsEntryWritten(const CDwgObject& dictionary, const CDxfStream& stream, int index) {
    // The name is tested first and counts even without a database.
    if (!IsDictionaryEntryWritable(stream, dictionary.GetEntryName(index))) {
        return false;
    }
    const CDwgDatabase* database = dictionary.GetDatabase();
    // Without a database no handle can be followed, so the name alone has decided.
    if (database == nullptr) {
        return true;
    }
    // A handle that leads to no object drops the entry. For a layout in R14 output,
    // FirstVersionWriting gives DxfOutputR2000, which is later than the stream's version, so the
    // entry goes, just as CDwgLayout::WriteDxf writes nothing there.
    const CDwgObject* entry = database->FindByHandle(dictionary.GetEntryHandle(index));
    return entry != nullptr && FirstVersionWriting(entry->typeNumber) <= stream.GetVersion();
}

void WriteEntries(DxfRecordWriter& w, const CDwgObject& dictionary, bool filtered) {
    for (int i = 0; i < dictionary.GetEntryCount(); ++i) {
        // The name and its handle go out as one pair or not at all, because group 350 belongs to
        // the group 3 before it.
        if (!filtered || IsEntryWritten(dictionary, w.Stream(), i)) {
            w.Text(3, dictionary.GetEntryName(i)).Handle(350, dictionary.GetEntryHandle(i));
        }
    }
}

} // namespace

int CDwgDictionary::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    // Every release from R13 on names the owner of an object.
    w.ObjectHead(*this, "DICTIONARY").Handle(330, parentRef.Resolve(ownHandle));
    w.Text(100, "AcDbDictionary");
    // Groups 280 and 281 are left out before R2000, even when the record holds values for them.
    if (w.IsR2000()) {
        w.Int(280, hardOwnerFlag).Int(281, cloningFlag);
    }
    // This object goes to every version, so its entries must be filtered by what the version can
    // hold.
    WriteEntries(w, *this, true);
    return w.XData(*this).Result();
}

int CDwgDictionaryWithDefault::WriteDxf(CDxfStream& stream) {
    // Returning 0 before the record writer exists leaves no trace of the object in older output.
    if (stream.GetVersion() != DxfOutputR2000) {
        return 0;
    }
    DxfRecordWriter w(stream);
    w.ObjectHead(*this, "ACDBDICTIONARYWDFLT")
        .Handle(330, parentRef.Resolve(ownHandle))
        .Text(100, "AcDbDictionary")
        .Int(281, cloningFlag);
    // Only R2000 output gets this far, and that is the latest version FirstVersionWriting returns,
    // so its version test would drop nothing here.
    WriteEntries(w, *this, false);
    // The default entry belongs to the second subclass, so its handle follows the marker that
    // closes the list of entries.
    return w.Text(100, "AcDbDictionaryWithDefault")
        .Handle(340, defaultEntryRef)
        .XData(*this)
        .Result();
}

int CDwgDictionaryVar::WriteDxf(CDxfStream& stream) {
    // R14 passes here, unlike in the other writers with a version limit, which want R2000.
    if (stream.GetVersion() == DxfOutputR13) {
        return 0;
    }
    DxfRecordWriter w(stream);
    w.ObjectHead(*this, "DICTIONARYVAR").Handle(330, parentRef.Resolve(ownHandle));
    // Group 280 is a constant and not a field of the record; only the value in group 1 varies.
    return w.Text(100, "DictionaryVariables").Int(280, 0).Text(1, value).XData(*this).Result();
}

int CDwgPlaceHolder::WriteDxf(CDxfStream& stream) {
    if (stream.GetVersion() != DxfOutputR2000) {
        return 0;
    }
    DxfRecordWriter w(stream);
    // The object has no data of its own: it consists of its head, its owner and any extended data,
    // without a subclass marker.
    return w.ObjectHead(*this, "ACDBPLACEHOLDER")
        .Handle(330, parentRef.Resolve(ownHandle))
        .XData(*this)
        .Result();
}

int CDwgLayout::WriteDxf(CDxfStream& stream) {
    if (stream.GetVersion() != DxfOutputR2000) {
        return 0;
    }
    DxfRecordWriter w(stream);
    // One class serves two objects. With plotSettings at 0 the record is a LAYOUT and gets both
    // subclass parts; with any other value it is a PLOTSETTINGS and ends after the plot part.
    w.ObjectHead(*this, plotSettings == 0 ? "LAYOUT" : "PLOTSETTINGS")
        .Handle(330, layoutOwnerRef.Resolve(ownHandle))
        .Text(100, "AcDbPlotSettings")
        .Text(1, pageSetupName)
        .Text(2, printerName)
        .Text(4, paperSizeName)
        .Text(6, plotViewName)
        .Real(40, leftMargin)
        .Real(41, bottomMargin)
        .Real(42, rightMargin)
        .Real(43, topMargin)
        .Real(44, paperWidth)
        .Real(45, paperHeight)
        .Real(46, plotOriginX)
        .Real(47, plotOriginY)
        .Real(48, windowMinX)
        .Real(49, windowMinY)
        .Real(140, windowMaxX)
        .Real(141, windowMaxY)
        .Real(142, realWorldUnits)
        .Real(143, drawingUnits)
        .Int(70, plotLayoutFlags)
        .Int(72, paperUnits)
        .Int(73, plotRotation)
        .Int(74, plotType)
        .Text(7, currentStyleSheet)
        .Int(75, scaleType)
        .Real(147, scaleFactor)
        .Real(148, paperImageOriginX)
        .Real(149, paperImageOriginY);
    // The marker has to come before these groups, since codes are used again with new meanings:
    // group 1 was the page setup name and is now the layout name, and group 70 changes from plot
    // flags to layout flags. Group 330 likewise named the owner in the head and names the paper
    // space block here.
    if (plotSettings == 0) {
        w.Text(100, "AcDbLayout")
            .Text(1, layoutName)
            .Int(70, layoutFlags)
            .Int(71, tabOrder)
            .Point(10, limitsMinX, limitsMinY)
            .Point(11, limitsMaxX, limitsMaxY)
            .Point(12, insertionBase)
            .Point(14, extentsMin)
            .Point(15, extentsMax)
            .Real(146, elevation)
            .Point(13, ucsOrigin)
            .Point(16, ucsXAxis)
            .Point(17, ucsYAxis)
            .Int(76, orthographicViewType)
            .Handle(330, paperSpaceBlockRef)
            .Handle(331, lastActiveViewportRef)
            .Handle(345, namedUcsRef)
            .Handle(346, baseUcsRef);
    }
    return w.XData(*this).Result();
}

} // namespace dwg
