#pragma once

#include <cstdint>
#include <string>

// The car models of the demo tree: for each of the 27 cars its whole model,
// body, tyres (three levels for player cars, two for computer cars) and the
// six shadow plates, with every body and tyre texture under its source name
// and every replacement name. Colours are chosen so that a picture tells
// them apart.
namespace demodata {

// 0xRRGGBB: the body colour of a cabinet colour (0 orange, 1 blue, 2 yellow,
// 3 green, anything else the grey of the tables without a colour).
uint32_t carCabinetRgb(int hcolor);
// The roof of player bodies and the tyres take a colour per stage.
uint32_t carStageRgb(int hstage);
uint32_t carTireStageRgb(int hstage);
// A texture that was not replaced shows this.
uint32_t carSourceRgb();
// Computer car body colour by car id 6-26.
uint32_t carEnemyRgb(int hcar_id);

bool writeCarModels(const std::string& dir, std::string* error);

}  // namespace demodata
