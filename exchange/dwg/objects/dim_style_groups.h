/*
 * Builds, at compile time, one table that ties DXF group codes to members of
 * CDwgDimStyleTableRecord. Small helpers turn a code, a member pointer and a version mask into a
 * row, with all versions as the default mask. The record's TakeDxfGroup offers each group to the
 * table before trying its own cases, and WriteDxf walks the rows after it has put out the head,
 * name and flags. Those three have no row here and are handled by the record's own code.
 */
#pragma once
// The DXF groups of a DIMSTYLE record's variables, in the order the writer puts them and with the
// versions that carry them. The reader looks a group up here and the writer walks the table, so
// both directions agree on every variable's code.

#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/dxf_group_table.h"

#include <array>
#include <cstdint>
#include <string>

namespace dwg {

namespace dim_groups {
using D = CDwgDimStyleTableRecord;
using G = DxfGroups<D>;
// Each helper accepts one member type only, so a row whose member does not fit its value type
// fails to compile.
constexpr G::Row I(int code, int16_t D::*m, uint8_t versions = DxfGroupAll) {
    return G::Short(code, m, versions);
}
constexpr G::Row R(int code, double D::*m, uint8_t versions = DxfGroupAll) {
    return G::Real(code, m, versions);
}
constexpr G::Row T(int code, std::string D::*m, uint8_t versions = DxfGroupAll) {
    return G::Text(code, m, versions);
}
// Handle rows refer to other records; the record's own handle is not among them.
constexpr G::Row H(int code, CDwgHandle D::*m, uint8_t versions = DxfGroupAll) {
    return G::Handle(code, m, versions);
}
} // namespace dim_groups

// The texts first (the arrow-block names only in R13 and R14), then the variables.
inline constexpr auto DimStyleGroups = [] {
    using namespace dim_groups;
    // The order of the rows is the order of the output. One member may have two rows if their
    // masks do not overlap: dimFit is group 287 in R13 and R14 and group 289 in R2000, so a file
    // gets only one of them. The arrow blocks switch in the same way from names in groups 5 to 7
    // to handles in 342 to 344. The size is deduced, so adding a row needs no count changed.
    return std::to_array<dim_groups::G::Row>({
        T(3, &D::dimPost),
        T(4, &D::dimApost),
        T(5, &D::dimBlk, DxfGroupR13R14),
        T(6, &D::dimBlk1, DxfGroupR13R14),
        T(7, &D::dimBlk2, DxfGroupR13R14),
        R(40, &D::dimScale),
        R(41, &D::dimAsz),
        R(42, &D::dimExo),
        R(43, &D::dimDli),
        R(44, &D::dimExe),
        R(45, &D::dimRnd),
        R(46, &D::dimDle),
        R(47, &D::dimTp),
        R(48, &D::dimTm),
        I(71, &D::dimTol),
        I(72, &D::dimLim),
        I(73, &D::dimTih),
        I(74, &D::dimToh),
        I(75, &D::dimSe1),
        I(76, &D::dimSe2),
        I(77, &D::dimTad),
        I(78, &D::dimZin),
        I(79, &D::dimAzin, DxfGroupR2000),
        R(140, &D::dimTxt),
        R(141, &D::dimCen),
        R(142, &D::dimTsz),
        R(143, &D::dimAltf),
        R(144, &D::dimLfac),
        R(145, &D::dimTvp),
        R(146, &D::dimTfac),
        R(147, &D::dimGap),
        R(148, &D::dimAltrnd, DxfGroupR2000),
        I(170, &D::dimAlt),
        I(171, &D::dimAltd),
        I(172, &D::dimTofl),
        I(173, &D::dimSah),
        I(174, &D::dimTix),
        I(175, &D::dimSoxd),
        I(176, &D::dimClrd),
        I(177, &D::dimClre),
        I(178, &D::dimClrt),
        I(179, &D::dimAdec, DxfGroupR2000),
        I(270, &D::dimUnit),
        I(271, &D::dimDec),
        I(272, &D::dimTdec),
        I(273, &D::dimAltu),
        I(274, &D::dimAlttd),
        I(275, &D::dimAunit),
        I(276, &D::dimFrac, DxfGroupR2000),
        I(277, &D::dimLunit, DxfGroupR2000),
        I(278, &D::dimDsep, DxfGroupR2000),
        I(279, &D::dimTmove, DxfGroupR2000),
        I(280, &D::dimJust),
        I(281, &D::dimSd1),
        I(282, &D::dimSd2),
        I(283, &D::dimTolj),
        I(284, &D::dimTzin),
        I(285, &D::dimAltz),
        I(286, &D::dimAlttz),
        I(287, &D::dimFit, DxfGroupR13R14),
        I(288, &D::dimUpt),
        I(289, &D::dimFit, DxfGroupR2000),
        H(340, &D::dimTxstyRef),
        H(341, &D::dimLdrblkRef, DxfGroupR2000),
        H(342, &D::dimBlkRef, DxfGroupR2000),
        H(343, &D::dimBlk1Ref, DxfGroupR2000),
        H(344, &D::dimBlk2Ref, DxfGroupR2000),
        I(371, &D::dimLwd, DxfGroupR2000),
        I(372, &D::dimLwe, DxfGroupR2000),
    });
}();

} // namespace dwg
