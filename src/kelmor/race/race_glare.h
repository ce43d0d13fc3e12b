#pragma once

class clHDR;

// Hands the glare the five values of the environment zone the car is in (or
// the stage's defaults); the colour offset stays as it is. Without a race
// service or its zones the glare keeps what it has.
void raceZoneGlare(clHDR& hhdr);
