#pragma once

class clCsvLoad;

// Cells of the stages' camera tables. Each conversion is checked: an empty,
// malformed, out-of-range or non-finite cell reads as 0.
namespace nsRaceCameraTable {

// Base-10 integer conversion of a cell.
int cellInt(clCsvLoad& hcsv, int hline, int hfield);
// Decimal conversion of a cell.
float cellFloat(clCsvLoad& hcsv, int hline, int hfield);

}  // namespace nsRaceCameraTable
