#include "DiodeTables.h"

TORVANE_DSP_BEGIN

// The raw data, one symbol per generated file (embedded by DiodeTablesData.S,
// or defined by the generated DiodeTablesData.cpp): planes, then means, then
// basis weights; the curve alone.
constexpr int tableFloats = diodetables::planeFloats + diodetables::numColumns + diodetables::basisFloats;
extern "C" const float torvane_ocdDiodeTable_f32[tableFloats];
extern "C" const float torvane_ts9DiodeTable_f32[tableFloats];
extern "C" const float torvane_littleGreenDiodeTable_f32[tableFloats];
extern "C" const float torvane_cjDiodeTable_f32[tableFloats];
extern "C" const float torvane_bluesBreakerDiodeCurve_f32[diodetables::curveCount];

namespace
{
    // Address constants only, so the tables are initialised statically.
    constexpr DiodeTablePCA4 tableAt (const float* data)
    {
        return { data,
                 data + diodetables::planeFloats,
                 data + diodetables::planeFloats + diodetables::numColumns };
    }
}

const DiodeTablePCA4 ocdDiodeTable = tableAt (torvane_ocdDiodeTable_f32);
const DiodeTablePCA4 ts9DiodeTable = tableAt (torvane_ts9DiodeTable_f32);
const DiodeTablePCA4 littleGreenDiodeTable = tableAt (torvane_littleGreenDiodeTable_f32);
const DiodeTablePCA4 cjDiodeTable = tableAt (torvane_cjDiodeTable_f32);
const float* const bluesBreakerDiodeCurve = torvane_bluesBreakerDiodeCurve_f32;

TORVANE_DSP_END
