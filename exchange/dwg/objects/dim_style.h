#pragma once
// One named set of dimension variables (DIMSTYLE), which dimensions, leaders and tolerances
// refer to. A new record holds a metric style. R13 and R14 name the arrow blocks, R2000 refers
// to their block records by handle; ResolveArrowBlocks fills in the form a record lacks.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/objects/table_records.h"

#include <cstdint>
#include <string>

namespace dwg {

class CDxfGroup;

class CDwgDimStyleTableRecord : public CDwgObject {
public:
    CDwgDimStyleTableRecord();
    int ReadDwg(CDwgBitReader& reader) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    bool ListDwgFields(DwgFieldLister& lister) override;
    int ReadDxf(CDxfStream& stream) override;
    // Resolves the arrow blocks first; the record keeps the result.
    int WriteDxf(CDxfStream& stream) override;
    std::string GetRecordName() const override { return head.name; }
    int GetRecordFlags() const override { return head.flag64; }

    // For DIMBLK, DIMBLK1 and DIMBLK2: a name without a handle takes the handle of the block
    // record of that name (any letter case), then a handle without a name takes the name of
    // the record it leads to. Pairs whose record does not exist stay as they are; a record
    // outside a database changes nothing.
    void ResolveArrowBlocks();

    DwgTableRecordHead head;
    int16_t dimTol = 0;
    int16_t dimLim = 0;
    int16_t dimTih = 0;
    int16_t dimToh = 0;
    int16_t dimSe1 = 0;
    int16_t dimSe2 = 0;
    int16_t dimAlt = 0;
    int16_t dimTofl = 1;
    int16_t dimSah = 0;
    int16_t dimTix = 0;
    int16_t dimSoxd = 0;
    int16_t dimAltd = 3;
    int16_t dimZin = 8;
    int16_t dimSd1 = 0;
    int16_t dimSd2 = 0;
    int16_t dimTolj = 1;
    int16_t dimJust = 0;
    int16_t dimFit = 0;
    int16_t dimUpt = 0;
    int16_t dimTzin = 8;
    int16_t dimAltz = 0;
    int16_t dimAlttz = 0;
    int16_t dimTad = 1;
    int16_t dimUnit = 2;
    int16_t dimAunit = 0;
    int16_t dimDec = 2;
    int16_t dimTdec = 2;
    int16_t dimAltu = 2;
    int16_t dimAlttd = 3;
    double dimScale = 1.0;
    double dimAsz = 2.5;
    double dimExo = 0.625;
    double dimDli = 3.75;
    double dimExe = 1.25;
    double dimRnd = 0.0;
    double dimDle = 0.0;
    double dimTp = 0.0;
    double dimTm = 0.0;
    double dimTxt = 2.5;
    double dimCen = 2.5;
    double dimTsz = 0.0;
    double dimAltf = 1.0 / 25.4;
    double dimLfac = 1.0;
    double dimTvp = 0.0;
    double dimTfac = 1.0;
    double dimGap = 0.625;
    std::string dimPost;
    std::string dimApost;
    std::string dimBlk;
    std::string dimBlk1;
    std::string dimBlk2;
    int16_t dimClrd = 0;
    int16_t dimClre = 0;
    int16_t dimClrt = 0;
    int16_t dimAzin = 0;
    double dimAltrnd = 0.0;
    int16_t dimAdec = 0;
    int16_t dimFrac = 0;
    int16_t dimLunit = 2;
    int16_t dimDsep = '.';
    int16_t dimTmove = 0;
    int16_t dimLwd = -2;
    int16_t dimLwe = -2;
    int16_t styleFlag = 0;
    CDwgHandle dimStyleControlRef{HandleCodeSoftPointer};
    CDwgHandle xrefBlockRef{HandleCodeHardPointer};
    CDwgHandle dimTxstyRef{HandleCodeHardPointer};
    CDwgHandle dimLdrblkRef{HandleCodeHardPointer};
    CDwgHandle dimBlkRef{HandleCodeHardPointer};
    CDwgHandle dimBlk1Ref{HandleCodeHardPointer};
    CDwgHandle dimBlk2Ref{HandleCodeHardPointer};

private:
    void TakeDxfGroup(const CDxfGroup& group);
};

} // namespace dwg
